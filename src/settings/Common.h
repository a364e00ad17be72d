#pragma once

#include <QString>

#include <array>
#include <optional>

// Panel clock "H:M:S D/M/Y" as "DD/MM/YY HH:MM:SS".
QString FormatPanelDateTime(const QString& text);
