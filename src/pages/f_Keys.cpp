#include "pages/f_Keys.h"

#include "protocol/DevOrvel.h"
#include "text/HexDigit.h"
#include "ui_queue/OutArray.h"
#include "widgets/FieldAccess.h"
#include "widgets/MaskEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

constexpr int kCodeDigits = 4;
// Four optional digit positions, as the master key fields.
const QString kCodeMask = QStringLiteral("!9999;1;_");
const QString kNoCode = QStringLiteral("0000");
const QString kProgrammingCodeDefault = QStringLiteral("9062");
// What the code fields show before a settings file or the panel has given them a value.
const QString kCodeShownAtStart = QStringLiteral("6183");

QString HexDigit(int value) {
    return QString::number(value, 16).toUpper();
}

} // namespace

// ---- The page ---------------------------------------------------------------------------------

TformKeys::TformKeys(QWidget* parent) : TformIncl(QStringLiteral("formKeys"), parent) {
    auto* outer = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Коды"), this);
    outer->addWidget(box, 0, Qt::AlignLeft);
    auto* boxLayout = new QVBoxLayout(box);
    auto* grid = new QGridLayout;
    boxLayout->addLayout(grid);
    auto* programming = new QHBoxLayout;
    boxLayout->addLayout(programming);

    auto header = [&](const QString& text, int row, int column, int rowSpan = 1, int columnSpan = 1) {
        auto* label = new QLabel(text, box);
        label->setAlignment(Qt::AlignCenter);
        grid->addWidget(label, row, column, rowSpan, columnSpan);
    };
    header(QStringLiteral("Код"), 0, 1, 2);
    header(QStringLiteral("Номера разделов"), 0, 2, 1, kAccessCodePartitions);
    header(QStringLiteral("Принуждение"), 0, 2 + kAccessCodePartitions, 2);
    for (int m = 0; m < kAccessCodePartitions; ++m) {
        header(QString::number(m + 1), 1, 2 + m);
        grid->setColumnMinimumWidth(2 + m, 26);
    }
    auto rowOf = [](int n) { return 2 + n; };
    for (int n = 0; n < kAccessCodeRows; ++n)
        header(QString::number(n + 1), rowOf(n), 0);
    programming->addWidget(new QLabel(QStringLiteral("Код для программирования"), box));

    // Controls are created in the order their keys take in the settings file.
    meMCode = AddMaskEdit(programming, QStringLiteral("meMCode"), kProgrammingCodeDefault, kCodeMask);
    programming->addStretch();
    auto codeField = [](TMaskEdit* field) {
        field->setMaxLength(kCodeDigits);
        field->SetNumberEntry(kCodeDigits);
        field->setMaximumWidth(70);
    };
    codeField(meMCode);
    connect(meMCode, &QLineEdit::textChanged, this, &TformKeys::meMCodeChange);
    meMCode->setText(kProgrammingCodeDefault);

    for (int n = 0; n < kAccessCodeRows; ++n) {
        TMaskEdit* field =
            AddMaskEdit(TPlace(grid, rowOf(n), 1), QStringLiteral("etCode%1").arg(n + 1), kNoCode, kCodeMask);
        codeField(field);
        connect(field, &QLineEdit::textChanged, this, [this, field] { etCode1Change(field); });
        field->setText(kCodeShownAtStart);
        etCode[size_t(n)] = field;
    }
    // Ticked and cleared with the mouse only; Tab goes from code to code.
    auto tick = [&](const QString& name, int row, int column) {
        QCheckBox* check = AddCheckBox(TPlace(grid, row, column), name, QStringLiteral("false"));
        check->setFocusPolicy(Qt::ClickFocus);
        grid->setAlignment(check, Qt::AlignCenter);
        return check;
    };
    for (int n = 0; n < kAccessCodeRows; ++n) {
        for (int m = 0; m < kAccessCodePartitions; ++m)
            cbRazd[size_t(n)][size_t(m)] =
                tick(QStringLiteral("cbRazd%1%2").arg(n + 1).arg(m + 1), rowOf(n), 2 + m);
    }
    for (int n = 0; n < kAccessCodeRows; ++n)
        cbForce[size_t(n)] =
            tick(QStringLiteral("cbForce%1").arg(n + 1), rowOf(n), 2 + kAccessCodePartitions);

    // White cells behind the ticks of each row: one under the partitions, one under the duress box.
    for (int k = 0; k < 2 * kAccessCodeRows; ++k) {
        const bool duress = k >= kAccessCodeRows;
        const int n = k % kAccessCodeRows;
        QLineEdit* cell = AddEdit(TPlace(grid, rowOf(n), duress ? 2 + kAccessCodePartitions : 2, 1,
                                         duress ? 1 : kAccessCodePartitions),
                                  QStringLiteral("Edit%1").arg(11 + k), QString());
        cell->setReadOnly(true);
        cell->setEnabled(false);
        cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        QPalette white = cell->palette();
        white.setColor(QPalette::Disabled, QPalette::Base, white.color(QPalette::Active, QPalette::Base));
        cell->setPalette(white);
        cell->lower(); // the ticks stay on top
    }

    for (int n = 0; n + 1 < kAccessCodeRows; ++n)
        setTabOrder(etCode[size_t(n)], etCode[size_t(n) + 1]);
    setTabOrder(etCode.back(), meMCode);

    for (const QString& note :
         {QStringLiteral("* код для программирования используется для изменения настроек с клавиатуры."),
          QStringLiteral("* коды используются для постановки/снятия с охраны."),
          QStringLiteral("* 24-часовой раздел не имеет кода постановки/снятия.")}) {
        auto* label = new QLabel(note, this);
        label->setWordWrap(true);
        outer->addWidget(label);
    }
    outer->addStretch();
}

void TformKeys::PrepareForReadAll() {
    ApplyClearRule(*this);
}

void TformKeys::SetDefaults() {
    TformIncl::SetDefaults();
    etCode[0]->setText(QStringLiteral("6183"));
    cbRazd[0][0]->setChecked(true);
    cbRazd[0][1]->setChecked(true);
    etCode[1]->setText(QStringLiteral("7394"));
    cbRazd[1][0]->setChecked(true);
    cbRazd[1][1]->setChecked(true);
    cbForce[1]->setChecked(true);
}

void TformKeys::RegisterRoutines(TDevOrvel& device, TPageRoutines& routines) {
    routines.read.push_back(ReadStep(device, *this, [&device, this] { ReadAccessCodes(device, *this); }));
    routines.write.push_back({[&device, this] { WriteAccessCodes(device, *this); }});
}

void TformKeys::meMCodeChange() {
    meMCode->ApplyNumberRule(kCodeDigits);
}

void TformKeys::etCode1Change(TMaskEdit* sender) {
    sender->ApplyNumberRule(kCodeDigits);
}

// ---- Panel routines ---------------------------------------------------------------------------

namespace {

void ShowRows(TOutArray& queue, const TformKeys& page, const TAccessCodes& rows,
              int count = kAccessCodeRows) {
    for (std::size_t n = 0; n < std::size_t(count); ++n) {
        queue.PostControl(page.etCode[n], rows[n].code);
        for (std::size_t m = 0; m < page.cbRazd[n].size(); ++m)
            queue.PostChecked(page.cbRazd[n][m], ((rows[n].partitions >> m) & 1) != 0);
        queue.PostChecked(page.cbForce[n], rows[n].duress);
    }
}

// The page's codes as the write takes them, read on the main thread.
struct TShownCodes {
    TAccessCodes rows;
    QString programmingCode;
    QList<QCheckBox*> disabledTicked; // count as not ticked and are cleared
};

TShownCodes ShownCodes(const TformKeys& page) {
    TShownCodes shown;
    for (std::size_t n = 0; n < shown.rows.size(); ++n) {
        quint8 partitions = 0;
        for (std::size_t m = 0; m < page.cbRazd[n].size(); ++m) {
            QCheckBox* check = page.cbRazd[n][m];
            if (!check->isChecked())
                continue;
            if (check->isEnabledTo(&page))
                partitions |= quint8(1u << m);
            else
                shown.disabledTicked.append(check);
        }
        shown.rows[n] = AccessCodeRow(FieldText(page.etCode[n]), partitions, page.cbForce[n]->isChecked());
    }
    shown.programmingCode = FieldText(page.meMCode);
    return shown;
}

// The panel's refusal of a programming code that is also a user code: a result of the write that
// whoever runs it shows; a box opened here would hold a worker nobody answers.
void RefuseClash(TDevOrvel& device) {
    // clang-format off
    const QString text = QStringLiteral("Код для программирования совпадает с кодом постановки/снятия.\n\rИзмените код постановки/снятия или код для программирования\n\rи перезапишите \"Коды\".");
    // clang-format on
    device.Refuse(
        QStringLiteral("Внимание! \"Коды\" не записаны."), text,
        QStringLiteral("Коды не записаны: код для программирования совпадает с кодом постановки/снятия."));
}

} // namespace

QList<QWidget*> TformKeys::ReadFields() const {
    QList<QWidget*> fields{meMCode};
    for (std::size_t n = 0; n < etCode.size(); ++n)
        fields << RowFields(n);
    return fields;
}

QList<QWidget*> TformKeys::RowFields(std::size_t n) const {
    QList<QWidget*> fields{etCode[n]};
    for (QCheckBox* check : cbRazd[n])
        fields << check;
    fields << cbForce[n];
    return fields;
}

void ReadAccessCodes(TDevOrvel& device, TformKeys& page) {
    TOutArray& queue = device.Queue();
    // A row the read does not reach keeps what the page showed: shown empty, a write would remove the
    // panel's code.
    TUnreadFields unread(queue, page, page.ReadFields());
    if (device.Aborted.load())
        return;
    try {
        QString reply;
        if (!device.Request(QStringLiteral("+k"), reply))
            return;
        bool ok = false;
        int count = reply.trimmed().toInt(&ok, 16);
        if (!ok || count < 0) {
            device.Log(QStringLiteral("Ошибка при чтении кодов!"));
            return;
        }
        if (count > kAccessCodeRows) {
            device.Log(QStringLiteral("Панель сообщила о %1 кодах, прочитаны первые %2")
                           .arg(count)
                           .arg(kAccessCodeRows));
            count = kAccessCodeRows;
        }

        // A cancel from here on is no failure: what has been read is shown, the rest as it was.
        std::optional<QString> programmingCode;
        TAccessCodes rows{};
        int read = 0;
        if (!device.Aborted.load()) {
            if (!device.Request(QStringLiteral("+fmr"), reply))
                return;
            programmingCode = reply.left(kCodeDigits);
        }
        for (int i = 0; i < count && !device.Aborted.load(); ++i) {
            if (!device.Request(QStringLiteral("+k") + HexDigit(i), reply))
                return;
            const std::optional<TAccessCode> row = DecodeAccessCodeEntry(reply);
            if (!row) {
                device.Log(QStringLiteral("Ошибка при чтении кодов!"));
                return;
            }
            rows[size_t(i)] = *row;
            read = i + 1;
        }

        if (programmingCode) {
            queue.PostControl(page.meMCode, *programmingCode);
            unread.Read(page.meMCode);
        }
        // Rows past the panel's count are empty in the panel; they are known only from a whole read.
        const int shown = programmingCode && read == count ? kAccessCodeRows : read;
        ShowRows(queue, page, rows, shown);
        for (int n = 0; n < shown; ++n) {
            for (QWidget* field : page.RowFields(size_t(n)))
                unread.Read(field);
        }
    } catch (const std::exception&) {
        device.Log(QStringLiteral("Ошибка при чтении кодов!"));
    }
}

void WriteAccessCodes(TDevOrvel& device, TformKeys& page) {
    TOutArray& queue = device.Queue();
    try {
        TShownCodes shown;
        device.Synchronize([&] { shown = ShownCodes(page); });
        for (QCheckBox* check : shown.disabledTicked)
            queue.PostChecked(check, false);
        if (device.Aborted.load())
            return;
        if (ProgrammingCodeClashes(shown.rows, shown.programmingCode)) {
            RefuseClash(device);
            return;
        }

        const TAccessCodes rows = PackAccessCodes(shown.rows);
        ShowRows(queue, page, rows);
        const int count = ActiveCount(rows);

        QString reply;
        TExchange countWrite = device.StandardRequest();
        countWrite.delayMs = device.Timings().codeCountDelayMs;
        if (!device.Exchange(QStringLiteral("+k=") + HexDigit(count), countWrite).ok) {
            // The panel keeps its old count: entries sent now could leave a removed code active.
            device.Log(QStringLiteral("Коды не записаны: панель не приняла количество кодов."));
            return;
        }
        if (!device.Request(QStringLiteral("+fmw=") + shown.programmingCode, reply))
            return;
        for (int i = 0; i < count && !device.Aborted.load(); ++i) {
            if (!device.Request(QStringLiteral("+k") + HexDigit(i) + QLatin1Char('=') +
                                    AccessCodeEntry(rows[size_t(i)]),
                                reply))
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(device.Timings().codesWrittenPauseMs));
    } catch (const std::exception&) {
        device.Log(QStringLiteral("Ошибка при записи кодов!"));
    }
}
