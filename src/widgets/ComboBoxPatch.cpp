#include "widgets/ComboBoxPatch.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QToolTip>

#include <atomic>

namespace {

// The one instance of the application; main thread only, an atomic all the same so a second
// construction on any thread is refused.
std::atomic<TComboBoxPatch*> g_instance{nullptr};

constexpr int kMaxHintWidth = 1000;

// The item view of an open combo box list whose viewport is `widget`, if it is one.
QAbstractItemView* ComboListOf(QWidget* widget) {
    if (!widget)
        return nullptr;
    auto* view = qobject_cast<QAbstractItemView*>(widget->parentWidget());
    if (!view || view->viewport() != widget)
        return nullptr;
    // The list sits in a popup window whose owner is the combo box.
    for (QWidget* w = view->window()->parentWidget(); w; w = w->parentWidget()) {
        if (auto* combo = qobject_cast<QComboBox*>(w))
            return combo->view() == view ? view : nullptr;
    }
    return nullptr;
}

} // namespace

TComboBoxPatch::TComboBoxPatch(QObject* parent) : QObject(parent) {
    TComboBoxPatch* none = nullptr;
    if (!g_instance.compare_exchange_strong(none, this))
        throw EComboBoxPatchException("Only one TComboBoxPatch can exist per application.");
    m_hint = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    m_hint->setObjectName(QStringLiteral("ComboBoxPatchHint"));
    m_hint->setAttribute(Qt::WA_ShowWithoutActivating);
    m_hint->setForegroundRole(QPalette::ToolTipText);
    m_hint->setBackgroundRole(QPalette::ToolTipBase);
    m_hint->setPalette(QToolTip::palette());
    m_hint->setAutoFillBackground(true);
    m_hint->setFrameShape(QFrame::Box);
    m_hint->setMargin(2);
    m_hint->setMaximumWidth(kMaxHintWidth);
    m_hint->setWordWrap(false);
    SetActive(true);
}

TComboBoxPatch::~TComboBoxPatch() {
    SetActive(false);
    delete m_hint; // a top-level window: no parent owns it
    g_instance.store(nullptr);
}

void TComboBoxPatch::SetActive(bool active) {
    if (active == m_active)
        return;
    m_active = active;
    if (!qApp)
        return;
    if (active)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool TComboBoxPatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove && watched->isWidgetType()) {
        const auto* move = static_cast<QMouseEvent*>(event);
        CheckCursor(static_cast<QWidget*>(watched), move->globalPosition().toPoint());
    }
    return false;
}

void TComboBoxPatch::CheckCursor(QWidget* under, const QPoint& globalPos) {
    if (!under)
        return;
    if (QAbstractItemView* list = ComboListOf(under))
        ShowItemHint(list, globalPos);
    else if (under != m_hint)
        HideHint();
}

void TComboBoxPatch::ShowItemHint(QAbstractItemView* list, const QPoint& globalPos) {
    QWidget* viewport = list->viewport();
    const QPoint pos = viewport->mapFromGlobal(globalPos);
    if (!viewport->rect().contains(pos))
        return;
    const QModelIndex index = list->indexAt(pos);
    if (!index.isValid()) {
        HideHint();
        return;
    }
    if (index.row() == LastItem)
        return;
    LastItem = index.row();
    // The whole text, however long: the list's model holds it.
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect item = list->visualRect(index);
    const int width = list->fontMetrics().horizontalAdvance(text);
    if (AlwaysShowHint || width > item.right())
        ShowHintAt(viewport->mapToGlobal(item.topLeft()), text);
    else
        HideHint();
}

void TComboBoxPatch::ShowHintAt(const QPoint& point, const QString& text) {
    QToolTip::hideText();
    m_hint->setText(text);
    m_hint->adjustSize();
    m_hint->move(point + QPoint(10, 13));
    m_hint->show();
    m_hint->raise(); // above the open list
}

void TComboBoxPatch::HideHint() {
    m_hint->hide();
    LastItem = -1;
}
