// The masked edit over every mask the pages use, and over masks of any text: values set from a
// file or the program, typed keys and pastes. The shown text keeps the mask's length and literals,
// and a value saved to a settings file and loaded into the same field keeps every field's content.
#include "FuzzSupport.h"

#include "WindowSupport.h"

#include "text/IniFile.h"
#include "widgets/MaskEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

namespace {

struct TWorld {
    TFuzzWindow pages;
    std::vector<TMaskEdit*> edits; // every masked field of every page, by name
    TMaskEdit loose;               // a field for masks of any text
};

TWorld& World() {
    static TWorld* world = [] {
        auto* w = new TWorld; // lives as long as the process, like the fuzzer
        const auto edits = w->pages.window->findChildren<TMaskEdit*>();
        w->edits.assign(edits.begin(), edits.end());
        std::sort(w->edits.begin(), w->edits.end(),
                  [](TMaskEdit* a, TMaskEdit* b) { return a->objectName() < b->objectName(); });
        return w;
    }();
    return *world;
}

QString Text(FuzzedDataProvider& input, size_t length) {
    const std::string bytes = input.ConsumeRandomLengthString(length);
    return LineText(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void Key(QWidget* field, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &release);
}

void Type(QWidget* field, const QString& keys) {
    for (QChar c : keys) {
        switch (c.unicode()) {
        case 1:
            Key(field, Qt::Key_Backspace);
            break;
        case 2:
            Key(field, Qt::Key_Delete);
            break;
        case 3:
            Key(field, Qt::Key_Left);
            break;
        case 4:
            Key(field, Qt::Key_Right);
            break;
        case 5:
            Key(field, Qt::Key_Home);
            break;
        case 6:
            Key(field, Qt::Key_End);
            break;
        case 7:
            Key(field, Qt::Key_Return);
            break;
        default:
            Key(field, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A, QString(c));
        }
    }
}

void CheckShape(const TMaskEdit& edit, const QString& what) {
    const TEditMask mask = ParseEditMask(edit.Mask());
    if (mask.QtMask.isEmpty())
        return;
    const QString shown = edit.EditText();
    const QString where = edit.objectName() + QLatin1Char(' ') + Shown(edit.Mask()) + QLatin1Char(' ') +
                          what + QStringLiteral(": ") + Shown(shown);
    FUZZ_CHECK(shown.size() == mask.InputPositions.size(), where);
    for (qsizetype i = 0; i < shown.size(); ++i)
        FUZZ_CHECK(mask.InputPositions[i] || shown[i] == mask.Literals[i], where);
}

// Through the settings file and back into a field of the same mask. The file drops the blanks at
// the ends of a value, so unfilled positions may move inside a field, but every field (the run of
// positions between two literals) holds what it held: the value the page reads stays the same.
void CheckSaveAndLoad(TWorld& world, const TMaskEdit& edit) {
    const QString value = edit.EditText();
    const QString path = world.pages.dir.filePath(QStringLiteral("mask.ini"));
    {
        TIniFile ini;
        ini.Open(path);
        ini.WriteString(QStringLiteral("page"), QStringLiteral("field"), value);
        FUZZ_CHECK(ini.Save().isEmpty(), path);
    }
    TIniFile ini;
    FUZZ_CHECK(ini.Open(path).isEmpty(), path);
    TMaskEdit loaded(edit.Mask());
    loaded.SetEditText(ini.ReadString(QStringLiteral("page"), QStringLiteral("field")));
    // One line per value: line breaks and NULs come back as blanks.
    QString expected = value;
    for (QChar& c : expected) {
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            c = u' ';
    }
    if (ParseEditMask(edit.Mask()).QtMask.isEmpty()) {
        // No mask, a plain text: the file drops only the blanks at its ends.
        FUZZ_CHECK(loaded.EditText() == WithoutEdgeBlanks(expected),
                   Shown(value) + QStringLiteral(" loaded as ") + Shown(loaded.EditText()));
        return;
    }
    TMaskEdit wanted(edit.Mask());
    wanted.SetEditText(expected);
    FUZZ_CHECK(loaded.AlignedText() == wanted.AlignedText(),
               Shown(edit.Mask()) + QStringLiteral(": ") + Shown(value) + QStringLiteral(" loaded as ") +
                   Shown(loaded.EditText()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnsureApplication();
    World();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TWorld& world = World();
    FuzzedDataProvider input(data, size);
    const size_t pick = input.ConsumeIntegralInRange<size_t>(0, world.edits.size());
    TMaskEdit* edit = pick < world.edits.size() ? world.edits[pick] : &world.loose;
    if (edit == &world.loose) {
        // Masks are the program's own texts: printable ASCII.
        QString mask = Text(input, 24);
        for (QChar& c : mask) {
            if (c.unicode() < 32 || c.unicode() > 126)
                c = u'9';
        }
        edit->SetMask(mask);
        const TEditMask parsed = ParseEditMask(mask);
        const qsizetype n = parsed.InputPositions.size();
        FUZZ_CHECK(parsed.Required.size() == n && parsed.QtLetters.size() == n && parsed.Literals.size() == n,
                   Shown(mask));
        // The field Qt makes of it has the positions the parser reports.
        if (!parsed.QtMask.isEmpty())
            FUZZ_CHECK(edit->displayText().size() == n,
                       Shown(mask) + QStringLiteral(" shows ") + Shown(edit->displayText()));
    }
    CheckShape(*edit, QStringLiteral("as it was"));
    for (int step = 0; step < 6 && input.remaining_bytes() > 0; ++step) {
        const int kind = input.ConsumeIntegralInRange(0, 3);
        const QString text = Text(input, 32);
        switch (kind) {
        case 0:
            edit->setText(text);
            break;
        case 1:
            edit->SetEditText(text);
            break;
        case 2:
            edit->setFocus();
            Type(edit, text);
            break;
        case 3:
            QGuiApplication::clipboard()->setText(text);
            edit->paste();
            break;
        }
        CheckShape(*edit, QStringLiteral("after step %1 with ").arg(kind) + Shown(text));
    }
    // Through the settings file: the pages' masks. A mask of any text may have literals its input
    // positions also take ("0919"), and then a value whose blanks the file dropped fits in two places.
    if (edit != &world.loose)
        CheckSaveAndLoad(world, *edit);
    return 0;
}
