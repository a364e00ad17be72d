#pragma once

#include "history/HistoryCsv.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

// "Экспорт истории в CSV": the file and the filters of a CSV export of the whole log.
class TdlgHistoryCsv : public QDialog {
    Q_OBJECT
  public:
    explicit TdlgHistoryCsv(QWidget* parent = nullptr);

    QString FilePath() const;
    // The filters as typed; a field left empty keeps every row.
    THistoryFilter Filter() const;

    QLineEdit* etFile = nullptr;
    QPushButton* btnBrowse = nullptr;
    QCheckBox* cbDateFrom = nullptr;
    QDateEdit* deDateFrom = nullptr;
    QCheckBox* cbDateTo = nullptr;
    QDateEdit* deDateTo = nullptr;
    QLineEdit* etPartition = nullptr;
    QLineEdit* etZone = nullptr;
    QLineEdit* etCode = nullptr;
    QPushButton* OKBtn = nullptr;

  private:
    void btnBrowseClick();
};
