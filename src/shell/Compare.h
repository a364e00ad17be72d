#pragma once

#include "settings/SettingsDifferences.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class QPushButton;
class QTableWidget;
class QWidget;
class TIniFile;
class TPageForm;
class TPanelSettings;

// The page's settings as a settings file would hold them.
TPageImage PageImage(TPageForm& page);
// The same as a write of the page leaves them in the panel (codes in the slots written).
TPageImage WrittenImage(TPageForm& page);
// One section of a settings file.
TPageImage SectionImage(const TIniFile& ini, const QString& section);

// The page's fields whose value in now differs from panel, in the page's order. Keys that name no
// field of the page (a view setting) are left out; a field the panel image lacks counts as
// differing, its panel value unknown.
QList<TDifference> PageDifferences(const TPageForm& page, const QString& pageTitle, const TPageImage& panel,
                                   const TPageImage& now);

// The codes of the codes page that its write leaves out (no partition ticked), as rows of the
// comparison; none for another page.
QList<TDifference> UnwrittenCodes(TPageForm& page, const QString& pageTitle);

// The fields of pages (each with its title) that a write could not send as they show: a value a file
// gave that the field could not take, or one its write cannot encode. Each as the installer reads it.
QStringList UnsendableFields(const QList<QPair<TPageForm*, QString>>& pages);

// A stored value as the field shows it: "да"/"нет" for a check box or radio button, a combo box's
// item text for its index, text as it is ("(пусто)" for none).
QString ShownValue(const QWidget* field, const QString& stored);

// The current.ini setting that shows the differences before a write; on unless set to 0.
bool CompareBeforeWriteEnabled(const TIniFile& current);

// The differences a write would make, and the choice to write them or not.
class TdlgCompare : public QDialog {
    Q_OBJECT
  public:
    TdlgCompare(const QList<TDifference>& differences, QWidget* parent = nullptr);

    QTableWidget* Table = nullptr;
    QPushButton* WriteBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};

// Before a write of pages (each with its title): the differences from panel, what was just read from
// the panel's own pages, shown in the dialog. True when the write is to go ahead: written, or
// nothing different, which log is told.
bool ConfirmWrite(QWidget* parent, const QList<QPair<TPageForm*, QString>>& pages,
                  const TPanelSettings& panel, const std::function<void(const QString&)>& log);
