#include "pages/f_ATests.h"

#include "protocol/DevOrvel.h"
#include "text/IniFile.h"
#include "ui_queue/OutArray.h"
#include "ui_queue/StatusColour.h"
#include "widgets/FieldAccess.h"
#include "widgets/MaskEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QStringList Numbers(int count) {
    QStringList items;
    for (int n = 0; n < count; ++n)
        items << QString::number(n);
    return items;
}

QString TwoDigits(int value) {
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

} // namespace

namespace {} // namespace

// ---- The page ---------------------------------------------------------------------------------

TformATests::TformATests(QWidget* parent) : TPageForm(QStringLiteral("formATests"), parent) {
    auto* outer = new QVBoxLayout(this);
    auto* page = AddGroupBox(outer, QStringLiteral("gbSystemEvents"), QStringLiteral("Системные события"));
    auto* boxes = new QGridLayout(page);
    outer->addStretch();

    // Controls are created in the order their keys take in the settings file.
    auto* autotests =
        AddGroupBox(TPlace(boxes, 0, 0), QStringLiteral("gbAutotests"), QStringLiteral("Автотесты"));
    auto* table = new QGridLayout(autotests);
    Label1 = AddLabel(TPlace(table, 0, 0, 1, 2), QStringLiteral("Label1"), QStringLiteral("Автотесты"));
    ComboBox1 = AddComboBox(
        TPlace(table, 0, 2, 1, 3), QStringLiteral("ComboBox1"), QStringLiteral("0"),
        {QStringLiteral("Нет"), QStringLiteral("Один"), QStringLiteral("Два"), QStringLiteral("Три")});
    Label3 = AddLabel(TPlace(table, 1, 0, 1, 5), QStringLiteral("Label3"),
                      QStringLiteral("№          Время автотеста"));
    std::array<QLabel*, kAutotestCount> numbers{};
    for (int k = 0; k < kAutotestCount; ++k) {
        numbers[size_t(k)] =
            AddLabel(TPlace(table, k + 2, 0), QStringLiteral("lbN%1").arg(k + 1), QString::number(k + 1));
    }
    for (int k = 0; k < kAutotestCount; ++k) {
        cbH[size_t(k)] = AddComboBox(TPlace(table, k + 2, 1), QStringLiteral("cbH%1").arg(k + 1),
                                     QStringLiteral("0"), Numbers(24));
        lbH[size_t(k)] =
            AddLabel(TPlace(table, k + 2, 2), QStringLiteral("lbH%1").arg(k + 1), QStringLiteral("часов"));
    }
    for (int k = 0; k < kAutotestCount; ++k) {
        cbM[size_t(k)] = AddComboBox(TPlace(table, k + 2, 3), QStringLiteral("cbM%1").arg(k + 1),
                                     QStringLiteral("0"), Numbers(60));
        lbM[size_t(k)] =
            AddLabel(TPlace(table, k + 2, 4), QStringLiteral("lbM%1").arg(k + 1), QStringLiteral("минут"));
    }
    table->setColumnStretch(5, 1);
    table->setRowStretch(kAutotestCount + 2, 1);
    for (int k = 0; k < kAutotestCount; ++k)
        m_autotestRows[size_t(k)] = {numbers[size_t(k)], cbH[size_t(k)], lbH[size_t(k)], cbM[size_t(k)],
                                     lbM[size_t(k)]};

    auto* extra = AddGroupBox(TPlace(boxes, 0, 1), QStringLiteral("gbExtraAutotest"),
                              QStringLiteral("Дополнительный автотест"));
    auto* extraLayout = new QHBoxLayout(extra);
    laa = AddLabel(extraLayout, QStringLiteral("laa"), QStringLiteral("Период автотеста"));
    caa = AddEdit(extraLayout, QStringLiteral("caa"), QStringLiteral("0"));
    caa->setFixedWidth(48);
    // Typing takes digits only; a text set by the program still meets the page rule.
    caa->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), caa));
    AddLabel(extraLayout, QStringLiteral("laaUnit"), QStringLiteral("часов"));
    extraLayout->addStretch();
    extraLayout->setAlignment(Qt::AlignTop);

    auto* events = AddGroupBox(TPlace(boxes, 1, 0, 1, 2), QStringLiteral("gbEvents"),
                               QStringLiteral("Генерация событий"));
    auto* eventsLayout = new QGridLayout(events);
    cbRstEvent = AddCheckBox(TPlace(eventsLayout, 0, 0), QStringLiteral("cbRstEvent"), QString());
    // clang-format off
    lRstEv = AddLabel(TPlace(eventsLayout, 0, 1), QStringLiteral("lRstEv"), QStringLiteral("Если данный параметр установлен, то генерировать событие \"Перезагрузка\""));
    // clang-format on
    cbVosst = AddCheckBox(TPlace(eventsLayout, 1, 0), QStringLiteral("cbVosst"), QString());
    // clang-format off
    lbEvents = AddLabel(TPlace(eventsLayout, 1, 1), QStringLiteral("lbEvents"), QStringLiteral("Если данный параметр установлен, то генерировать события \"Восстановление 220 V\" и \"Исчезновение 220 V\""));
    // clang-format on
    eventsLayout->setColumnStretch(1, 1);
    // A click on a box's text ticks the box.
    for (QLabel* label : {lRstEv, lbEvents})
        label->installEventFilter(this);

    auto* delays =
        AddGroupBox(TPlace(boxes, 2, 0, 1, 2), QStringLiteral("gbDelays"), QStringLiteral("Задержки"));
    auto* delaysLayout = new QHBoxLayout(delays);
    ewi = AddMaskEdit(delaysLayout, QStringLiteral("ewi"), QStringLiteral("015"), QStringLiteral("!999;1;_"));
    ewi->SetNumberEntry(3);
    ewi->setFixedWidth(48);
    AddLabel(delaysLayout, QStringLiteral("lwiUnit"), QStringLiteral("мин."));
    // clang-format off
    lwi = AddLabel(delaysLayout, QStringLiteral("lwi"), QStringLiteral("Если основное питание отсутствует более указанного времени, то формировать событие \"Исчезновение 220 V\"   \nЕсли основное питание восстановилось и сохранялось в течение указанного времени, то формировать событие \"Восстановление 220 V\""));
    // clang-format on
    lwi->setWordWrap(true); // wraps in a narrow window instead of squeezing the page tree
    lwi->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    delaysLayout->addStretch();
    boxes->setColumnStretch(1, 1);

    // Tab walks each autotest's hour and then its minute, not down the columns they were made in.
    QList<QWidget*> tabOrder{ComboBox1};
    for (int k = 0; k < kAutotestCount; ++k)
        tabOrder << cbH[size_t(k)] << cbM[size_t(k)];
    tabOrder << caa << cbRstEvent << cbVosst << ewi;
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    caa->setText(caa->toolTip());
    ewi->setText(ewi->toolTip());

    connect(caa, &QLineEdit::textChanged, this, &TformATests::caaChange);
    connect(ewi, &QLineEdit::textChanged, this, [this] {
        if (!ewi->Entering())
            ewiChange();
    });
    connect(ewi, &QLineEdit::editingFinished, this, &TformATests::ewiChange);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TformATests::EnableAutotestRows);
    EnableAutotestRows();
}

QList<QWidget*> TformATests::StoredFields() const {
    QList<QWidget*> fields{ComboBox1};
    for (QComboBox* box : cbH)
        fields.append(box);
    for (QComboBox* box : cbM)
        fields.append(box);
    fields << caa << cbRstEvent << cbVosst << ewi;
    return fields;
}

void TformATests::caaChange() {
    const QString clamped = ClampAutotestPeriod(caa->text());
    if (caa->text() == clamped)
        return;
    caa->setText(clamped);
    // An emptied field shows "0" selected, so the next digit typed takes its place.
    if (clamped == QLatin1String("0"))
        caa->selectAll();
}

void TformATests::ewiChange() {
    const QString clamped = ClampMainsDelay(ewi->AlignedText());
    if (ewi->text() != clamped) {
        ewi->setText(clamped); // its change runs this rule again, which then finds nothing to do
        return;
    }
    ewi->setModified(false);
}

void TformATests::FinishTypedEntries() {
    if (ewi->isModified())
        ewiChange();
}

void TformATests::EnableAutotestRows() {
    for (int k = 0; k < kAutotestCount; ++k) {
        const bool inUse = k + 1 <= ComboBox1->currentIndex();
        for (QWidget* control : m_autotestRows[size_t(k)])
            control->setEnabled(inUse);
    }
}

bool TformATests::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == lRstEv && cbRstEvent->isEnabled())
            cbRstEvent->click();
        else if (watched == lbEvents && cbVosst->isEnabled())
            cbVosst->click();
    }
    return TPageForm::eventFilter(watched, event);
}

void TformATests::PrepareForRead() {
    ApplyClearRule(*this);
    SetFieldText(ewi, ewi->toolTip());
}

void TformATests::PrepareForWrite() {
    FinishTypedEntries();
    ApplyMarkReset(*this);
}

void TformATests::SaveSettings(TIniFile& ini) {
    const QString section = PageName();
    for (QWidget* field : StoredFields()) {
        const QString key = field->objectName();
        switch (FieldKindOf(field)) {
        case TFieldKind::MaskEdit:
        case TFieldKind::Edit:
            ini.WriteString(section, key, FieldText(field));
            break;
        case TFieldKind::CheckBox:
            ini.WriteBool(section, key, static_cast<QCheckBox*>(field)->isChecked());
            break;
        case TFieldKind::ComboBox:
            ini.WriteInteger(section, key, static_cast<QComboBox*>(field)->currentIndex());
            break;
        default:
            break;
        }
    }
}

void TformATests::LoadSettings(TIniFile& ini) {
    const QString section = PageName();
    for (QWidget* field : StoredFields()) {
        const QString key = field->objectName();
        const bool present = ini.ValueExists(section, key);
        switch (FieldKindOf(field)) {
        case TFieldKind::MaskEdit:
            SetFieldText(field, present ? ini.ReadString(section, key) : field->toolTip());
            break;
        case TFieldKind::Edit:
            SetFieldText(field, present ? ini.ReadString(section, key) : QString());
            break;
        case TFieldKind::CheckBox: {
            auto* box = static_cast<QCheckBox*>(field);
            box->setChecked(ini.ReadBool(section, key, box->isChecked()));
            break;
        }
        case TFieldKind::ComboBox: {
            // An index outside the list counts as absent: every list here always shows an item, so
            // the panel is never sent a count or a time of none.
            auto* combo = static_cast<QComboBox*>(field);
            const int index = ini.ReadInteger(section, key, 0);
            combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0);
            break;
        }
        default:
            break;
        }
    }
}

void TformATests::RegisterRoutines(TDevOrvel& device, TPageRoutines& routines) {
    routines.read.push_back(ReadStep(device, *this, [&device, this] { ReadSystemEvents(device, *this); }));
    routines.write.push_back({[&device, this] { WriteSystemEvents(device, *this); }});
}

// ---- Panel routines ---------------------------------------------------------------------------

QList<QWidget*> TformATests::ReadFields() const {
    QList<QWidget*> fields{ComboBox1};
    for (int k = 0; k < kAutotestCount; ++k)
        fields << cbH[size_t(k)] << cbM[size_t(k)];
    fields << caa << cbRstEvent << cbVosst << ewi;
    return fields;
}

void ReadSystemEvents(TDevOrvel& device, TformATests& page) {
    TOutArray& queue = device.Queue();
    // Whatever the panel does not answer for gets its value from before the read back.
    TUnreadFields unread(queue, page, page.ReadFields());
    if (device.Aborted.load())
        return;
    const auto malformed = [&](QLabel* label) {
        queue.PostColor(label, kStatusRed);
        device.Log(QStringLiteral("Ошибка при чтении системных событий!"));
    };
    try {
        QString reply;
        for (int k = 0; k < kAutotestCount; ++k) {
            queue.PostControl(page.cbH[size_t(k)], QStringLiteral("0"));
            queue.PostControl(page.cbM[size_t(k)], QStringLiteral("0"));
        }
        if (device.Aborted.load())
            return;

        device.QueryField(QStringLiteral("+AN"), page.Label1, reply);
        int inUse = 0;
        if (!reply.isEmpty()) {
            const std::optional<int> count = DecodeAutotestCount(reply);
            if (!count) {
                malformed(page.Label1);
                return;
            }
            inUse = *count;
            queue.PostControl(page.ComboBox1, QString::number(inUse));
            unread.Read(page.ComboBox1);
        } else {
            device.Synchronize([&] { inUse = page.ComboBox1->currentIndex(); });
        }

        const auto readTimes = [&](const QString& command,
                                   const std::array<QComboBox*, kAutotestCount>& boxes, int limit) {
            device.QueryField(command, page.Label3, reply);
            if (reply.isEmpty())
                return true;
            const std::optional<TAutotestTimes> times = DecodeAutotestTimes(reply, inUse, limit);
            if (!times) {
                malformed(page.Label3);
                return false;
            }
            for (int k = 0; k < kAutotestCount; ++k) {
                queue.PostControl(boxes[size_t(k)], QString::number((*times)[size_t(k)]));
                unread.Read(boxes[size_t(k)]);
            }
            return true;
        };
        if (device.Aborted.load() || !readTimes(QStringLiteral("+AH"), page.cbH, 24))
            return;
        if (device.Aborted.load() || !readTimes(QStringLiteral("+AM"), page.cbM, 60))
            return;
        if (device.Aborted.load())
            return;

        if (device.ReadNumberField(page.caa, QStringLiteral("+AA"), page.laa))
            unread.Read(page.caa);
        if (device.Aborted.load())
            return;

        device.QueryField(QStringLiteral("+r"), page.lRstEv, reply);
        if (!reply.isEmpty()) {
            queue.PostChecked(page.cbRstEvent, reply == QLatin1String("1"));
            unread.Read(page.cbRstEvent);
        }
        if (device.Aborted.load())
            return;

        device.QueryField(QStringLiteral("+PO"), page.lbEvents, reply);
        if (!reply.isEmpty()) {
            queue.PostChecked(page.cbVosst, MainsEventsReported(reply));
            unread.Read(page.cbVosst);
        }
        if (device.Aborted.load())
            return;

        if (device.ReadNumberField(page.ewi, QStringLiteral("+WI"), page.lwi))
            unread.Read(page.ewi);
    } catch (const std::exception&) {
        device.Log(QStringLiteral("Ошибка при чтении системных событий!"));
    }
}

void WriteSystemEvents(TDevOrvel& device, TformATests& page) {
    if (device.Aborted.load())
        return;
    TOutArray& queue = device.Queue();
    try {
        int inUse = 0;
        TAutotestTimes hours{};
        TAutotestTimes minutes{};
        bool restart = false;
        bool mains = false;
        device.Synchronize([&] {
            inUse = std::max(page.ComboBox1->currentIndex(), 0);
            for (int k = 0; k < kAutotestCount; ++k) {
                hours[size_t(k)] = std::max(page.cbH[size_t(k)]->currentIndex(), 0);
                minutes[size_t(k)] = std::max(page.cbM[size_t(k)]->currentIndex(), 0);
            }
            restart = page.cbRstEvent->isChecked();
            mains = page.cbVosst->isChecked();
        });

        QString reply;
        device.QueryField(QStringLiteral("+AN=") + QString::number(inUse), page.Label1, reply);
        // Every autotest is sent; one not in use as 0:00, and the page shows it so.
        for (int k = 0; k < kAutotestCount; ++k) {
            if (device.Aborted.load())
                return;
            if (k + 1 > inUse) {
                hours[size_t(k)] = 0;
                minutes[size_t(k)] = 0;
                queue.PostControl(page.cbH[size_t(k)], QStringLiteral("0"));
                queue.PostControl(page.cbM[size_t(k)], QStringLiteral("0"));
            }
            const QString number = QString::number(k);
            device.QueryField(QStringLiteral("+AH") + number + QLatin1Char('=') + TwoDigits(hours[size_t(k)]),
                              page.lbH[size_t(k)], reply);
            if (device.Aborted.load())
                return;
            device.QueryField(QStringLiteral("+AM") + number + QLatin1Char('=') +
                                  TwoDigits(minutes[size_t(k)]),
                              page.lbM[size_t(k)], reply);
        }
        if (device.Aborted.load())
            return;

        device.WriteNumberField(page.caa, QStringLiteral("+AA="), 2, page.laa);
        if (device.Aborted.load())
            return;
        device.QueryField(restart ? QStringLiteral("+r=1") : QStringLiteral("+r=0"), page.lRstEv, reply);
        if (device.Aborted.load())
            return;
        device.QueryField(QStringLiteral("+PO=") + (mains ? QStringLiteral("110") : QStringLiteral("000")),
                          page.lbEvents, reply);
        if (device.Aborted.load())
            return;
        device.WriteNumberField(page.ewi, QStringLiteral("+WI="), 2, page.lwi);
    } catch (const std::exception&) {
        device.Log(QStringLiteral("Ошибка при записи системных событий!"));
    }
}
