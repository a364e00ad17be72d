// A read that stops early, whatever stops it and wherever, leaves every field of every page as the
// panel gave it or as it was loaded, and a write-all that follows sends the loaded settings for every
// page the read did not reach.
#include "link/Modem.h"
#include "pages/f_ACP.h"
#include "pages/f_Keys.h"
#include "pages/f_LAN.h"
#include "pages/f_common.h"
#include "pages/f_razd.h"
#include "pages/f_sh.h"
#include "protocol/DevOrvel.h"
#include "shell/ConnectDlg.h"
#include "shell/SettingsFile.h"
#include "shell/SplashDlg.h"
#include "support/WindowFixture.h"
#include "ui_queue/OutArray.h"
#include "widgets/FieldAccess.h"
#include "widgets/MaskEdit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <map>

namespace {

// Every field of every page, as "page/control" -> the value the settings file would hold.
using TSnapshot = std::map<QString, QString>;

TSnapshot Snapshot(TForm1& form) {
    TSnapshot fields;
    for (TPageForm* page : form.Pages()) {
        for (QWidget* control : page->Controls()) {
            const QString key = page->PageName() + u'/' + control->objectName();
            switch (FieldKindOf(control)) {
            case TFieldKind::Edit:
            case TFieldKind::MaskEdit:
                fields[key] = FieldText(control);
                break;
            case TFieldKind::CheckBox:
            case TFieldKind::RadioButton:
                fields[key] = static_cast<QAbstractButton*>(control)->isChecked() ? "true" : "false";
                break;
            case TFieldKind::ComboBox:
                fields[key] = QString::number(static_cast<QComboBox*>(control)->currentIndex());
                break;
            default:
                break;
            }
        }
    }
    return fields;
}

enum class TStop { Cancel, Error, Silent, NoCarrier, Reboot };

struct TStopCase {
    const char* name;
    TStop stop;
    const char* at; // the command the stop strikes at
    // The first command a write-all sends for the first page the read cannot have finished; none
    // when the read goes on to its end.
    const char* unreadFrom;
};

// Where each page's write begins in a write-all.
constexpr const char* kWriteCommon = "+o=";
constexpr const char* kWriteEvents = "+AN=";
constexpr const char* kWriteNetwork = "+ps=";
constexpr const char* kWriteZones = "+f=1";
constexpr const char* kWritePartitions = "+y=";
constexpr const char* kWriteThresholds = "+t00=";
constexpr const char* kWriteCodes = "+k=";

// Only the requests that count an "ERROR" as the end of the read stop it that way; the others show
// the field red and go on (the silent field's case).
const TStopCase kCases[] = {
    {"ErrorOnCommon", TStop::Error, "+C", kWriteCommon},
    {"ErrorOnZones", TStop::Error, "+z", kWriteZones},
    {"ErrorOnPartitions", TStop::Error, "+x", kWritePartitions},
    {"ErrorOnThresholds", TStop::Error, "+t1", kWriteThresholds},
    {"ErrorOnCodes", TStop::Error, "+k", kWriteCodes},
    {"CancelOnEvents", TStop::Cancel, "+AN", kWriteEvents},
    {"CancelOnNetwork", TStop::Cancel, "+prt", kWriteNetwork},
    {"CancelOnZones", TStop::Cancel, "+f", kWriteZones},
    {"CancelOnThresholds", TStop::Cancel, "+t0", kWriteThresholds},
    {"CancelWithinCodes", TStop::Cancel, "+k1", kWriteCodes},
    {"SilentFields", TStop::Silent, "+y", nullptr},
    {"NoCarrierOnZones", TStop::NoCarrier, "+T", kWriteZones},
    {"NoCarrierWithinCodes", TStop::NoCarrier, "+k2", kWriteCodes},
    {"RebootOnPartitions", TStop::Reboot, "+CA", kWritePartitions},
};

// Lines from the first one that starts with marker on.
// The lines from the first that starts with marker on, each resend of a line (an attempt after a
// slow answer, as on a loaded machine) counted once.
std::vector<std::string> From(const std::vector<std::string>& lines, const char* marker) {
    auto it = std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.rfind(marker, 0) == 0; });
    std::vector<std::string> from(it, lines.end());
    from.erase(std::unique(from.begin(), from.end()), from.end());
    return from;
}

class StopTable : public WindowFixture {
  protected:
    StopTable() {
        panelOptions.trickleMsPerByte = 15;
        timings.requestTimeoutMs = 60;
        timings.requestAttempts = 2;
    }

    void SetUp() override {
        WindowFixture::SetUp();
        panel->WithState([](sim::PanelState& s) {
            s.codeCount = 5;
            for (size_t n = 0; n < 5; ++n)
                s.codeEntries[n] = std::to_string(1111 * (n + 1)) + "030";
        });
        LoadedSettings();
        ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    }

    // Settings that differ from the panel's wherever a cleared field would also differ from them.
    void LoadedSettings() {
        auto* zones = form->PageAs<TformShleif>(TPageId::Shleif);
        auto* partitions = form->PageAs<TformRazd>(TPageId::Razd);
        auto* thresholds = form->PageAs<TformACP>(TPageId::ACP);
        auto* codes = form->PageAs<TformKeys>(TPageId::Keys);
        form->PageAs<TformCommon>(TPageId::Common)->etO->setText("0ABC");
        form->PageAs<TformCommon>(TPageId::Common)->cbSyr->setChecked(true);
        form->PageAs<TformLAN>(TPageId::LAN)->etPswd->setText("loaded");
        zones->cbRazdNum[3]->setCurrentIndex(4);
        zones->meTO[3]->setText("077");
        for (size_t n = 0; n < 6; ++n) {
            partitions->cbSiren[n]->setChecked(true);
            partitions->CheckBox[n]->setChecked(true);
        }
        partitions->cbSyr1->setChecked(true);
        for (size_t n = 0; n < 3; ++n)
            thresholds->twoDetector[n][1]->setText("6");
        for (size_t n = 0; n < 10; ++n) {
            codes->etCode[n]->setText(QString::number(5000 + n));
            codes->cbRazd[n][0]->setChecked(true);
        }
        const QString file = dir.filePath("loaded.ini");
        ASSERT_EQ(SaveSettingsFile(file, form->SettingsTargets()), QString());
        ASSERT_EQ(LoadSettingsFile(file, form->SettingsTargets()), QString());
        loaded = Snapshot(*form);
    }

    void Load() {
        ASSERT_EQ(LoadSettingsFile(dir.filePath("loaded.ini"), form->SettingsTargets()), QString());
    }

    // Runs read-all or write-all with the real button, accepting its closing box, if any.
    void Walk(QToolButton* button) {
        ModalScript script(20000);
        script.Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                    [](QWidget* modal) { static_cast<QMessageBox*>(modal)->accept(); });
        button->click();
        WaitForIdle();
    }

    // A read-all that the case's stop ends early (or, for silent fields, slows).
    void RunStoppedRead(const TStopCase& c) {
        ModalScript reconnect(20000);
        switch (c.stop) {
        case TStop::Error:
            panel->SetFault(c.at, sim::Fault::Error, 1);
            break;
        case TStop::Silent:
            panel->SetFault(c.at, sim::Fault::Silence);
            break;
        case TStop::NoCarrier:
            panel->SetFault(c.at, sim::Fault::NoCarrier, 1);
            break;
        case TStop::Cancel:
        case TStop::Reboot:
            panel->SetFault(c.at, sim::Fault::Trickle, 1);
            break;
        }
        if (c.stop == TStop::Reboot) {
            reconnect.Then([](QWidget* modal) { return qobject_cast<TdlgConnect*>(modal) != nullptr; },
                           [](QWidget* modal) { static_cast<TdlgConnect*>(modal)->OKBtn->click(); });
        }
        ModalScript boxes(20000);
        boxes.Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                   [](QWidget* modal) { static_cast<QMessageBox*>(modal)->accept(); });
        panel->ClearReceived(); // the command the stop waits for is this read's, not an earlier one's
        form->tbtnReadAll->click();
        if (c.stop == TStop::Cancel || c.stop == TStop::Reboot) {
            ASSERT_TRUE(WaitForCommand(c.at));
            if (c.stop == TStop::Cancel)
                form->tbtnCalcel->click();
            else
                form->PageAs<TformCommon>(TPageId::Common)->btnReboot->click();
        }
        if (c.stop == TStop::NoCarrier) {
            ASSERT_TRUE(WaitUntil([&] { return !form->Connected(); }));
            ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
        } else if (c.stop == TStop::Reboot) {
            ASSERT_TRUE(WaitUntil([&] {
                return reconnect.Finished() && form->Connected() && !form->SplashDialog().isVisible() &&
                       form->tbtnReadAll->isEnabled();
            }));
        } else {
            WaitForIdle();
        }
    }

    // The first write command of the page after the one a write begins with; none after the last.
    static const char* const* NextPageWrite(const char* first) {
        static const char* const order[] = {kWriteCommon,     kWriteEvents,     kWriteNetwork, kWriteZones,
                                            kWritePartitions, kWriteThresholds, kWriteCodes};
        if (!first)
            return nullptr;
        const auto* it = std::find_if(std::begin(order), std::end(order),
                                      [&](const char* marker) { return std::string(marker) == first; });
        return it == std::end(order) || it + 1 == std::end(order) ? nullptr : it + 1;
    }

    // Every field shows its loaded value or the panel's answer.
    void ExpectLoadedOrAnswered(const TSnapshot& answered) {
        for (const auto& [field, value] : Snapshot(*form)) {
            // The panel's clock and the live readings change by themselves.
            if (field.endsWith(u"/etTime") || field.contains(u"/etKOM"))
                continue;
            EXPECT_TRUE(value == loaded.at(field) || value == answered.at(field))
                << field.toStdString() << " shows \"" << value.toStdString() << "\", loaded \""
                << loaded.at(field).toStdString() << "\", panel \"" << answered.at(field).toStdString()
                << '"';
        }
    }

    TSnapshot loaded;
};

} // namespace

std::string StopName(const ::testing::TestParamInfo<TStop>& info) {
    static const char* const names[] = {"Cancel", "Error", "Silent", "NoCarrier", "Reboot"};
    return names[int(info.param)];
}

// One run per kind of stop, so that the kinds run side by side.
class StopKinds : public StopTable, public ::testing::WithParamInterface<TStop> {};

TEST_P(StopKinds, EveryFieldKeepsItsLoadedValueOrThePanelsAnswer) {
    const sim::PanelState initial = panel->WithState([](const sim::PanelState& s) { return s; });

    // What the panel answers for every field, and what a write-all of the loaded settings sends.
    Walk(form->tbtnReadAll);
    const TSnapshot answered = Snapshot(*form);
    Load();
    panel->ClearReceived();
    Walk(form->tbtnWriteAll);
    const std::vector<std::string> loadedWrite = Commands();

    for (const TStopCase& c : kCases) {
        if (c.stop != GetParam())
            continue;
        SCOPED_TRACE(c.name);
        panel->WithState([&](sim::PanelState& s) { s = initial; });
        Load();
        RunStoppedRead(c);
        ASSERT_TRUE(
            WaitUntil([&] { return form->Queue().PeekKind() == 0 && form->tbtnReadAll->isEnabled(); }));
        panel->ClearFaults();

        ExpectLoadedOrAnswered(answered);

        // The write-all that follows sends the loaded settings for every page after the one struck.
        panel->ClearReceived();
        Walk(form->tbtnWriteAll);
        if (const char* const* next = NextPageWrite(c.unreadFrom)) {
            EXPECT_EQ(From(Commands(), *next), From(loadedWrite, *next));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stops, StopKinds,
                         ::testing::Values(TStop::Error, TStop::Cancel, TStop::Silent, TStop::NoCarrier,
                                           TStop::Reboot),
                         StopName);

// A read of the partitions, zones or codes page alone reads its neighbours too; a stop anywhere in it
// leaves every field as the panel gave it or as it was.
TEST_F(StopTable, SinglePageReadsKeepWhatTheyDidNotRead) {
    const sim::PanelState initial = panel->WithState([](const sim::PanelState& s) { return s; });
    Walk(form->tbtnReadAll);
    const TSnapshot answered = Snapshot(*form);

    struct TPageCase {
        TPageId page;
        TStop stop;
        const char* at;
    };
    const TPageCase cases[] = {
        {TPageId::Shleif, TStop::Error, "+p"}, // the partitions read before the zones
        {TPageId::Shleif, TStop::Cancel, "+CA"}, {TPageId::Razd, TStop::Error, "+z"},
        {TPageId::Razd, TStop::Cancel, "+k2"},   {TPageId::Keys, TStop::Cancel, "+k1"},
        {TPageId::Keys, TStop::Error, "+fmr"},
    };
    for (const TPageCase& c : cases) {
        SCOPED_TRACE(std::string(c.at) + " on " + form->Page(c.page)->PageName().toStdString());
        panel->WithState([&](sim::PanelState& s) { s = initial; });
        Load();
        form->tv1->setCurrentItem(form->tv1->topLevelItem(TreePosition(c.page)));
        ASSERT_EQ(form->ShownPage(), form->Page(c.page));
        panel->SetFault(c.at, c.stop == TStop::Error ? sim::Fault::Error : sim::Fault::Trickle, 1);
        form->tbtnRead->click();
        if (c.stop == TStop::Cancel) {
            ASSERT_TRUE(WaitForCommand(c.at));
            form->tbtnCalcel->click();
        }
        WaitForIdle();
        panel->ClearFaults();
        ExpectLoadedOrAnswered(answered);
    }
}

// Closing the window in the middle of a read-all saves what the pages show once the read has put
// back what it did not fill, not the cleared pages.
TEST_F(StopTable, ClosingDuringAReadAllSavesNoClearedPage) {
    panel->SetFault("+AC", sim::Fault::Trickle, 1);
    form->tbtnReadAll->click();
    ASSERT_TRUE(WaitForCommand("+AC"));
    CloseWindow();
    OpenWindow();
    const TSnapshot reopened = Snapshot(*form);
    for (const QString& field : {QStringLiteral("formKeys/etCode3"), QStringLiteral("formKeys/cbRazd31"),
                                 QStringLiteral("formRazd/cbSyr1"), QStringLiteral("formACP/etZAMn1"),
                                 QStringLiteral("formShleif/meTO4")})
        EXPECT_EQ(reopened.at(field), loaded.at(field)) << field.toStdString();
}
