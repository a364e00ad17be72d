#include "pages/f_LAN.h"

#include "settings/PanelSettings.h"

#include "protocol/DevOrvel.h"
#include "text/HexDigit.h"
#include "widgets/FieldAccess.h"
#include "widgets/MaskEdit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <array>

namespace {

const QString kAddressDefault = QStringLiteral("000 . 000 . 000 . 000");
const QString kMaskDefault = QStringLiteral("255 . 255 . 255 . 000");
const QString kMacDefault = QStringLiteral("FF:FF:FF:FF:FF:FF");
const QString kPasswordDefault = QStringLiteral("WispWisp");

// A field wide enough for its longest text.
void FitWidth(QLineEdit* field, const QString& sample) {
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(sample + QStringLiteral("00")) + 12);
    field->setMaximumWidth(field->minimumWidth());
}

// A typed character, as a key press rule sees it: one printable character without a short-cut
// modifier. Editing keys (Backspace, Delete, arrows) and short-cuts are none.
std::optional<QChar> TypedCharacter(const QKeyEvent* key) {
    const QString text = key->text();
    const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (shortcut || text.size() != 1 || !text[0].isPrint())
        return std::nullopt;
    return text[0];
}

bool IsLatinLetterOrDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Whether a cursor position of an address field lies inside an octet, after its first digit: the
// octet is being typed and not finished.
bool InsideOctet(int position) {
    return position < kAddressLength && (position % 6 == 1 || position % 6 == 2);
}

// The address rule on a field, keeping its cursor; the factory default when the rule fails. Octets
// the installer typed count as numbers ("1" is 001), so their digits move to the right first.
void ApplyAddressRule(TMaskEdit* field, bool typed = false) {
    const QString text = field->EditText();
    const QString normal = AddressRule(typed ? field->AlignedText() : text).value_or(FactoryDefault(field));
    if (normal == text)
        return;
    const int cursor = field->cursorPosition();
    field->SetEditText(normal);
    field->setCursorPosition(cursor);
}

} // namespace

// ---- The page ---------------------------------------------------------------------------------

TformLAN::TformLAN(QWidget* parent) : TformIncl(kNetworkSection, parent) {
    auto* outer = new QVBoxLayout(this);
    auto* page = AddGroupBox(outer, QStringLiteral("gbLAN"), QStringLiteral("Настройка связи"));
    outer->addStretch();
    auto* grid = new QGridLayout(page);

    // Fields are created in the order of their keys in the settings file; labels where they are needed.
    auto* boxPassword = AddGroupBox(TPlace(grid, 0, 0), QStringLiteral("gbPswd"), QStringLiteral("Пароль"));
    auto* passwordRow = new QHBoxLayout(boxPassword);
    lbPswd = AddLabel(passwordRow, QStringLiteral("lbPswd"), QStringLiteral("Пароль"));
    etPswd = AddEdit(passwordRow, QStringLiteral("etPswd"), kPasswordDefault, kPasswordLength);
    // What typing allows, also for pasted and dropped text.
    etPswd->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9A-Za-z]{0,%1}").arg(kPasswordLength)), etPswd));
    FitWidth(etPswd, QStringLiteral("WWWWWWWWWW"));
    etPswd->installEventFilter(this);
    passwordRow->addStretch();

    auto* boxServer =
        AddGroupBox(TPlace(grid, 0, 1), QStringLiteral("gbServer"), QStringLiteral("Параметры сервера"));
    auto* server = new QGridLayout(boxServer);
    lbRIP = AddLabel(TPlace(server, 0, 0), QStringLiteral("lbRIP"), QStringLiteral("IP адрес "));
    meRIP = AddMaskEdit(TPlace(server, 0, 1), QStringLiteral("meRIP"), kAddressDefault,
                        QLatin1String(kAddressMask));
    lbPort = AddLabel(TPlace(server, 1, 0), QStringLiteral("lbPort"), QStringLiteral("№ порта"));
    mePort =
        AddMaskEdit(TPlace(server, 1, 1), QStringLiteral("mePort"), kPortDefault, QLatin1String(kPortMask));
    mePort->SetNumberEntry(kPortDigits, kPortMaximum);
    FitWidth(mePort, kPortDefault);
    server->setColumnStretch(2, 1);

    auto* boxServices = AddGroupBox(TPlace(grid, 1, 0), QStringLiteral("gbServices"),
                                    QStringLiteral("Поддерживаемые сервисы"));
    auto* services = new QVBoxLayout(boxServices);
    cbICMP = AddCheckBox(services, QStringLiteral("cbICMP"), QString(), QStringLiteral("ICMP"));
    cbWEB = AddCheckBox(services, QStringLiteral("cbWEB"), QString(), QStringLiteral("WEB сервер"));
    cbLAN = AddCheckBox(services, QStringLiteral("cbLAN"), QString(),
                        QStringLiteral("Экономия трафика LAN (Internet)"));
    cbLAN->hide(); // read, written and stored all the same
    services->addStretch();

    auto* boxPanel =
        AddGroupBox(TPlace(grid, 1, 1), QStringLiteral("gbPanel"), QStringLiteral("Параметры панели"));
    auto* panel = new QGridLayout(boxPanel);
    lbMIP = AddLabel(TPlace(panel, 3, 0), QStringLiteral("lbMIP"), QStringLiteral("IP адрес"));
    meMIP = AddMaskEdit(TPlace(panel, 3, 1), QStringLiteral("meMIP"), kAddressDefault,
                        QLatin1String(kAddressMask));
    lbMASK = AddLabel(TPlace(panel, 4, 0), QStringLiteral("lbMASK"), QStringLiteral("Маска подсети"));
    meMASK =
        AddMaskEdit(TPlace(panel, 4, 1), QStringLiteral("meMASK"), kMaskDefault, QLatin1String(kAddressMask));
    lbGAT = AddLabel(TPlace(panel, 5, 0), QStringLiteral("lbGAT"), QStringLiteral("IP адрес шлюза"));
    meGAT = AddMaskEdit(TPlace(panel, 5, 1), QStringLiteral("meGAT"), kAddressDefault,
                        QLatin1String(kAddressMask));
    lbMac = AddLabel(TPlace(panel, 0, 0), QStringLiteral("lbMac"), QStringLiteral("MAC-адрес"));
    meMac = AddMaskEdit(TPlace(panel, 0, 1), QStringLiteral("meMac"), kMacDefault, QLatin1String(kMacMask));
    FitWidth(meMac, kMacDefault);
    meMac->installEventFilter(this);
    rb1 = AddRadioButton(TPlace(panel, 1, 0, 1, 3), QStringLiteral("rb1"), QStringLiteral("true"),
                         QStringLiteral("Получить IP адрес автоматически DHCP"));
    rb2 = AddRadioButton(TPlace(panel, 2, 0, 1, 3), QStringLiteral("rb2"), QStringLiteral("false"),
                         QStringLiteral("Использовать следующий IP адрес"));
    panel->setColumnStretch(2, 1);

    grid->setColumnStretch(2, 1);
    for (QGroupBox* box : {boxPassword, boxServer, boxServices, boxPanel})
        grid->setAlignment(box, Qt::AlignTop);

    for (TMaskEdit* field : {meRIP, meMIP, meMASK, meGAT}) {
        FitWidth(field, kAddressDefault);
        connect(field, &QLineEdit::textChanged, this, [this, field] { meRIPChange(field); });
        // An octet left unfinished gets the rule when the cursor leaves it or the field is left.
        field->installEventFilter(this);
        connect(field, &QLineEdit::cursorPositionChanged, this, [this, field](int from, int to) {
            if (!m_addressKey && field->isModified() && from / 6 != to / 6)
                ApplyAddressRule(field, true);
        });
        connect(field, &QLineEdit::editingFinished, this, [field] { ApplyAddressRule(field, true); });
    }
    connect(mePort, &QLineEdit::textChanged, this, &TformLAN::mePortChange);
    connect(meMac, &QLineEdit::textChanged, this, &TformLAN::meMacChange);
    connect(rb1, &QRadioButton::clicked, this, &TformLAN::DhcpRule);
    connect(rb2, &QRadioButton::clicked, this, &TformLAN::DhcpRule);

    ApplyHintDefaults(*this);
}

void TformLAN::ClearFields() {
    ApplyClearRule(*this);
    ApplyHintDefaults(*this);
}

void TformLAN::LoadFromIni(TIniFile& ini) {
    LoadControls(*this, ini);
    DhcpRule();
}

void TformLAN::StoreValues(TPanelSettings& values) {
    FinishTypedEntries();
    TformIncl::StoreValues(values);
}

void TformLAN::PrepareForWrite() {
    FinishTypedEntries();
    TformIncl::PrepareForWrite();
}

void TformLAN::FinishTypedEntries() {
    for (TMaskEdit* field : {meRIP, meMIP, meMASK, meGAT})
        ApplyAddressRule(field, field->isModified());
}

QHash<QString, QWidget*> TformLAN::WriteLabels() const {
    return {{QStringLiteral("etPswd"), lbPswd}, {QStringLiteral("meRIP"), lbRIP},
            {QStringLiteral("mePort"), lbPort}, {QStringLiteral("meMac"), lbMac},
            {QStringLiteral("meMIP"), lbMIP},   {QStringLiteral("meMASK"), lbMASK},
            {QStringLiteral("meGAT"), lbGAT}};
}

bool TformLAN::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        for (TMaskEdit* field : {meRIP, meMIP, meMASK, meGAT}) {
            if (watched == field)
                return AddressKeyPress(field, static_cast<QKeyEvent*>(event));
        }
    }
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (TMaskEdit* field : {meRIP, meMIP, meMASK, meGAT}) {
            if (watched == field)
                SelectClickedOctet(field);
        }
    }
    if (event->type() == QEvent::KeyPress && (watched == etPswd || watched == meMac)) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool drop = false;
        if (watched == etPswd)
            etPswdKeyPress(key, drop);
        else
            meMacKeyPress(key, drop);
        return drop;
    }
    return TformIncl::eventFilter(watched, event);
}

void TformLAN::SelectClickedOctet(TMaskEdit* field) {
    // A click that selected nothing selects the octet it landed in, so what is typed next takes that
    // octet and the ones after it, as typed from the start; a click at the end takes the last one.
    if (field->isReadOnly() || field->hasSelectedText())
        return;
    const int position = field->cursorPosition();
    const int octet = std::min(position % 6 <= 3 ? position / 6 : position / 6 + 1, 3);
    field->setSelection(6 * octet, 3);
}

bool TformLAN::AddressKeyPress(TMaskEdit* field, QKeyEvent* key) {
    if (field->isReadOnly())
        return false;
    const auto typed = TypedCharacter(key);
    const bool digit = typed && typed->isDigit() && typed->unicode() < 128;
    const bool dot = typed && (*typed == u'.' || *typed == u',');
    const bool erase = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
    if (!digit && !dot && !erase) {
        // Other characters are not taken; moving, selecting and short-cuts work as usual.
        return typed.has_value();
    }
    m_addressKey = true;
    const auto done = qScopeGuard([this] { m_addressKey = false; });
    if (erase) {
        // The edit's own Backspace and Delete, across separators too; the rule waits for the octet.
        static_cast<QObject*>(field)->event(key);
        return true;
    }
    QString text = field->EditText();
    if (field->hasSelectedText()) {
        // Typed over a selection: the selected digits go first.
        const int from = field->selectionStart();
        const int to = from + field->selectedText().size();
        for (int i = from; i < to && i < kAddressLength; ++i) {
            if (i % 6 < 3)
                text[i] = u' ';
        }
        field->SetEditText(text);
        field->setCursorPosition(from);
    }
    int position = field->cursorPosition();
    int octet = std::min(position / 6, 3);
    int inOctet = position - 6 * octet;
    if (dot) {
        // Finishes an octet being typed; right after a finished one (a full octet moved on) it is
        // the separator the installer types anyway, and the last octet has none after it.
        if (inOctet == 0 || inOctet >= 3 || octet >= 3)
            return true;
        field->setCursorPosition(6 * (octet + 1));
        ApplyAddressRule(field, true);
        return true;
    }
    if (inOctet >= 3) {
        if (octet >= 3)
            return true; // the address is full
        ++octet;
        inOctet = 0;
    }
    if (inOctet == 0) {
        // A new octet: what it showed goes, so "1" is 1 and not 100.
        text = field->EditText();
        for (int i = 0; i < 3; ++i)
            text[6 * octet + i] = u' ';
        field->SetEditText(text);
    }
    text = field->EditText();
    text[6 * octet + inOctet] = *typed;
    field->SetEditText(text);
    field->setModified(true);
    if (inOctet == 2) {
        // A full octet is finished: its rule, and the cursor to the next one.
        field->setCursorPosition(octet < 3 ? 6 * (octet + 1) : kAddressLength);
        ApplyAddressRule(field, true);
    } else {
        field->setCursorPosition(6 * octet + inOctet + 1);
    }
    return true;
}

void TformLAN::etPswdKeyPress(QKeyEvent* key, bool& drop) {
    const auto typed = TypedCharacter(key);
    drop = typed && !IsLatinLetterOrDigit(*typed);
}

void TformLAN::meMacKeyPress(QKeyEvent* key, bool& drop) {
    if (key->matches(QKeySequence::Paste)) {
        // A paste brings only its hexadecimal digits, in the positions from the cursor on.
        QString digits;
        for (QChar c : QGuiApplication::clipboard()->text()) {
            if (HexDigitValue(c) >= 0)
                digits += c.toUpper();
        }
        if (!digits.isEmpty())
            meMac->insert(digits);
        drop = true;
        return;
    }
    const auto typed = TypedCharacter(key);
    if (!typed)
        return;
    drop = true;
    if (HexDigitValue(*typed) >= 0)
        meMac->insert(typed->toUpper());
}

void TformLAN::meRIPChange(TMaskEdit* field) {
    if (m_addressKey)
        return;
    // An octet being typed gets the rule once it is finished, so "300" typed shows 255, not 200.
    if (field->isModified() && InsideOctet(field->cursorPosition()))
        return;
    ApplyAddressRule(field);
}

void TformLAN::mePortChange() {
    const QString text = mePort->EditText();
    const QString normal = PortRule(text).value_or(FactoryDefault(mePort));
    if (normal == text)
        return;
    const int cursor = mePort->cursorPosition();
    mePort->SetEditText(normal);
    mePort->setCursorPosition(cursor);
}

void TformLAN::meMacChange() {
    const QString text = meMac->EditText();
    const QString normal = MacRule(text).value_or(FactoryDefault(meMac));
    if (normal == text)
        return;
    const int cursor = meMac->cursorPosition();
    meMac->SetEditText(normal);
    meMac->setCursorPosition(cursor);
}

void TformLAN::DhcpRule() {
    const bool fixedAddress = !rb1->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{meMIP, meMASK, meGAT, lbMIP, lbMASK, lbGAT})
        control->setEnabled(fixedAddress);
    SetRadioSelected(rb2, fixedAddress);
}

// ---- Panel routines ---------------------------------------------------------------------------

QList<QWidget*> TformLAN::ReadFields() const {
    return {etPswd, meRIP, mePort, meMac, meMIP, meMASK, meGAT, cbICMP, rb1, rb2, cbWEB, cbLAN};
}
