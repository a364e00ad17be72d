#pragma once

#include "history/HistoryCsv.h"
#include "history/HistoryStore.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTableWidget;
class TMsgFile;
class THistoryRowFilter;

// "Журналы событий в файле истории": the logs the history store keeps, each browsable without a
// panel: the whole log in one view, sorted by any column, filtered in the view itself, searched in
// its event texts. A log can be deleted, after a question. A second view of the store beside the
// history page's 32 rows.
class TdlgStoredLogs : public QDialog {
    Q_OBJECT
  public:
    TdlgStoredLogs(const QString& storePath, const TMsgFile* catalogue, QWidget* parent = nullptr);

    // The filter as the fields say it; a field left empty keeps every row.
    THistoryFilter Filter() const;

    QTableWidget* lsLogs = nullptr;
    QPushButton* btnDelete = nullptr;
    QCheckBox* cbDateFrom = nullptr;
    QDateEdit* deDateFrom = nullptr;
    QCheckBox* cbDateTo = nullptr;
    QDateEdit* deDateTo = nullptr;
    QLineEdit* etPartition = nullptr;
    QLineEdit* etZone = nullptr;
    QLineEdit* etCodes = nullptr;
    QComboBox* cbCategory = nullptr;
    QCheckBox* cbUndelivered = nullptr;
    QLineEdit* etSearch = nullptr;
    QTableView* tvRecords = nullptr;
    QLabel* lbShown = nullptr;

  private:
    void ReadLogs();
    void ShowLog();
    void ApplyFilter();
    void btnDeleteClick();
    // The key of the log chosen in the list; empty when none is.
    QString ChosenKey() const;

    QString m_storePath;
    const TMsgFile* m_catalogue;
    std::vector<THistoryLogInfo> m_logs;
    QStandardItemModel* m_rows = nullptr;
    THistoryRowFilter* m_filter = nullptr;
};
