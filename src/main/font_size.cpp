#include "main/font_size.h"

#include "core/text_format.h"

std::int64_t PathCharCount(std::string_view path) {
    // Code points, so that a name in UTF-8 is measured by what the label shows: the
    // second half of a surrogate pair adds nothing.
    std::int64_t chars = 0;
    for (const QChar unit : PathToText(path))
        if (!unit.isLowSurrogate()) ++chars;
    return chars;
}

int FontSizeForChars(std::int64_t chars) {
    if (chars < 50) return 14;
    if (chars < 59) return 12;
    if (chars < 67) return 11;
    if (chars < 79) return 10;
    return 8;
}
