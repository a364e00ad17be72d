#pragma once

#include <QLineEdit>
#include <QList>
#include <QString>

// An edit mask in the classic toolkit syntax, "mask;save-literals;blank", e.g. "!999 . 999;1;_".
// There '9' is an optional digit and '0' a required one, the opposite of a Qt input mask.
struct TEditMask {
    QString Source;             // the mask as given
    QString QtMask;             // the same mask as a Qt input mask, blank included ("000 . 000;_")
    QChar Blank = u'_';         // shown in unfilled positions
    bool SaveLiterals = true;   // second field; kept for completeness, the shown text always has them
    bool LeadingBlanks = false; // '!': unfilled optional positions count as leading blanks
    QList<bool> InputPositions; // per shown character: true for an input position, false for a literal
    QList<bool> Required;       // per shown character: true for an input position that must be filled
    QString QtLetters;          // per shown character: its Qt mask letter, or a blank for a literal
    QString Literals;           // per shown character: the literal, or a blank at an input position
};

// Pure translation of a classic mask; an empty mask gives an empty Qt mask (no mask at all).
TEditMask ParseEditMask(QStringView mask);

// The one masked edit of the program. Set values with setText (typed-input semantics) or
// SetEditText (position for position); the change rule of a page connects to textChanged.
class TMaskEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit TMaskEdit(QWidget* parent = nullptr);
    explicit TMaskEdit(const QString& mask, QWidget* parent = nullptr);

    void SetMask(const QString& mask);
    QString Mask() const { return m_mask.Source; }

    // The text as shown, literals included, every unfilled position a blank: "5   ", "192 . 1   . ...".
    QString EditText() const;

    // EditText with the typed characters of each field (run of input positions between literals)
    // moved to one side: to the right for a '!' mask, so unfilled positions read as leading blanks
    // ("5___" gives "   5"), to the left otherwise. What a change rule that pads with zeros reads.
    QString AlignedText() const;

    // A text of the mask's full length (as EditText gives it) is placed position for position,
    // its blanks at input positions staying unfilled, required positions included. A shorter one
    // whose blanks at the ends were trimmed (a settings file does that) is put back where its
    // literals fit, trailing blanks first; any other text goes through setText. A character that
    // its position does not take leaves that position unfilled.
    void SetEditText(const QString& text);

    // The rule of numeric code fields, run from their change handler: blanks become "0", the
    // text reads as a decimal number (0 when it does not) and shows with `digits` digits.
    void ApplyNumberRule(int digits);

    // Makes this a numeric code field of `digits` digits that are entered from the right, like a
    // calculator: a digit typed shifts the number left and takes the last place, typed over a
    // selection it starts a new number; Backspace removes the last digit; a paste enters its digits
    // the same way; other characters are not taken. So what is typed is what is stored.
    // With a maximum (>= 0), an entry that would make the number larger is not taken at all.
    void SetNumberEntry(int digits, qlonglong maximum = -1);

    // True while a digit typed into a numeric code field is being shown. A change rule that clamps
    // the value leaves such a change alone and runs once the entry is finished (editingFinished),
    // so a number typed digit by digit is not clamped on its way ("1", "12", "120"). The field then
    // reports isModified() until the rule or the program sets its text.
    bool Entering() const { return m_entering; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void EnterDigits(const QString& typed);
    void ShowNumber(qlonglong value);
    // Sets a full-length edit text (blanks at unfilled positions) one position at a time, since
    // setText cannot leave a required position unfilled: it moves what follows into it.
    void PlaceEachPosition(const QString& placed);

    TEditMask m_mask;
    int m_numberDigits = 0; // 0: not a numeric code field
    qlonglong m_numberMaximum = -1;
    bool m_entering = false;
};
