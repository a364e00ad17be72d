// A settings file of any bytes loaded into the real pages: no crash, and what the pages then save
// loads and saves again to the same file, so a load and a save change no value.
#include "FuzzSupport.h"

#include "WindowSupport.h"

#include "shell/SettingsFile.h"

#include <QFile>

#include <cstdlib>

namespace {

TFuzzWindow& World() {
    static auto* world = new TFuzzWindow; // lives as long as the process, like the fuzzer
    return *world;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnsureApplication();
    TFuzzWindow& world = World();
    // ORVEL_FUZZ_SEED=path writes the pages' defaults as a settings file: the seed of the corpus.
    if (const char* seed = std::getenv("ORVEL_FUZZ_SEED")) {
        const QString error = SaveSettingsFile(QString::fromLocal8Bit(seed), world.window->SettingsTargets());
        FUZZ_CHECK(error.isEmpty(), error);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzWindow& world = World();
    const TSettingsTargets targets = world.window->SettingsTargets();
    const QString input = world.dir.filePath(QStringLiteral("input.ini"));
    {
        QFile out(input);
        FUZZ_CHECK(out.open(QIODevice::WriteOnly | QIODevice::Truncate), input);
        out.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    (void)LoadSettingsFile(input, targets); // an error text is a fine answer to a bad file
    CheckSettingsRoundTrip(world, "a loaded file saves as it was");
    return 0;
}
