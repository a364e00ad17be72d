/*
 * Builds the common-settings page: object number, master key, alarm-button mode, siren flag, a
 * read-only panel clock and a column of service buttons. The constructor makes the controls in the
 * order the settings file keeps their keys, then sets the tab order separately. The object number
 * is held to hexadecimal digits in three ways: a validator for pasted or dropped text, a key
 * filter for typing, and a textChanged handler for text the program sets. The service buttons
 * start page operations, except the reboot, which goes through the page actions; all of them stay
 * disabled until the header's ConnectionChanged enables them.
 */
#include "pages/f_common.h"

#include "settings/PanelSettings.h"

#include "protocol/DevOrvel.h"
#include "protocol/MasterKey.h"
#include "text/HexDigit.h"
#include "widgets/MaskEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// What every way into the object number may leave there, typed, pasted or dropped: hexadecimal
// digits only, upper case, at most four. Values the program sets are not filtered.
class THexDigitsValidator : public QValidator {
  public:
    using QValidator::QValidator;
    // Never rejects: it rewrites the text instead. Example: "1g2a" with the cursor at 3 keeps
    // "12A", and the cursor moves to 2 because only "1" and "2" stood before it.
    State validate(QString& input, int& pos) const override {
        QString kept;
        int keptBeforeCursor = 0;
        for (qsizetype i = 0; i < input.size(); ++i) {
            if (HexDigitValue(input[i]) < 0)
                continue;
            // Counting only the kept characters before the cursor leaves the cursor behind the
            // same character it followed.
            if (i < pos)
                ++keptBeforeCursor;
            kept += input[i].toUpper();
        }
        // Pasting "abcdef" keeps "ABCD"; the cursor is then clamped so it cannot point past the
        // shortened text.
        input = kept.left(4);
        pos = std::min(keptBeforeCursor, int(input.size()));
        return Acceptable;
    }
};

} // namespace

TformCommon::TformCommon(QWidget* parent) : TformIncl(kCommonSection, parent) {
    auto* outer = new QHBoxLayout(this);
    auto* fields = new QWidget(this);
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);

    // Controls are created in the order their keys take in the settings file.
    auto* boxTime = AddGroupBox(TPlace(grid, 1, 0), QStringLiteral("gbTime"), QStringLiteral("Дата и Время"));
    auto* timeLayout = new QHBoxLayout(boxTime);
    grid->setAlignment(boxTime, Qt::AlignTop); // as tall as its one line, not as its neighbour
    lbetTime = AddLabel(timeLayout, QStringLiteral("lbetTime"), QStringLiteral("Время на устройстве"));
    etTime = AddEdit(timeLayout, QStringLiteral("etTime"), QString());
    // Display only: read-only, and NoFocus also keeps it out of the tab chain.
    etTime->setReadOnly(true);
    etTime->setFocusPolicy(Qt::NoFocus);
    etTime->setMinimumWidth(140);

    auto* boxObject = AddGroupBox(TPlace(grid, 0, 0), QStringLiteral("gbObject"), QStringLiteral("Объект"));
    auto* objectLayout = new QHBoxLayout(boxObject);
    lbO = AddLabel(objectLayout, QStringLiteral("lbO"), QStringLiteral("Номер объекта"));
    etO = AddEdit(objectLayout, QStringLiteral("etO"), kObjectDefault, 4);
    etO->setMaximumWidth(70);
    etO->setText(kObjectDefault);
    // The field is the validator's parent, so Qt deletes the validator along with the field.
    etO->setValidator(new THexDigitsValidator(etO));
    etO->installEventFilter(this);
    // Covers text the program sets, which bypasses the validator; the setText here fires this
    // handler once more, and that time the text is already upper case, so the handler stops.
    connect(etO, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text != text.toUpper())
            etO->setText(text.toUpper());
    });
    objectLayout->addStretch();

    auto* boxKey = AddGroupBox(TPlace(grid, 0, 1), QStringLiteral("gbKey"), QStringLiteral("Мастер-ключ"));
    auto* keyLayout = new QHBoxLayout(boxKey);
    lbKey = AddLabel(keyLayout, QStringLiteral("lbKey"), QStringLiteral("Мастер-ключ"));
    meMasterKey = AddMaskEdit(keyLayout, QStringLiteral("meMasterKey"), QLatin1String(kFactoryMasterKey),
                              QLatin1String(kMasterKeyMask));
    meMasterKey->setMaxLength(kMasterKeyDigits);
    // Limits entry to kMasterKeyDigits digits, matching the maximum length set above.
    meMasterKey->SetNumberEntry(kMasterKeyDigits);
    meMasterKey->setMaximumWidth(70);
    connect(meMasterKey, &QLineEdit::textChanged, this, &TformCommon::meMasterKeyChange);
    // Set after the connection is made, so the number rule also runs on the default.
    meMasterKey->setText(FactoryDefault(meMasterKey));
    keyLayout->addStretch();

    auto* boxSiren =
        AddGroupBox(TPlace(grid, 2, 0, 1, 2), QStringLiteral("gbSiren"), QStringLiteral("Сирена"));
    auto* sirenLayout = new QHBoxLayout(boxSiren);
    cbSyr = AddCheckBox(sirenLayout, QStringLiteral("cbSyr"), QString());
    lbSyr = AddLabel(sirenLayout, QStringLiteral("lbSyr"),
                     QStringLiteral("Включение сирены при нажатии кнопки \"Экстренная помощь\""));
    sirenLayout->addStretch();

    auto* boxButtons =
        AddGroupBox(TPlace(grid, 1, 1), QStringLiteral("gbAlarmButtons"), QStringLiteral("Тревожные кнопки"));
    auto* buttonsLayout = new QVBoxLayout(boxButtons);
    auto* boxModes = AddGroupBox(buttonsLayout, QStringLiteral("gbModes"),
                                 QStringLiteral("Режимы работы тревожных кнопок"));
    auto* modes = new QGridLayout(boxModes);
    // Made in settings-file order, Off, On4 and then On, but placed in rows 2, 1 and 0, so the
    // screen reads On, On4, Off.
    rbAlarmBtnOff =
        AddRadioButton(TPlace(modes, 2, 0), QStringLiteral("rbAlarmBtnOff"), QStringLiteral("false"));
    rbAlarmBtnOn4 =
        AddRadioButton(TPlace(modes, 1, 0), QStringLiteral("rbAlarmBtnOn4"), QStringLiteral("true"));
    rbAlarmBtnOn =
        AddRadioButton(TPlace(modes, 0, 0), QStringLiteral("rbAlarmBtnOn"), QStringLiteral("true"));
    lbAlarmBtnOn = AddLabel(TPlace(modes, 0, 1), QStringLiteral("lbAlarmBtnOn"),
                            QStringLiteral("Мгновенно срабатывают"));
    lbAlarmBtnOn4 = AddLabel(TPlace(modes, 1, 1), QStringLiteral("lbAlarmBtnOn4"),
                             QStringLiteral("Непрерывно держать 4 секунды "));
    lbAlarmBtnOff =
        AddLabel(TPlace(modes, 2, 1), QStringLiteral("lbAlarmBtnOff"), QStringLiteral("Выключены"));
    modes->setColumnStretch(1, 1);
    // A click on a mode's text selects its button.
    for (QLabel* label : {lbAlarmBtnOn, lbAlarmBtnOn4, lbAlarmBtnOff})
        label->installEventFilter(this);
    // The three buttons share one group box, so Qt's auto-exclusivity unchecks the others whenever
    // one is checked.
    rbAlarmBtnOn->setChecked(true);

    auto* service = new QVBoxLayout;
    btnStop = AddButton(service, QStringLiteral("btnStop"), QStringLiteral("Остановить панель"));
    btnStart = AddButton(service, QStringLiteral("btnStart"), QStringLiteral("Запустить панель"));
    btnReboot = AddButton(service, QStringLiteral("btnReboot"), QStringLiteral("Перезагрузить панель"));
    btLamptest = AddButton(service, QStringLiteral("btLamptest"), QStringLiteral("Тест светодиодов панели"));
    btnWriteText =
        AddButton(service, QStringLiteral("btnWriteText"), QStringLiteral("Записать текстовые сообщения"));
    // The style's buttons hug their text; these get the room a button's text usually has.
    for (QPushButton* button : {btnStop, btnStart, btnReboot, btLamptest, btnWriteText})
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 16);
    // clang-format off
    auto* note = new QLabel(QStringLiteral("* Запись текстовых сообщений необходима для корректного отображения информации об охранно-пожарной панели \"Орвел 11\" на WEB-странице."), this);
    // clang-format on
    note->setWordWrap(true);
    service->addWidget(note);
    service->addStretch();
    grid->setRowStretch(3, 1); // the boxes keep their height, the rest stays below them
    // The fields get three parts of the width and the service column one.
    outer->addWidget(fields, 3);
    outer->addLayout(service, 1);
    // Tab follows the reading order, not the order the settings file needs the controls made in.
    const QList<QWidget*> reading = {etO,     meMasterKey, rbAlarmBtnOn, rbAlarmBtnOn4, rbAlarmBtnOff, cbSyr,
                                     btnStop, btnStart,    btnReboot,    btLamptest,    btnWriteText};
    // Each pair links a control to the next one in reading order, which is why the loop starts at
    // 1.
    for (qsizetype i = 1; i < reading.size(); ++i)
        setTabOrder(reading[i - 1], reading[i]);

    connect(btnStop, &QPushButton::clicked, this, [this] { RequestOperation(OpStopPanel); });
    connect(btnStart, &QPushButton::clicked, this, [this] { RequestOperation(OpStartPanel); });
    connect(btLamptest, &QPushButton::clicked, this, [this] { RequestOperation(OpLampTest); });
    connect(btnWriteText, &QPushButton::clicked, this, [this] { RequestOperation(OpWriteTexts); });
    // The reboot callback may be unset, and then a click does nothing.
    connect(btnReboot, &QPushButton::clicked, this, [this] {
        if (Actions().rebootAndReconnect)
            Actions().rebootAndReconnect();
    });
    // Disabled from the start: there is no connection yet.
    SetServiceButtonsEnabled(false);
}

void TformCommon::SetServiceButtonsEnabled(bool enabled) {
    for (QPushButton* button : {btnStop, btnStart, btnReboot, btLamptest, btnWriteText})
        button->setEnabled(enabled);
}

QList<QWidget*> TformCommon::OperationLockedControls() const {
    // Not the reboot: it cancels what runs and takes effect when that has ended.
    return {btnStop, btnStart, btLamptest, btnWriteText};
}

// Keys are object names; WriteLabels returns this same map.
QHash<QString, QWidget*> TformCommon::StatusLabels() const {
    return {{QStringLiteral("etO"), lbO},
            {QStringLiteral("etTime"), lbetTime},
            {QStringLiteral("meMasterKey"), lbKey},
            {QStringLiteral("rbAlarmBtnOn"), lbAlarmBtnOn},
            {QStringLiteral("rbAlarmBtnOn4"), lbAlarmBtnOn4},
            {QStringLiteral("rbAlarmBtnOff"), lbAlarmBtnOff},
            {QStringLiteral("cbSyr"), lbSyr}};
}

bool TformCommon::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the key, so the line edit never sees a key that etOKeyPress drops.
    if (watched == etO && event->type() == QEvent::KeyPress) {
        bool drop = false;
        etOKeyPress(static_cast<QKeyEvent*>(event), drop);
        return drop;
    }
    // Mouse presses are passed on to the base filter after the radio button is clicked.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == lbAlarmBtnOn)
            rbAlarmBtnOn->click();
        else if (watched == lbAlarmBtnOn4)
            rbAlarmBtnOn4->click();
        else if (watched == lbAlarmBtnOff)
            rbAlarmBtnOff->click();
    }
    return TformIncl::eventFilter(watched, event);
}

// Judges only single printable characters typed without Ctrl, Alt or Meta. A non-hex character is
// dropped. A lower-case hex digit, such as 'a', is inserted as "A" and the original key is
// dropped. Digits and upper-case letters pass through unchanged.
void TformCommon::etOKeyPress(QKeyEvent* key, bool& drop) {
    const QString text = key->text();
    const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (shortcut || text.size() != 1 || !text[0].isPrint())
        return; // editing keys (Backspace, arrows) and short-cuts (Ctrl+V) pass
    if (HexDigitValue(text[0]) < 0) {
        drop = true;
        return;
    }
    if (text[0].isLower()) {
        etO->insert(text.toUpper());
        drop = true;
    }
}

// Applied to every text change, including the default set in the constructor.
void TformCommon::meMasterKeyChange() {
    meMasterKey->ApplyNumberRule(kMasterKeyDigits);
}

// ---- Panel routines ---------------------------------------------------------------------------

QList<QWidget*> TformCommon::ReadFields() const {
    // Only these three are listed; the master key and the alarm-button mode are not.
    return {etO, etTime, cbSyr};
}
