#include "shell/fWaiting.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

TfWaiting::TfWaiting(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("fWaiting"));
    setWindowOpacity(215.0 / 255.0);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("Пожалуйста, подождите. Идет удаление истории..."), this);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    // At least the classic size, and as large as the text needs with the fonts in use.
    const QSize needed = layout->sizeHint();
    setFixedSize(std::max(301, needed.width()), std::max(50, needed.height()));
    if (mainWindow) {
        const QRect outer = mainWindow->frameGeometry();
        move(outer.center() - rect().center());
    }
}
