#pragma once

#include "BenchTrace.h"

#include "shell/ConnectDlg.h"
#include "shell/MainForm.h"
#include "sim/Panel.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string_view>

// What every benchmark sets up: the simulated panel paced at 19200 baud 8N2 counting the bytes it
// sends, a folder with the catalogue for the window, and an installer who answers the dialogs: OK in
// the connect dialog, the default button of a message box, and what `otherDialog` does with the rest.
class TBenchSession {
    std::atomic<long> m_panelSent{0}; // written by the panel's thread; first, to outlive the panel

  public:
    // `note` sees every trace note of the panel (on the panel's thread).
    explicit TBenchSession(std::function<void(std::string_view note)> note = {}) {
        sim::Options options;
        options.pace = true;
        options.trace = [this, note = std::move(note)](std::string_view text) {
            if (text.substr(0, 3) == "-> ")
                m_panelSent += EscapedLength(text.substr(3));
            if (note)
                note(text);
        };
        panel = std::make_unique<sim::Panel>(options);
        QFile::copy(QStringLiteral(ORVEL_DATA_DIR "/Messages.txt"), dir.filePath("Messages.txt"));
        QObject::connect(&m_answer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* connect = qobject_cast<TdlgConnect*>(modal)) {
                connect->OKBtn->click();
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                ++boxesAnswered;
                box->accept();
            } else if (modal && otherDialog) {
                otherDialog(modal);
            }
        });
    }

    TForm1::TOptions WindowOptions() const {
        TForm1::TOptions options;
        options.appDir = dir.path() + QLatin1Char('/');
        options.connectOnFirstShow = false;
        return options;
    }

    // Connects the window to the panel, answering dialogs from now on; false (and a message) if not.
    bool Connect(TForm1& window) {
        window.ConnectDialog().ComPorts->setEditText(QString::fromStdString(panel->PortPath()));
        m_answer.start(5);
        window.mnuConnectClick();
        if (!window.Connected())
            std::fprintf(stderr, "no connection to %s\n", panel->PortPath().c_str());
        return window.Connected();
    }
    void StopAnswering() { m_answer.stop(); }

    // Counting the bytes of a measured stretch.
    void StartCounting() {
        m_panelSent = 0;
        m_receivedBefore = long(panel->ReceivedBytes().size());
    }
    long BytesToPanel() const { return long(panel->ReceivedBytes().size()) - m_receivedBefore; }
    long BytesFromPanel() const { return m_panelSent; }

    QTemporaryDir dir;
    std::unique_ptr<sim::Panel> panel;
    std::function<void(QWidget* modal)> otherDialog;
    int boxesAnswered = 0; // main thread

  private:
    long m_receivedBefore = 0;
    QTimer m_answer;
};
