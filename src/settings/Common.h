#pragma once

#include <QString>

#include <array>
#include <optional>

// The page's section of a settings file.
inline const QString kCommonSection = QStringLiteral("formCommon");
// The object number's field: what names a panel's backups.
inline const QString kObjectNumberField = QStringLiteral("etO");
// The object number a panel is given in place of "0000".
inline const QString kObjectDefault = QStringLiteral("0050");

// Panel clock "H:M:S D/M/Y" as "DD/MM/YY HH:MM:SS".
QString FormatPanelDateTime(const QString& text);
