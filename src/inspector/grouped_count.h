#pragma once
// A count as the inspector's texts show it: digits grouped as the user's locale groups them.

#include "core/text_format.h"

#include <QLocale>
#include <QString>

#include <cstdint>

inline QString Grouped(std::int64_t n) { return GroupThousands(n, QLocale().groupSeparator()); }
