// Every operation of the window against every way the panel can misbehave: each ends within its
// bound, the window keeps serving events, no label turns blue without "OK", no success message
// follows a failure, and no field's value is lost.
#include "link/Modem.h"
#include "pages/f_common.h"
#include "protocol/DevOrvel.h"
#include "shell/ConnectDlg.h"
#include "shell/SplashDlg.h"
#include "support/WindowFixture.h"
#include "ui_queue/OutArray.h"
#include "ui_queue/StatusColour.h"
#include "widgets/MaskEdit.h"
#include "widgets/Panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <cctype>
#include <functional>

namespace {

// The fault lands on one command of the operation; the rest of the panel behaves.
struct TOperationCase {
    const char* name;
    const char* faulted; // command prefix the fault is set on
    std::function<void(TForm1&)> start;
};

// Faults after which the panel's answer is still whole, only slow.
bool AnswerArrives(sim::Fault fault) {
    return fault == sim::Fault::Split || fault == sim::Fault::Trickle;
}

class FaultTable : public WindowFixture, public ::testing::WithParamInterface<sim::Fault> {
  protected:
    FaultTable() {
        // A trickled "+v" reply (some 30 bytes) must still fit its wait with room to spare on a
        // loaded machine.
        panelOptions.trickleMsPerByte = 1;
        panelOptions.splitPauseMs = 20;
        timings.requestTimeoutMs = 80;
        timings.versionTimeoutMs = 120;
        timings.stopReplyMs = 60;
        timings.startReplyMs = 100;
        timings.lampTestMs = 100;
    }

    TformCommon* Common() { return form->PageAs<TformCommon>(TPageId::Common); }

    // The values a failed exchange must not take from the page.
    void FillPage() {
        Common()->etO->setText("0ABC");
        Common()->etTime->setText("01/02/11 09:05:03");
        Common()->meMasterKey->setText("1111");
        Common()->cbSyr->setChecked(true);
        panel->WithState([](sim::PanelState& s) {
            s.objectNumber = "0DEF";
            s.masterKey = "2222";
            s.siren = false;
        });
    }

    // Each field shows either what it had or what the panel holds: nothing is emptied or mixed.
    void ExpectNoValueLost(const char* name) {
        const QString o = Common()->etO->text();
        EXPECT_TRUE(o == "0ABC" || o == "0DEF") << name << ": etO " << o.toStdString();
        // The clock is shown only as the panel gave it: no old time beside a red label.
        if (StatusColour(Common()->lbetTime) == kStatusRed)
            EXPECT_TRUE(Common()->etTime->text().isEmpty()) << name;
        else
            EXPECT_FALSE(Common()->etTime->text().isEmpty()) << name;
        const QString key = Common()->meMasterKey->text();
        EXPECT_TRUE(key == "1111" || key == "2222") << name << ": key " << key.toStdString();
    }
};

const QString kReadDone = QStringLiteral("Чтение всех параметров завершено!");
const QString kWriteDone = QStringLiteral("Запись всех параметров завершена!");

} // namespace

TEST_P(FaultTable, EveryOperationEndsSafely) {
    const sim::Fault fault = GetParam();
    const bool arrives = AnswerArrives(fault);

    // Connecting: the version query misbehaves.
    {
        panel->SetFault("+v", fault);
        ModalScript script;
        script
            .Then([](QWidget* modal) { return qobject_cast<TdlgConnect*>(modal) != nullptr; },
                  [&](QWidget* modal) {
                      auto* dialog = static_cast<TdlgConnect*>(modal);
                      dialog->ComPorts->setEditText(Port());
                      dialog->OKBtn->click();
                  })
            .Then(
                [](QWidget* modal) {
                    auto* splash = qobject_cast<TdlgSplash*>(modal);
                    return splash && splash->StatusLine->text().startsWith("ОШИБКА");
                },
                [](QWidget* modal) { static_cast<TdlgSplash*>(modal)->CancelBtn->click(); });
        form->mnuConnectClick();
        EXPECT_FALSE(script.TimedOut()) << "connect";
        EXPECT_EQ(form->Connected(), arrives) << "connect";
        if (form->Connected())
            form->tbtnDisconnectClick();
        panel->ClearFaults();
    }

    const std::vector<TOperationCase> operations = {
        {"read page", "+FMR", [](TForm1& f) { f.tbtnReadClick(); }},
        {"write page", "+FMW", [](TForm1& f) { f.tbtnWriteClick(); }},
        {"read all", "+FMR", [](TForm1& f) { f.tbtnReadAllClick(); }},
        {"write all", "+FMW", [](TForm1& f) { f.tbtnWriteAllClick(); }},
        {"write texts", "+AD03",
         [](TForm1& f) { f.PageAs<TformCommon>(TPageId::Common)->btnWriteText->click(); }},
        {"lamp test", "+t", [](TForm1& f) { f.PageAs<TformCommon>(TPageId::Common)->btLamptest->click(); }},
        {"start", "+qt", [](TForm1& f) { f.PageAs<TformCommon>(TPageId::Common)->btnStart->click(); }},
        {"stop", "+sp", [](TForm1& f) { f.PageAs<TformCommon>(TPageId::Common)->btnStop->click(); }},
        {"reboot", "+rb", [](TForm1& f) { f.PageAs<TformCommon>(TPageId::Common)->btnReboot->click(); }},
    };
    for (const TOperationCase& op : operations) {
        SCOPED_TRACE(op.name);
        if (!form->Connected()) { // a lost link or a reboot ended the last one
            ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
        }

        form->ShowPage(Common());
        FillPage();
        panel->SetFault(op.faulted, fault);

        // Message boxes are read and closed; the reboot's new connect dialog is cancelled.
        QStringList boxes;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                boxes << box->text();
                box->accept();
            } else if (auto* connect = qobject_cast<TdlgConnect*>(modal)) {
                connect->CancelBtn->click();
            }
        });
        answer.start(10);

        op.start(*form);
        bool served = false;
        QTimer::singleShot(0, form.get(), [&] { served = true; });
        EXPECT_TRUE(WaitUntil([&] { return served; }, 1000)) << "the window stopped serving events";
        // Within its bound: the worker is idle again, or gone when the operation ends the connection.
        ASSERT_TRUE(WaitUntil(
            [&] {
                // A worker that was told to stop is done once the window has let it go.
                TModem* worker = form->Worker();
                const bool workerDone =
                    !worker || (worker->CurrentOperation() == OpIdle && !worker->StopRequested());
                return workerDone && form->Queue().PeekKind() == 0;
            },
            20000))
            << "worker " << (form->Worker() ? int(form->Worker()->CurrentOperation()) : -1) << " queue "
            << int(form->Queue().PeekKind()) << " modal "
            << (QApplication::activeModalWidget()
                    ? QApplication::activeModalWidget()->metaObject()->className()
                    : "none");
        // Idle with nothing queued: every record of the operation, a closing box too, was applied.

        if (!arrives) {
            EXPECT_NE(StatusColour(Common()->lbKey), kStatusBlue) << "blue without OK";
            EXPECT_FALSE(boxes.contains(kReadDone)) << "success after a failure";
            EXPECT_FALSE(boxes.contains(kWriteDone)) << "success after a failure";
            if (QString(op.name) == "write page" || QString(op.name) == "write all") {
                EXPECT_EQ(panel->WithState([](const sim::PanelState& s) { return s.masterKey; }), "2222");
            }
        }
        ExpectNoValueLost(op.name);
        panel->ClearFaults();
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTable,
                         ::testing::Values(sim::Fault::Silence, sim::Fault::Error, sim::Fault::ErrorOnly,
                                           sim::Fault::NoCarrier, sim::Fault::Garbage, sim::Fault::Split,
                                           sim::Fault::Trickle, sim::Fault::EchoOnly),
                         [](const ::testing::TestParamInfo<sim::Fault>& info) {
                             std::string name(sim::FaultName(info.param));
                             std::string clean;
                             for (char c : name) {
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     clean += c;
                             }
                             return clean;
                         });
