#pragma once
// Lets GoogleTest show a QString as text, control characters escaped, when a check fails.

#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"';
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F) *out << static_cast<char>(c.unicode());
        else *out << "\\u{" << std::hex << unsigned{c.unicode()} << std::dec << '}';
    }
    *out << '"';
}
