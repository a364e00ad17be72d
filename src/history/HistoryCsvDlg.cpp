/*
 * Builds and reads the history export dialog: a file path with a browse button, two date bounds
 * that each apply only while their box is checked, numeric partition and zone fields, and an event
 * code of up to three hexadecimal digits. OK stays disabled until the path holds something other
 * than spaces. The browse button fills the path field and picks its suffix. After the dialog is
 * accepted, FilePath and Filter read what the widgets hold.
 */
#include "history/HistoryCsvDlg.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// The validator only admits digits up to top, for example up to 255 for the partition. An empty
// field later fails toInt in Filter, so that filter stays unset.
QLineEdit* NumberEdit(const QString& name, int top, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setValidator(new QIntValidator(0, top, edit));
    edit->setPlaceholderText(QStringLiteral("все"));
    return edit;
}

// The edit starts at today's date and disabled. Only the toggled signal of its checkbox, wired in
// the constructor, enables it.
QDateEdit* DateEdit(const QString& name, QWidget* parent) {
    auto* edit = new QDateEdit(QDate::currentDate(), parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setCalendarPopup(true);
    edit->setEnabled(false);
    return edit;
}

} // namespace

TdlgHistoryCsv::TdlgHistoryCsv(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgHistoryCsv"));
    setWindowTitle(QStringLiteral("Экспорт истории в CSV"));
    auto* form = new QFormLayout(this);

    auto* fileRow = new QHBoxLayout;
    etFile = new QLineEdit(this);
    etFile->setObjectName(QStringLiteral("etFile"));
    btnBrowse = new QPushButton(QStringLiteral("Обзор..."), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    fileRow->addWidget(etFile, 1);
    fileRow->addWidget(btnBrowse);
    form->addRow(QStringLiteral("Файл:"), fileRow);

    cbDateFrom = new QCheckBox(QStringLiteral("С даты"), this);
    cbDateFrom->setObjectName(QStringLiteral("cbDateFrom"));
    deDateFrom = DateEdit(QStringLiteral("deDateFrom"), this);
    form->addRow(cbDateFrom, deDateFrom);
    cbDateTo = new QCheckBox(QStringLiteral("По дату"), this);
    cbDateTo->setObjectName(QStringLiteral("cbDateTo"));
    deDateTo = DateEdit(QStringLiteral("deDateTo"), this);
    form->addRow(cbDateTo, deDateTo);
    etPartition = NumberEdit(QStringLiteral("etPartition"), 255, this);
    form->addRow(QStringLiteral("Раздел:"), etPartition);
    etZone = NumberEdit(QStringLiteral("etZone"), 999, this);
    form->addRow(QStringLiteral("Шлейф:"), etZone);
    etCode = new QLineEdit(this);
    etCode->setObjectName(QStringLiteral("etCode"));
    etCode->setPlaceholderText(QStringLiteral("все"));
    etCode->setMaxLength(3);
    etCode->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,3}")), etCode));
    form->addRow(QStringLiteral("Код события:"), etCode);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    OKBtn = buttons->button(QDialogButtonBox::Ok);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // The path field starts empty, so OK starts disabled. The textChanged handler below re-enables
    // it once the trimmed path is non-empty.
    OKBtn->setEnabled(false);
    form->addRow(buttons);

    connect(cbDateFrom, &QCheckBox::toggled, deDateFrom, &QWidget::setEnabled);
    connect(cbDateTo, &QCheckBox::toggled, deDateTo, &QWidget::setEnabled);
    connect(etFile, &QLineEdit::textChanged, this,
            [this](const QString& text) { OKBtn->setEnabled(!text.trimmed().isEmpty()); });
    connect(btnBrowse, &QPushButton::clicked, this, &TdlgHistoryCsv::btnBrowseClick);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TdlgHistoryCsv::btnBrowseClick() {
    QString chosen;
    const QString path = QFileDialog::getSaveFileName(
        this, windowTitle(), etFile->text(), QStringLiteral("CSV (*.csv);;Книга Excel (*.xlsx)"), &chosen);
    // A cancelled save dialog returns an empty path, and the field keeps its text.
    if (path.isEmpty())
        return;
    // The suffix follows the chosen filter only when the path lacks one. For example, "log" with
    // the Excel filter becomes "log.xlsx", while "log.csv" chosen under the Excel filter stays as
    // typed.
    const bool workbook = chosen.contains(QLatin1String("xlsx"));
    const QString suffix = workbook ? QStringLiteral(".xlsx") : QStringLiteral(".csv");
    const bool named = path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ||
                       path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
    etFile->setText(named ? path : path + suffix);
}

QString TdlgHistoryCsv::FilePath() const {
    // Trimmed in the same way as the OK check, so a path of spaces never reaches the caller.
    return etFile->text().trimmed();
}

THistoryFilter TdlgHistoryCsv::Filter() const {
    THistoryFilter filter;
    if (cbDateFrom->isChecked())
        filter.from = deDateFrom->date();
    if (cbDateTo->isChecked())
        filter.to = deDateTo->date();
    // One flag serves both fields because each toInt call sets it afresh.
    bool ok = false;
    if (const int partition = etPartition->text().toInt(&ok); ok)
        filter.partition = partition;
    if (const int zone = etZone->text().toInt(&ok); ok)
        filter.zone = zone;
    // Upper-cased, so "1a" and "1A" select the same code.
    filter.code = etCode->text().trimmed().toUpper();
    return filter;
}
