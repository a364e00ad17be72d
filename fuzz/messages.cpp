// Messages.txt, the event catalogue: any file loads, every lookup stays in range.
#include "FuzzSupport.h"

#include "pages/MsgFileU.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The temporary directory is static, so every input reuses the same file; Truncate stops a
    // short input from keeping bytes left over from a longer earlier one.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Messages.txt"));
    {
        QFile out(path);
        FUZZ_CHECK(out.open(QIODevice::WriteOnly | QIODevice::Truncate), path);
        out.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    TMsgFile catalogue;
    // Any bytes must load; a failure reports the catalogue's own error text.
    FUZZ_CHECK(catalogue.load(path), catalogue.errorString());
    int nonRestore = 0;
    for (int row = 0; row < catalogue.count(); ++row) {
        FUZZ_CHECK(catalogue.fieldCount(row) >= 2, QString::number(row));
        // Asking for the field one past a row's last must give empty text, not an out-of-range
        // access.
        FUZZ_CHECK(catalogue.field(row, catalogue.fieldCount(row)).isEmpty(), QString::number(row));
        const QString key = catalogue.field(row, TMsgFile::kKeyField);
        const QString text = catalogue.field(row, TMsgFile::kTextField);
        FUZZ_CHECK(!key.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\n')),
                   Shown(key + u'|' + text));
        FUZZ_CHECK(!catalogue.TextOfCode(key).isEmpty(), Shown(key));
        const TMsgColours colours = catalogue.ColoursOfCode(key);
        (void)WindowsColourToQColor(colours.m_background);
        (void)WindowsColourToQColor(colours.m_text);
        if (!IsRestoreText(text)) {
            // Rows with empty text still count toward the code list, but their keys are not looked
            // up.
            if (text.isEmpty()) {
                ++nonRestore;
                continue;
            } // found by no key
            // The zones page's lists hold the row at the place IndexOfCode gives for its key.
            const int index = catalogue.IndexOfCode(key);
            // The row's index may not exceed the number of listed rows before it: the third such
            // row, with nonRestore at 2, may sit at 0, 1 or 2.
            FUZZ_CHECK(index >= 0 && index <= nonRestore, Shown(key) + QStringLiteral(" at %1").arg(index));
            ++nonRestore;
        }
    }
    // The code list holds exactly one item per row whose text is not restore text, empty rows
    // included.
    FUZZ_CHECK(catalogue.CodeListItems().size() == nonRestore, QString::number(nonRestore));
    // A row past the end and a negative row must give empty text and no fields.
    FUZZ_CHECK(catalogue.field(catalogue.count(), 0).isEmpty() && catalogue.fieldCount(-1) == 0, QString());
    return 0;
}
