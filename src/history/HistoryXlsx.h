#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The rows of a whole-log export (the view's columns) as an Excel workbook: "Время" as date cells,
// every other cell as text, so codes and numbers keep their leading zeros and every digit; the
// header row frozen and filtered; columns as wide as their texts. Written beside path and then
// moved over it, so a failure leaves an earlier file as it was. Returns the error, empty on
// success.
QString WriteHistoryXlsx(const QString& path, const QStringList& header,
                         const std::vector<QStringList>& rows);
