// The firmware-from-file command flashing a 128 KiB image into the simulated panel paced at 19200
// baud 8N2: the measured time over the wire time of the bytes both ways plus the procedure's fixed
// wait, the longest gap of a 10 ms timer on the main thread while it ran (the window's worst
// stall), and whether the panel holds the image byte for byte.
#include "firmware/fUpdateInsertion.h"
#include "protocol/DevOrvel.h"
#include "shell/MainForm.h"
#include "sim/Panel.h"

#include "BenchSession.h"
#include "BenchWait.h"
#include "HexText.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <random>
#include <string_view>

namespace {

// The image in 16-byte records with an extended linear address record before the second page.
QByteArray IntelHex(const QByteArray& image) {
    QStringList lines;
    for (qsizetype offset = 0; offset < image.size(); offset += 16) {
        if (offset == 0x10000)
            lines << HexRecord(4, 0, QByteArray::fromHex("0001"));
        lines << HexRecord(0, int(offset % 0x10000), image.mid(offset, 16));
    }
    lines << EndOfFile();
    return FileText(lines);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);

    std::atomic<bool> flashing{false}; // the panel has heard "+BL": the file is loaded, the transfer runs
    TBenchSession session([&](std::string_view note) {
        if (note == "<- +BL")
            flashing = true;
    });
    sim::Panel& panel = *session.panel;
    QTemporaryDir& dir = session.dir;
    {
        QFile ini(dir.filePath("current.ini"));
        if (!ini.open(QIODevice::WriteOnly) || ini.write("[Update]\r\nUpdatePanelVersion=qomzer\r\n") < 0)
            return 1;
    }
    // A smaller image for a quick look: bench_flash KIB.
    const int kib = argc > 1 ? std::max(1, std::min(128, atoi(argv[1]))) : 128;
    QByteArray image(kib * 1024, '\0');
    std::mt19937 random(2024);
    for (char& byte : image)
        byte = char(random() & 0xFF);
    const QString hexPath = dir.filePath("image.hex");
    {
        QFile hex(hexPath);
        if (!hex.open(QIODevice::WriteOnly) || hex.write(IntelHex(image)) < 0)
            return 1;
    }

    TForm1::TOptions windowOptions = session.WindowOptions();
    windowOptions.firmwareImage = dir.filePath("no-image");
    TForm1 form(windowOptions);
    form.show();
    session.otherDialog = [&](QWidget* modal) {
        if (auto* insertion = qobject_cast<TformUpdateInsertion*>(modal)) {
            insertion->LoadFile(hexPath);
            insertion->RzDialogButtons1->button(QDialogButtonBox::Ok)->click();
        }
    };
    if (!session.Connect(form))
        return 1;
    Settle(300);

    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    qint64 longestGapFlashing = 0;
    QTimer stallMeter;
    QObject::connect(&stallMeter, &QTimer::timeout, [&] {
        const qint64 gap = sinceTick.restart();
        longestGap = std::max(longestGap, gap);
        if (flashing)
            longestGapFlashing = std::max(longestGapFlashing, gap);
        if (flashing && gap > 40 && qEnvironmentVariableIsSet("BENCH_FLASH_GAPS"))
            std::fprintf(stderr, "gap %lld ms at %.3f s\n", static_cast<long long>(gap),
                         clock.nsecsElapsed() / 1e9);
    });

    session.StartCounting();
    clock.start();
    sinceTick.start();
    stallMeter.start(10);
    form.mnuUpdateClick();
    stallMeter.stop();
    const double seconds = clock.nsecsElapsed() / 1e9;
    session.StopAnswering();

    const long toPanel = session.BytesToPanel();
    const long fromPanel = session.BytesFromPanel();
    const double wire = (toPanel + fromPanel) * 11.0 / 19200.0;
    const double paced = fromPanel * 11.0 / 19200.0;
    const double fixedWait = form.Device().Timings().fileFlashFinalWaitMs / 1000.0;
    const std::string flash = panel.WithState([](const sim::PanelState& s) { return s.bootLoader.flash; });
    const int flashes = panel.WithState([](const sim::PanelState& s) { return s.bootLoader.flashCount; });
    const bool intact = flashes == 1 &&
                        QByteArray::fromStdString(flash.substr(0, size_t(image.size()))) == image &&
                        flash.find_first_not_of('\xFF', size_t(image.size())) == std::string::npos;
    std::printf("flash %d KiB: %.3f s, %ld bytes to the panel, %ld from it, wire both ways %.3f s + fixed "
                "wait %.3f s, ratio %.3f (against the paced direction alone %.3f), longest main-thread stall "
                "%lld ms while flashing, %lld ms with the file's loading, image %s\n",
                kib, seconds, toPanel, fromPanel, wire, fixedWait, seconds / (wire + fixedWait),
                seconds / (paced + fixedWait), static_cast<long long>(longestGapFlashing),
                static_cast<long long>(longestGap), intact ? "intact" : "NOT INTACT");
    form.tbtnDisconnectClick();
    return intact ? 0 : 1;
}
