/*
 * Drives the main window under test from the event loop. ModalScript polls every 10 ms for the
 * active modal widget and answers it with its next step. The fixture methods open the window on a
 * temporary folder, connect through the connect dialog, start operations, and wait until the
 * worker is idle and the queue is empty. A script answers only dialogs that appear while it exists
 * and the event loop runs, so it is built before the call that opens them. SetUp creates the panel
 * before the window, and TearDown closes the window before releasing the panel.
 */
#include "support/WindowFixture.h"

#include "link/Modem.h"
#include "protocol/DevOrvel.h"
#include "shell/ConnectDlg.h"
#include "shell/SplashDlg.h"
#include "ui_queue/OutArray.h"
#include "widgets/MaskEdit.h"
#include "widgets/Panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

// The script owns its timer, so polling stops when the script goes out of scope.
ModalScript::ModalScript(int timeoutMs)
    : m_timeoutMs(timeoutMs), m_timer(std::make_unique<QTimer>()),
      m_clock(std::make_unique<QElapsedTimer>()) {
    m_clock->start();
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { Poll(); });
    m_timer->start(10);
}

ModalScript::~ModalScript() = default;

ModalScript& ModalScript::Then(Predicate when, Action act) {
    m_steps.push_back({std::move(when), std::move(act)});
    return *this;
}

ModalScript& ModalScript::ThenFileName(const QString& name) {
    return Then([](QWidget* modal) { return qobject_cast<QFileDialog*>(modal) != nullptr; },
                [name](QWidget* modal) {
                    auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    ASSERT_NE(edit, nullptr);
                    // A file chosen last time stays selected in the list, and a selection wins
                    // over a typed name: selecting this one clears it.
                    static_cast<QFileDialog*>(modal)->selectFile(name);
                    // Set whole: typed key by key, a long path's completions open a popup that
                    // may take the Enter.
                    edit->setText(name);
                    QTest::keyClick(edit, Qt::Key_Return);
                });
}

void ModalScript::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    // At most one step acts per tick, and only when its predicate accepts the current modal;
    // otherwise the step keeps waiting.
    if (m_next < m_steps.size() && modal && m_steps[m_next].when(modal)) {
        // m_next advances before act runs, so a modal that act opens in turn is matched against
        // the following step.
        Step step = m_steps[m_next++];
        // The time-out counts from the last step taken or the last time-out, not from the script's
        // start.
        m_clock->restart();
        step.act(modal);
        return;
    }
    // Time runs out only while some modal is up; with no modal showing, nothing is rejected.
    if (modal && m_clock->elapsed() > m_timeoutMs) {
        m_timedOut = true;
        // Which window the script waited on, so a time-out says where it stuck.
        ADD_FAILURE() << "modal script step " << m_next + 1 << " of " << m_steps.size() << " waited on "
                      << modal->metaObject()->className() << " \"" << modal->windowTitle().toStdString()
                      << "\"";
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        // Restarting after a rejection gives the next modal a full time-out of its own.
        m_clock->restart();
    }
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    // Sleeps in the event loop between checks instead of spinning.
    return QTest::qWaitFor(done, timeoutMs);
}

void Pump(int ms) {
    QTest::qWait(ms);
}

void WindowFixture::SetUp() {
    ASSERT_TRUE(dir.isValid());
    // The window reads Messages.txt from its application folder; if the copy fails, the test stops
    // here.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEL_DATA_DIR "/Messages.txt"), dir.filePath("Messages.txt")));
    panel = std::make_unique<sim::Panel>(panelOptions);
    OpenWindow();
}

void WindowFixture::TearDown() {
    CloseWindow();
    panel.reset();
}

void WindowFixture::OpenWindow() {
    TForm1::TOptions options;
    options.appDir = dir.path() + QLatin1Char('/');
    options.connectOnFirstShow = false;
    options.timings = timings;
    options.compareBeforeWrite = compareBeforeWrite;
    // An empty firmwareImage becomes a path in the folder that no code here creates.
    options.firmwareImage = firmwareImage.isEmpty() ? dir.filePath("no-firmware-image") : firmwareImage;
    form = std::make_unique<TForm1>(options);
}

void WindowFixture::CloseWindow() {
    if (form) {
        form->close();
        form.reset();
    }
}

QString WindowFixture::Connect(const QString& key, const QString& cancelOnStatus, const QString& port) {
    ModalScript script;
    // The lambdas capture port and cancelOnStatus by reference, which holds because the script
    // lives only in this call.
    script.Then([](QWidget* modal) { return qobject_cast<TdlgConnect*>(modal) != nullptr; },
                [&](QWidget* modal) {
                    auto* dialog = static_cast<TdlgConnect*>(modal);
                    // An empty port selects the simulated panel's port.
                    dialog->ComPorts->setEditText(port.isEmpty() ? Port() : port);
                    dialog->meMasterKey->setText(key);
                    dialog->OKBtn->click();
                });
    if (!cancelOnStatus.isEmpty()) {
        script.Then(
            [&](QWidget* modal) {
                auto* splash = qobject_cast<TdlgSplash*>(modal);
                return splash && splash->StatusLine->text() == cancelOnStatus;
            },
            [](QWidget* modal) { static_cast<TdlgSplash*>(modal)->CancelBtn->click(); });
    }
    form->mnuConnectClick();
    EXPECT_FALSE(script.TimedOut()) << "a dialog stayed open; status line: "
                                    << form->SplashDialog().StatusLine->text().toStdString();
    return form->SplashDialog().StatusLine->text();
}

void WindowFixture::RunOperation(std::uint8_t code, int timeoutMs) {
    ASSERT_NE(form->Worker(), nullptr);
    form->RequestOperation(code);
    WaitForIdle(timeoutMs);
}

void WindowFixture::WaitForIdle(int timeoutMs) {
    // The worker either goes idle or disappears, and only then is the queue checked for remaining
    // records.
    EXPECT_TRUE(WaitUntil([&] { return !form->Worker() || form->Worker()->CurrentOperation() == OpIdle; },
                          timeoutMs));
    // Then until everything the operation posted has been applied.
    EXPECT_TRUE(WaitUntil([&] { return form->Queue().PeekKind() == 0; }, timeoutMs));
}

void WindowFixture::ReadAllSettings() {
    ModalScript script;
    script.Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                [](QWidget* modal) { static_cast<QMessageBox*>(modal)->accept(); });
    form->tbtnReadAll->click();
    WaitForIdle();
    // The closing message may come after the worker is idle, so the wait also needs the script's
    // step taken and no operation end pending.
    EXPECT_TRUE(WaitUntil([&] { return script.Finished() && !form->AwaitingOperationEnd(); }));
}

std::vector<std::string> WindowFixture::Commands() const {
    std::vector<std::string> commands;
    for (const std::string& line : panel->Received()) {
        if (!line.empty() && line[0] == '+')
            commands.push_back(line);
    }
    return commands;
}

bool WindowFixture::WaitForCommand(const std::string& line, int timeoutMs) {
    return WaitUntil(
        [&] {
            const auto received = panel->Received();
            // The whole received line must match exactly; lines that do not start with '+' count
            // too.
            return std::find(received.begin(), received.end(), line) != received.end();
        },
        timeoutMs);
}
