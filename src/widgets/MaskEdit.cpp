#include "widgets/MaskEdit.h"

#include "text/Digits.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Characters with a meaning in a Qt input mask; as literals they need a backslash.
// Qt ends an input mask at its first ';', escaped or not, so a literal ';' is shown as the Greek
// question mark, which looks the same; the text the field gives and takes has ';' there.
constexpr QChar kQtSemicolon(0x037E);

bool IsQtMaskMeta(QChar c) {
    return QStringView(u"AaNnXx90Dd#HhBb<>!{}[]\\;").contains(c);
}

// The classic mask's letters and the Qt letters that mean the same.
QChar QtMaskLetter(QChar c) {
    switch (c.unicode()) {
    case u'L':
        return u'A'; // letter, required
    case u'l':
        return u'a'; // letter, optional
    case u'A':
        return u'N'; // letter or digit, required
    case u'a':
        return u'n'; // letter or digit, optional
    case u'C':
        return u'X'; // any character, required
    case u'c':
        return u'x'; // any character, optional
    case u'0':
        return u'9'; // digit, required
    case u'9':
        return u'0'; // digit, optional
    case u'#':
        return u'#'; // digit or sign, optional
    default:
        return {};
    }
}

// Whether a position of this Qt mask letter takes the character, as the edit itself judges typing.
bool TakesCharacter(QChar letter, QChar c) {
    switch (letter.unicode()) {
    case u'A':
    case u'a':
        return c.isLetter();
    case u'N':
    case u'n':
        return c.isLetterOrNumber();
    case u'X':
    case u'x':
        return c.isPrint();
    case u'9':
    case u'0':
        return c.isNumber();
    case u'#':
        return c.isNumber() || c == u'+' || c == u'-';
    default:
        return false;
    }
}

// Splits "mask;save;blank" at separators that are not escaped.
QList<QStringView> SplitMaskFields(QStringView mask) {
    QList<QStringView> fields;
    qsizetype start = 0;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        if (mask[i] == u'\\') {
            ++i;
        } else if (mask[i] == u';' && fields.size() < 2) {
            fields.append(mask.mid(start, i - start));
            start = i + 1;
        }
    }
    fields.append(mask.mid(start));
    return fields;
}

} // namespace

TEditMask ParseEditMask(QStringView mask) {
    TEditMask result;
    result.Source = mask.toString();
    if (mask.isEmpty())
        return result;
    const QList<QStringView> fields = SplitMaskFields(mask);
    if (fields.size() > 1)
        result.SaveLiterals = fields[1].trimmed() != u"0";
    if (fields.size() > 2 && !fields[2].isEmpty())
        result.Blank = fields[2].front();

    const QStringView body = fields[0];
    QString qt;
    auto addLiteral = [&](QChar c) {
        if (c == u';')
            qt += kQtSemicolon;
        else if (IsQtMaskMeta(c))
            qt += u'\\';
        if (c != u';')
            qt += c;
        result.InputPositions.append(false);
        result.Required.append(false);
        result.QtLetters += u' ';
        result.Literals += c;
    };
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c == u'\\') {
            if (i + 1 < body.size())
                addLiteral(body[++i]);
        } else if (c == u'!') {
            result.LeadingBlanks = true;
        } else if (c == u'<' && i + 1 < body.size() && body[i + 1] == u'>') {
            qt += u'!'; // "<>": no case conversion from here on
            ++i;
        } else if (c == u'>' || c == u'<') {
            qt += c;
        } else if (c == u'_') {
            addLiteral(u' ');
        } else if (const QChar letter = QtMaskLetter(c); !letter.isNull()) {
            qt += letter;
            result.InputPositions.append(true);
            result.Required.append(QStringView(u"LAC0").contains(c));
            result.QtLetters += letter;
            result.Literals += u' ';
        } else {
            addLiteral(c);
        }
    }
    if (qt.isEmpty())
        return result;
    result.QtMask = qt + u';' + result.Blank;
    return result;
}

TMaskEdit::TMaskEdit(QWidget* parent) : QLineEdit(parent) {}

TMaskEdit::TMaskEdit(const QString& mask, QWidget* parent) : QLineEdit(parent) {
    SetMask(mask);
}

void TMaskEdit::SetMask(const QString& mask) {
    m_mask = ParseEditMask(mask);
    setInputMask(m_mask.QtMask);
}

QString TMaskEdit::EditText() const {
    if (m_mask.QtMask.isEmpty())
        return text();
    QString shown = displayText();
    const qsizetype n = std::min<qsizetype>(shown.size(), m_mask.InputPositions.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (m_mask.InputPositions[i] && shown[i] == m_mask.Blank)
            shown[i] = u' ';
        else if (!m_mask.InputPositions[i] && shown[i] == kQtSemicolon)
            shown[i] = u';';
    }
    return shown;
}

QString TMaskEdit::AlignedText() const {
    QString shown = EditText();
    if (m_mask.QtMask.isEmpty())
        return shown;
    const qsizetype n = std::min<qsizetype>(shown.size(), m_mask.InputPositions.size());
    qsizetype i = 0;
    while (i < n) {
        if (!m_mask.InputPositions[i]) {
            ++i;
            continue;
        }
        qsizetype end = i;
        QString typed;
        while (end < n && m_mask.InputPositions[end]) {
            if (shown[end] != u' ')
                typed += shown[end];
            ++end;
        }
        const qsizetype width = end - i;
        const QString field =
            m_mask.LeadingBlanks ? typed.rightJustified(width, u' ') : typed.leftJustified(width, u' ');
        shown.replace(i, width, field);
        i = end;
    }
    return shown;
}

namespace {

// text with `before` blanks in front and blanks after to the mask's length, if every literal of the
// mask then meets its own character; empty otherwise.
QString FitAt(const TEditMask& mask, const QString& text, qsizetype before) {
    const qsizetype full = mask.InputPositions.size();
    const QString padded = QString(before, u' ') + text + QString(full - before - text.size(), u' ');
    for (qsizetype i = 0; i < full; ++i) {
        if (!mask.InputPositions[i] && padded[i] != mask.Literals[i])
            return {};
    }
    return padded;
}

} // namespace

void TMaskEdit::SetEditText(const QString& text) {
    const qsizetype full = m_mask.InputPositions.size();
    QString placed = text;
    if (!m_mask.QtMask.isEmpty() && text.size() < full) {
        // Trimmed at one end or both: the first fit, trailing blanks first, since typed values fill a
        // field from the left and a value the tool wrote lost its blanks there.
        const qsizetype spare = full - text.size();
        placed.clear();
        for (qsizetype before = 0; before <= spare && placed.isEmpty(); ++before)
            placed = FitAt(m_mask, text, before);
    }
    if (m_mask.QtMask.isEmpty() || placed.size() != full) {
        setText(m_mask.Literals.contains(u';') ? QString(text).replace(u';', kQtSemicolon) : text);
        return;
    }
    // setText moves whatever follows into a required position left blank, and into the place of a
    // character that its position does not take.
    for (qsizetype i = 0; i < placed.size(); ++i) {
        if (!m_mask.InputPositions[i])
            continue;
        const bool blank = placed[i] == u' ';
        if ((blank && m_mask.Required[i]) || (!blank && !TakesCharacter(m_mask.QtLetters[i], placed[i]))) {
            PlaceEachPosition(placed);
            return;
        }
    }
    for (qsizetype i = 0; i < placed.size(); ++i) {
        if (m_mask.InputPositions[i] && placed[i] == u' ')
            placed[i] = m_mask.Blank;
        else if (!m_mask.InputPositions[i] && placed[i] == u';')
            placed[i] = kQtSemicolon;
    }
    setText(placed);
}

void TMaskEdit::PlaceEachPosition(const QString& placed) {
    const QString before = EditText();
    {
        // One change for the page's rules to see, as setText makes, not one per character.
        const QSignalBlocker quiet(this);
        setText(QString()); // every input position unfilled
        for (qsizetype i = 0; i < placed.size(); ++i) {
            if (!m_mask.InputPositions[i] || placed[i] == u' ' ||
                !TakesCharacter(m_mask.QtLetters[i], placed[i]))
                continue;
            setCursorPosition(int(i));
            insert(QString(placed[i]));
        }
        setModified(false);
        setCursorPosition(int(displayText().size()));
    }
    if (EditText() != before)
        emit textChanged(text());
}

void TMaskEdit::ApplyNumberRule(int digits) {
    const QString normal = ZeroPaddedNumber(AlignedText(), digits);
    if (EditText() != normal) {
        const int cursor = cursorPosition();
        setText(normal);
        setCursorPosition(cursor);
    }
}

void TMaskEdit::SetNumberEntry(int digits, qlonglong maximum) {
    m_numberDigits = digits;
    m_numberMaximum = maximum;
}

void TMaskEdit::ShowNumber(qlonglong value) {
    m_entering = true;
    setText(QString::number(value).rightJustified(m_numberDigits, u'0'));
    m_entering = false;
    setModified(true);
    setCursorPosition(int(text().size()));
}

void TMaskEdit::EnterDigits(const QString& typed) {
    qlonglong modulus = 1;
    for (int i = 0; i < m_numberDigits; ++i)
        modulus *= 10;
    qlonglong value = hasSelectedText() ? 0 : ZeroPaddedNumber(AlignedText(), m_numberDigits).toLongLong();
    bool entered = false;
    for (QChar c : typed) {
        if (c < u'0' || c > u'9')
            continue;
        value = value * 10 + (c.unicode() - u'0');
        if (m_numberMaximum >= 0 && value > m_numberMaximum)
            return; // too large: the entry is refused, the number stays
        value %= modulus;
        entered = true;
    }
    if (entered)
        ShowNumber(value);
}

void TMaskEdit::keyPressEvent(QKeyEvent* event) {
    if (m_numberDigits <= 0 || isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        EnterDigits(QGuiApplication::clipboard()->text());
        return;
    }
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        if (hasSelectedText())
            ShowNumber(0);
        else if (event->key() == Qt::Key_Backspace)
            ShowNumber(ZeroPaddedNumber(AlignedText(), m_numberDigits).toLongLong() / 10);
        return;
    }
    const QString text = event->text();
    const bool printable = !text.isEmpty() && text[0].isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (printable) {
        EnterDigits(text); // anything but digits is not taken
        return;
    }
    QLineEdit::keyPressEvent(event); // moving, selecting, copying, Tab
}
