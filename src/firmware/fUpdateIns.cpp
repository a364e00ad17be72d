/*
 * Runs the dialog that offers to reflash a connected panel with the firmware image the program
 * carries. The constructor reads that image once, and PanelIsOlder compares its version with the
 * panel's. A click on the flash button checks the main window's links, suspends the device's
 * worker and starts a TUpdateThread. That thread reports back through the TUpdateView methods and
 * reads and writes the shared m_state, which btnExitClick uses to decide how to leave. Every link
 * in m_links is checked before use, but without a device the flash button does nothing, so
 * SetLinks belongs before ShowDialog.
 */
#include "firmware/fUpdateIns.h"

#include "firmware/IntelHex.h"
#include "protocol/DevOrvel.h"
#include "ui_queue/Synchronize.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Creates a label owned by parent whose object name matches the member it is stored in.
QLabel* NewLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// A scale of 1.0 keeps the size and only bolds; 1.5 turns a 10 pt font into 15 pt.
void Embolden(QLabel* label, double scale) {
    QFont font = label->font();
    font.setBold(true);
    if (scale != 1.0)
        font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
}

} // namespace

TformUpdateIns::TformUpdateIns(QWidget* parent, const QString& imageSource) : QDialog(parent) {
    setObjectName(QStringLiteral("formUpdateIns"));
    setWindowTitle(QStringLiteral("Перепрошивка панели"));
    // A fixed dialog frame without a close box; the main window waits behind it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::WindowModal);

    // An empty imageSource falls back to the embedded resource path.
    const QString source = imageSource.isEmpty() ? QLatin1String(kImageResource) : imageSource;
    QString problem;
    // The warning is given only when the source exists, so a build without the resource stays
    // silent.
    const TCarriedImage image = ReadCarriedImage(source, &problem);
    if (!problem.isEmpty() && QFile::exists(source))
        qWarning("firmware image not carried: %s", qPrintable(problem));
    m_memRes = image.lines;
    m_imageMajor = image.major;
    m_imageMinor = image.minor;

    Label2 = NewLabel(QStringLiteral("Текущая версия прошивки панели:"), "Label2", this);
    lbOldName = NewLabel(QString(), "lbOldName", this);
    Embolden(lbOldName, 1.5);
    Label1 = NewLabel(QStringLiteral("Доступна следующая версия для перепрошивки:"), "Label1", this);
    lbNewName = NewLabel(QString(), "lbNewName", this);
    Embolden(lbNewName, 1.5);
    lbError = NewLabel(QString(), "lbError", this);
    Embolden(lbError, 1.0);
    lbError->setWordWrap(true);
    lbTimeAfterHead = NewLabel(QStringLiteral("Времени прошло:"), "lbTimeAfterHead", this);
    lbTimeAfter = NewLabel(QString(), "lbTimeAfter", this);
    lbTimeLostHead = NewLabel(QStringLiteral("Времени осталось:"), "lbTimeLostHead", this);
    lbTimeLost = NewLabel(QString(), "lbTimeLost", this);
    RzProgressBar1 = new QProgressBar(this);
    RzProgressBar1->setObjectName(QStringLiteral("RzProgressBar1"));
    RzProgressBar1->setValue(0);
    btnUpdateVer = new QPushButton(QStringLiteral("Перепрошить панель"), this);
    btnUpdateVer->setObjectName(QStringLiteral("btnUpdateVer"));
    btnUpdateVer->setAutoDefault(false);
    btnExit = new QPushButton(QStringLiteral("Выйти без перепрошивки"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setDefault(true); // Enter leaves the panel as it is
    connect(btnUpdateVer, &QPushButton::clicked, this, &TformUpdateIns::btnUpdateVerClick);
    connect(btnExit, &QPushButton::clicked, this, &TformUpdateIns::btnExitClick);

    auto* times = new QGridLayout;
    times->addWidget(lbTimeAfterHead, 0, 0);
    times->addWidget(lbTimeAfter, 0, 1);
    times->addWidget(lbTimeLostHead, 1, 0);
    times->addWidget(lbTimeLost, 1, 1);
    times->setColumnStretch(1, 1);
    // Room for the longest time text, so the labels never jump while it changes.
    lbTimeAfter->setMinimumWidth(
        lbTimeAfter->fontMetrics().horizontalAdvance(QStringLiteral("00 сут 00 ч 00 мин 00 сек ")));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnUpdateVer);
    buttons->addWidget(btnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label2);
    layout->addWidget(lbOldName);
    layout->addSpacing(6);
    layout->addWidget(Label1);
    layout->addWidget(lbNewName);
    layout->addSpacing(6);
    layout->addWidget(lbError);
    layout->addLayout(times);
    layout->addWidget(RzProgressBar1);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // The dialog's size follows the layout's size hint, so hiding Label1 and lbNewName on success,
    // or the time rows, shrinks it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // With word wrap on, the label could otherwise ask for a very narrow width; this keeps
    // messages at least 360 px wide.
    lbError->setMinimumWidth(360);
    // The time rows appear only once a flash starts.
    SetTimesVisible(false);
}

// The thread is a child of this dialog and calls into it, and a QThread must not be destroyed
// while still running, so any flash is ended first.
TformUpdateIns::~TformUpdateIns() {
    EndFlashing();
}

// With a first line "X" and both version numbers known, this gives " (X)"; otherwise it gives
// nothing.
QString TformUpdateIns::CaptionSuffix() const {
    if (m_memRes.isEmpty() || m_imageMajor < 0 || m_imageMinor < 0)
        return {};
    return QStringLiteral(" (") + m_memRes.first() + QLatin1Char(')');
}

// With an image of 2.5, a panel of 2.4 or 1.9 is older, while 2.5 and 3.0 are not. With no usable
// image this always returns false, so nothing is offered.
bool TformUpdateIns::PanelIsOlder(int panelMajor, int panelMinor) const {
    if (m_memRes.isEmpty() || m_imageMajor < 0 || m_imageMinor < 0)
        return false;
    return panelMajor < m_imageMajor || (panelMajor == m_imageMajor && panelMinor < m_imageMinor);
}

void TformUpdateIns::OfferUpdate(int panelMajor, int panelMinor) {
    if (PanelIsOlder(panelMajor, panelMinor))
        ShowDialog();
}

void TformUpdateIns::SetTimesVisible(bool visible) {
    for (QLabel* label : {lbTimeAfterHead, lbTimeAfter, lbTimeLostHead, lbTimeLost})
        label->setVisible(visible);
}

// An invalid QColor restores the application's normal text colour, so SetError(QString(),
// QColor()) undoes an earlier red or green message.
void TformUpdateIns::SetError(const QString& text, const QColor& colour) {
    lbError->setText(text);
    QPalette palette = lbError->palette();
    palette.setColor(QPalette::WindowText,
                     colour.isValid() ? colour : QApplication::palette().color(QPalette::WindowText));
    lbError->setPalette(palette);
}

// Resets every control to the idle look, because the same dialog is reused for each offer. It
// turns the main window's commands off until LeaveToWindow turns them back on, and uses show()
// rather than exec(), so the call returns at once.
void TformUpdateIns::ShowDialog() {
    m_state = StateIdle;
    if (m_links.setWindowCommandsEnabled)
        m_links.setWindowCommandsEnabled(false);
    btnUpdateVer->setEnabled(true);
    btnExit->setEnabled(true);
    btnExit->setText(QStringLiteral("Выйти без перепрошивки"));
    SetTimesVisible(false);
    lbTimeAfter->clear();
    lbTimeLost->clear();
    RzProgressBar1->setValue(0);
    Label1->show();
    lbNewName->show();
    SetError(QString(), QColor());
    // Without a device the current version is shown blank.
    lbOldName->setText(m_links.device ? m_links.device->VersionText : QString());
    // An image without a version line leaves whatever lbNewName held before.
    if (!m_memRes.isEmpty() && !m_memRes.first().isEmpty())
        lbNewName->setText(m_memRes.first());
    show();
    raise();
    activateWindow();
    btnUpdateVer->setFocus();
}

void TformUpdateIns::btnUpdateVerClick() {
    TDevOrvel* device = m_links.device;
    if (!device)
        return;
    // Neither button while the settings are read: the dialog has nothing to leave to yet.
    btnUpdateVer->setEnabled(false);
    btnExit->setEnabled(false);
    // A refusal from keepSettings restores both buttons and leaves m_state idle; with no
    // keepSettings link the flash goes ahead.
    if (m_links.keepSettings && !m_links.keepSettings(this)) {
        btnUpdateVer->setEnabled(true);
        btnExit->setEnabled(true);
        return;
    }
    // From here on only exit is usable, and btnExitClick takes its non-idle path.
    m_state = StateRunning;
    btnUpdateVer->setEnabled(false);
    btnExit->setEnabled(true);
    btnExit->setText(QStringLiteral("Выйти без перепрошивки"));
    SetError(QString(), QColor());
    SetTimesVisible(true);
    try {
        // The worker is suspended before the thread starts, so the two do not use the device at
        // once.
        if (TModem* worker = device->Worker())
            worker->Suspend();
        auto* thread = new TUpdateThread(m_memRes, *device, TUpdateThread::TClock::now(), *this, this);
        // Once the thread ends it deletes itself, m_thread turns null, and Flashing() reports
        // false.
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        m_thread = thread;
        thread->start();
    } catch (const std::exception&) {
        btnUpdateVer->setEnabled(false);
        btnExit->setEnabled(true);
        m_state = StateFinished;
    }
}

// False both before any flash and after the thread object is gone.
bool TformUpdateIns::Flashing() const {
    return m_thread && m_thread->isRunning();
}

// Stops the device before asking the thread to end. With a device, the wait goes through its Sync
// object; without one, the UI thread blocks in wait() until the thread returns.
void TformUpdateIns::EndFlashing() {
    if (!Flashing())
        return;
    if (m_links.device)
        m_links.device->AbortAndStop();
    m_thread->requestInterruption();
    if (m_links.device)
        m_links.device->Sync().WaitForThread(*m_thread);
    else
        m_thread->wait();
}

// Hides rather than closes, so ShowDialog can reuse the dialog.
void TformUpdateIns::LeaveToWindow() {
    if (m_links.setWindowCommandsEnabled)
        m_links.setWindowCommandsEnabled(true);
    hide();
}

// Idle means nothing was flashed, so the dialog only leaves. In every other state the status bar
// version is cleared, any flash is ended, and a reconnect is queued.
void TformUpdateIns::btnExitClick() {
    const int state = m_state;
    if (state == StateIdle) {
        LeaveToWindow();
        return;
    }
    if (state == StateFinished) {
        if (m_links.versionPanel)
            m_links.versionPanel->clear();
        LeaveToWindow();
    } else {
        // Failed, or about to be: the flashing thread marks the state failed as it starts.
        btnExit->setEnabled(false);
        if (m_links.versionPanel)
            m_links.versionPanel->clear();
        LeaveToWindow();
    }
    // The worker gets the port back only once the flashing thread has let go of it.
    EndFlashing();
    if (m_links.reconnect)
        QTimer::singleShot(0, this, [reconnect = m_links.reconnect] { reconnect(); });
}

void TformUpdateIns::reject() {
    // Esc or closing the window is ignored while the thread runs or exit is disabled; after a
    // failure has ended the thread, it acts like the exit button.
    if (btnExit->isEnabled() && !Flashing())
        btnExitClick();
}

void TformUpdateIns::ShowStatus(const QString& text) {
    SetError(text, QColor());
}

// The maximum is set before the value, and done is capped at total: 120 of 100 shows 100. A total
// of 0 makes the bar a busy indicator.
void TformUpdateIns::ShowProgress(int done, int total) {
    RzProgressBar1->setMaximum(total);
    RzProgressBar1->setValue(std::min(done, total));
}

// An empty remaining keeps the last estimate on screen.
void TformUpdateIns::ShowTimes(const QString& elapsed, const QString& remaining) {
    lbTimeAfter->setText(elapsed);
    if (!remaining.isEmpty())
        lbTimeLost->setText(remaining);
}

void TformUpdateIns::DisableExit() {
    btnExit->setEnabled(false);
}

// The carried version becomes the panel's version on the status bar and in the dialog, the "next
// version" lines are hidden, and exit becomes the finishing button.
void TformUpdateIns::ReportSuccess() {
    m_state = StateFinished;
    btnUpdateVer->setEnabled(false);
    const QString version = m_memRes.isEmpty() ? QString() : m_memRes.first();
    if (m_links.versionPanel)
        m_links.versionPanel->setText(version);
    lbOldName->setText(version);
    Label1->hide();
    lbNewName->hide();
    btnExit->setText(QStringLiteral("Завершить перепрошивку"));
    btnExit->setEnabled(true);
    SetError(QStringLiteral("Перепрошивка успешно завершена!"), QColor(0, 128, 0));
}

// Leaves only exit usable, so the user can leave and reconnect.
void TformUpdateIns::ReportFailure() {
    SetError(QStringLiteral("В процессе перепрошивки возникли ошибки!"), Qt::red);
    btnUpdateVer->setEnabled(false);
    btnExit->setEnabled(true);
}
