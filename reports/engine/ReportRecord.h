#pragma once
// One record as the report engine reads it: the stored values by column position, Null as
// a null QVariant. Only the columns a pass needs are filled.
#include <QVariant>
#include <array>

using ReportRecord = std::array<QVariant, 58>;
