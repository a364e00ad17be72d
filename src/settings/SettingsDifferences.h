#pragma once

#include "settings/FieldTable.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class TPanelSettings;

// A page's part of a settings file: its keys and values in the order the page writes them.
using TPageImage = QList<QPair<QString, QString>>;

// One section of settings.
TPageImage ValuesImage(const TPanelSettings& values, const QString& section);

// A field whose value the panel holds otherwise than the write will leave it, as the installer sees
// both.
struct TDifference {
    QString page;
    QString field;
    QString panelValue;
    QString newValue;
    bool leftOut = false; // a field the write will not send (said in newValue), not a change
};

// How a field shows a stored value; TableShownValue unless a front end knows better (a list filled
// from the event catalogue).
using TShownValue = std::function<QString(const TFieldInfo& field, const QString& stored)>;

// A stored value as a field of kind shows it: "да"/"нет" for a check box or radio button, a list's
// item text for its index ("(не выбрано)" for none), other text as it is ("(пусто)" for none).
QString ShownStoredValue(TValueKind kind, const QString& stored, const QStringList& items);
// The same with the items the field table holds.
QString TableShownValue(const TFieldInfo& field, const QString& stored);

// The fields of section whose value in now differs from panel, in now's order: only what a write
// sends, named as the page names it, a radio group as one row. Keys that name no field of the section
// are left out; a field the panel image lacks counts as differing, its panel value unknown.
QList<TDifference> SectionDifferences(const QString& section, const QString& pageTitle,
                                      const TPageImage& panel, const TPageImage& now,
                                      const TShownValue& shown = TableShownValue);

// The codes a write of sent leaves out (no partition ticked), as rows of the comparison.
QList<TDifference> UnwrittenCodes(const TPanelSettings& sent, const QString& pageTitle);

// What a write of every page that a write-all sends changes in a panel that holds panel: each
// page's differences in the order of the page tree, the codes as the slots written, and the codes
// left out.
QList<TDifference> WriteAllDifferences(const TPanelSettings& panel, const TPanelSettings& sent,
                                       const TShownValue& shown = TableShownValue);
