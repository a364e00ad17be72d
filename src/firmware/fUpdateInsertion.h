#pragma once

#include "firmware/IntelHex.h"

#include <QAbstractTableModel>
#include <QDialog>

class QDialogButtonBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

// The preview grid's content: column 0 the line labels, columns 1 to 16 the bytes; the header
// row holds "00" to "0F".
class THexPreviewModel : public QAbstractTableModel {
  public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetPreview(TPreview preview);
    const TPreview& Preview() const { return m_preview; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  private:
    TPreview m_preview;
};

// "Обновление версии прошивки": the user picks an Intel HEX file, whose image the preview grid
// shows line by line; that image is what the firmware-from-file command sends. A file that cannot
// be flashed is refused on OK, naming the line to blame.
class TformUpdateInsertion : public QDialog {
    Q_OBJECT
  public:
    explicit TformUpdateInsertion(QWidget* parent = nullptr);

    // Browse button: the file dialog, then the preview of the chosen file.
    void RzBitBtn1Click();
    // Fills the preview from path and puts it into etPath; false when the file cannot be read.
    bool LoadFile(const QString& path);

    const TPreview& Preview() const { return m_model->Preview(); }
    QString Path() const;
    // The file the preview was read from; empty before the first load.
    const QString& LoadedPath() const { return m_loadedPath; }

    void accept() override;

    QGroupBox* RzGroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* etPath = nullptr;
    QToolButton* RzBitBtn1 = nullptr;
    QFileDialog* openHex = nullptr; // made on the first browse
    QTableView* sgHex = nullptr;
    QLabel* lbCheck = nullptr; // what the last load found
    QDialogButtonBox* RzDialogButtons1 = nullptr;

  private:
    void ShowCheck();
    // Why OK cannot send the preview; empty when it can.
    QString Refusal();

    THexPreviewModel* m_model = nullptr;
    QString m_loadedPath;
    QString m_openError; // the last file that could not be opened, and why
};
