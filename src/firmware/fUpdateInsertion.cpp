/*
 * Previews an Intel HEX file as a grid of 16 bytes per row and decides whether OK may accept it. A
 * path, chosen in the browse dialog or typed and confirmed by OK, goes to LoadFile. LoadFile
 * clears the model, reads the file with LoadPreview into THexPreviewModel, and has ShowCheck write
 * a summary or the first fault. On OK, accept re-reads a typed path that differs from the loaded
 * one, then asks Refusal for a reason to refuse. The dialog closes only when there is none, so the
 * accepted preview always comes from the path shown.
 */
#include "firmware/fUpdateInsertion.h"

#include "text/HexDigit.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// ---- The grid's model ---------------------------------------------------------------------------

void THexPreviewModel::SetPreview(TPreview preview) {
    // Resetting the model around the swap makes attached views drop every old row and index.
    beginResetModel();
    m_preview = std::move(preview);
    endResetModel();
}

int THexPreviewModel::rowCount(const QModelIndex& parent) const {
    // A flat table, where only the root has rows; rows at or past Lines() exist but data() leaves
    // them blank.
    return parent.isValid() ? 0 : m_preview.GridRows() - 1;
}

int THexPreviewModel::columnCount(const QModelIndex& parent) const {
    // One label column plus 16 byte columns.
    return parent.isValid() ? 0 : 17;
}

QVariant THexPreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_preview.Lines())
        return {};
    // Cell (row 2, column 1) gives byte 32, and column 16 of the same row gives byte 47. For
    // column 0 the value is never used to index, because the label and background cases come first
    // and the byte cases need a column above 0.
    const qsizetype at = qsizetype(index.row()) * 16 + index.column() - 1;
    if (role == Qt::DisplayRole)
        return index.column() == 0 ? HexText(index.row(), 4) : HexText(quint8(m_preview.image[at]), 2);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    // The labels look like a header column, as in a string grid with a fixed column.
    if (role == Qt::BackgroundRole && index.column() == 0)
        return QApplication::palette().color(QPalette::Button);
    // Bytes no record gave stand out from the file's own.
    if (role == Qt::ForegroundRole && index.column() > 0 && !m_preview.given.testBit(at))
        return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    return {};
}

// Only horizontal display text is custom: section 0 is blank and sections 1 to 16 read 00 to 0F;
// all else goes to the base class.
QVariant THexPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return QString();
    return HexText(section - 1, 2);
}

// ---- The dialog ---------------------------------------------------------------------------------

TformUpdateInsertion::TformUpdateInsertion(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("formUpdateInsertion"));
    setWindowTitle(QStringLiteral("Обновление версии прошивки"));

    RzGroupBox1 = new QGroupBox(QStringLiteral("Выберите файл с прошивкой"), this);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    Label1 = new QLabel(QStringLiteral("Путь к файлу:"), RzGroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    etPath = new QLineEdit(RzGroupBox1);
    etPath->setObjectName(QStringLiteral("etPath"));
    Label1->setBuddy(etPath);
    RzBitBtn1 = new QToolButton(RzGroupBox1);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn1->setIcon(
        QIcon::fromTheme(QStringLiteral("document-open"), style()->standardIcon(QStyle::SP_DirOpenIcon)));
    RzBitBtn1->setToolTip(QStringLiteral("Открыть"));
    connect(RzBitBtn1, &QToolButton::clicked, this, &TformUpdateInsertion::RzBitBtn1Click);

    m_model = new THexPreviewModel(this);
    sgHex = new QTableView(this);
    sgHex->setObjectName(QStringLiteral("sgHex"));
    sgHex->setModel(m_model);
    sgHex->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgHex->setSelectionMode(QAbstractItemView::SingleSelection);
    sgHex->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgHex->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sgHex->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    sgHex->verticalHeader()->hide();
    sgHex->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Each byte column fits two wide glyphs plus 12 px of padding; with the Fixed mode, the user
    // cannot resize columns.
    const int byteWidth = sgHex->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 12;
    sgHex->horizontalHeader()->setMinimumSectionSize(byteWidth);
    sgHex->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The label column fits four glyphs plus 14 px.
    sgHex->setColumnWidth(0, sgHex->fontMetrics().horizontalAdvance(QStringLiteral("WWWW")) + 14);
    for (int column = 1; column <= 16; ++column)
        sgHex->setColumnWidth(column, byteWidth);
    sgHex->verticalHeader()->setDefaultSectionSize(sgHex->fontMetrics().height() + 6);
    // The minimum width adds both frame edges, the always-shown vertical scroll bar and all 17
    // columns, so no horizontal scrolling is needed at minimum size; the height fits ten rows.
    int gridWidth = 2 * sgHex->frameWidth() + sgHex->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int column = 0; column <= 16; ++column)
        gridWidth += sgHex->columnWidth(column);
    sgHex->setMinimumSize(gridWidth + 2, 10 * sgHex->verticalHeader()->defaultSectionSize());

    lbCheck = new QLabel(this);
    lbCheck->setObjectName(QStringLiteral("lbCheck"));
    lbCheck->setWordWrap(true);

    RzDialogButtons1 = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    RzDialogButtons1->setObjectName(QStringLiteral("RzDialogButtons1"));
    connect(RzDialogButtons1, &QDialogButtonBox::accepted, this, &TformUpdateInsertion::accept);
    connect(RzDialogButtons1, &QDialogButtonBox::rejected, this, &TformUpdateInsertion::reject);
    // Enter in the path does not start a flash.
    RzDialogButtons1->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    RzDialogButtons1->button(QDialogButtonBox::Cancel)->setDefault(true);

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(etPath, 1);
    pathRow->addWidget(RzBitBtn1);
    auto* groupLayout = new QVBoxLayout(RzGroupBox1);
    groupLayout->addWidget(Label1);
    groupLayout->addLayout(pathRow);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RzGroupBox1);
    layout->addWidget(sgHex, 1);
    layout->addWidget(lbCheck);
    layout->addWidget(RzDialogButtons1);
}

QString TformUpdateInsertion::Path() const {
    return etPath->text().trimmed();
}

void TformUpdateInsertion::RzBitBtn1Click() {
    // Made on first use: a file dialog alive in the process changes how later ones open.
    if (!openHex) {
        // The file dialog is built only once, starting at the file system root.
        openHex = new QFileDialog(this, QStringLiteral("Открыть"), QDir::rootPath(),
                                  QStringLiteral("HEX FILES (*.hex)"));
        openHex->setObjectName(QStringLiteral("openHex"));
        openHex->setFileMode(QFileDialog::ExistingFile);
        openHex->setAcceptMode(QFileDialog::AcceptOpen);
    }
    // Later browses open in the folder of the last loaded file, even if it failed to open.
    if (!m_loadedPath.isEmpty())
        openHex->setDirectory(QFileInfo(m_loadedPath).absolutePath());
    if (openHex->exec() != QDialog::Accepted || openHex->selectedFiles().isEmpty())
        return;
    // Lets pending events, such as repainting where the file dialog was, run before the load
    // blocks the UI thread.
    QCoreApplication::processEvents();
    LoadFile(openHex->selectedFiles().first());
}

// The path is shown and recorded even when opening fails. Refusal then reports the open error, and
// accept does not re-read the same path.
bool TformUpdateInsertion::LoadFile(const QString& path) {
    etPath->setText(QDir::toNativeSeparators(path));
    m_model->SetPreview({}); // a second file never shows the first one's rows
    m_loadedPath = path;
    m_openError.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_openError = QStringLiteral("Не удалось открыть файл %1: %2")
                          .arg(QDir::toNativeSeparators(path), file.errorString());
        ShowCheck();
        return false;
    }
    // The QFile closes when it leaves scope after LoadPreview has read it.
    m_model->SetPreview(LoadPreview(file));
    ShowCheck();
    return true;
}

// Only the first applicable case is shown: an open error, then a faulty line, then no data, then
// the summary.
void TformUpdateInsertion::ShowCheck() {
    const TPreview& preview = Preview();
    QString text;
    QColor colour;
    if (!m_openError.isEmpty()) {
        text = m_openError;
        colour = Qt::red;
    } else if (!preview.Sound()) {
        text = QStringLiteral("Строка %1 %2.").arg(preview.badLine).arg(preview.fault);
        colour = Qt::red;
    } else if (!preview.HasData()) {
        text = QStringLiteral("В файле нет данных прошивки.");
        colour = Qt::red;
    } else {
        // The bytes no record gave. For a 512-byte image with 500 given, 12 are reported as filled
        // with FF, and the last address shows as 001FF.
        const qsizetype filled = preview.image.size() - preview.given.count(true);
        text = QStringLiteral("Прочитано строк файла: %1. Образ: адреса 00000–%2, %3 байт")
                   .arg(preview.linesRead)
                   .arg(HexText(preview.image.size() - 1, 5))
                   .arg(preview.image.size());
        text += filled > 0
                    ? QStringLiteral(", из них %1 не заданы в файле и будут записаны как FF.").arg(filled)
                    : QStringLiteral(".");
    }
    lbCheck->setText(text);
    QPalette palette = lbCheck->palette();
    palette.setColor(QPalette::WindowText,
                     colour.isValid() ? colour : QApplication::palette().color(QPalette::WindowText));
    lbCheck->setPalette(palette);
}

// Checked in order: empty path, open error, faulty line, no data. The first match is the refusal.
QString TformUpdateInsertion::Refusal() {
    const QString path = Path();
    if (path.isEmpty())
        return QStringLiteral("Укажите файл с прошивкой.");
    if (!m_openError.isEmpty())
        return m_openError;
    const TPreview& preview = Preview();
    const QString name = QFileInfo(m_loadedPath).fileName();
    // Only the file name, not its folder, appears in the message.
    if (!preview.Sound())
        return QStringLiteral("Строка %1 файла %2 %3.\nПрошивка из этого файла отправлена не будет.")
            .arg(preview.badLine)
            .arg(name, preview.fault);
    if (!preview.HasData())
        return QStringLiteral("В файле %1 нет данных прошивки.").arg(name);
    return {};
}

void TformUpdateInsertion::accept() {
    // A typed path is read the way a chosen one is, so what is sent is always that file.
    if (!Path().isEmpty() && QDir::fromNativeSeparators(Path()) != QDir::fromNativeSeparators(m_loadedPath))
        LoadFile(QDir::fromNativeSeparators(Path()));
    if (const QString refusal = Refusal(); !refusal.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), refusal);
        return;
    }
    // Reached only when Refusal found nothing, so the caller's preview is the file in etPath.
    QDialog::accept();
}
