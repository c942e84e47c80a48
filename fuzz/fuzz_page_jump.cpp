// What the user types into the go-to question, and the pages it leads to: any text gives
// an offset only when it is one (decimal, 0x hex or the read-out's d/h forms, blanks
// around it), and then exactly that offset, saturating instead of wrapping; the answer
// for a file names a byte inside it or says why not, in a box of bounded size whatever was
// pasted; the last page and the page holding an offset start on a page boundary at or
// before their byte, less than a page before it.

#include "fuzz_check.h"
#include "pattern/page_jump.h"
#include "pattern/pager.h"

#include <QString>

#include <fuzzer/FuzzedDataProvider.h>

#include <limits>
#include <optional>

namespace {

constexpr std::int64_t Largest = std::numeric_limits<std::int64_t>::max();

// The same reading, done another way: wide arithmetic, saturated at the end.
std::optional<std::int64_t> Reference(const QString& typed) {
    QString t = typed.trimmed();
    int base = 10;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        t = t.mid(2);
        base = 16;
    } else if (t.endsWith(QLatin1Char('h'), Qt::CaseInsensitive)) {
        t.chop(1);
        base = 16;
    } else if (t.endsWith(QLatin1Char('d'), Qt::CaseInsensitive)) {
        t.chop(1);
    }
    if (t.isEmpty()) return std::nullopt;
    unsigned __int128 value = 0;
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        int digit = -1;
        if (u >= u'0' && u <= u'9') digit = u - u'0';
        else if (base == 16 && u >= u'a' && u <= u'f') digit = u - u'a' + 10;
        else if (base == 16 && u >= u'A' && u <= u'F') digit = u - u'A' + 10;
        if (digit < 0) return std::nullopt;
        value = value * base + digit;
        if (value > static_cast<unsigned __int128>(Largest)) value = static_cast<unsigned __int128>(Largest) + 1;
    }
    return value > static_cast<unsigned __int128>(Largest) ? Largest : static_cast<std::int64_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto fileSize = input.ConsumeIntegralInRange<std::int64_t>(0, Largest);
    const auto pageStep = input.ConsumeIntegralInRange<std::int64_t>(-1, Largest);
    const auto offset = input.ConsumeIntegralInRange<std::int64_t>(0, Largest);
    QString typed;
    if (input.ConsumeBool()) {
        // Mostly the characters offsets are written with, so the fuzzer reaches the numbers.
        static constexpr char Alphabet[] = "0123456789abcdefABCDEFxXhHdD \t\n+-";
        while (input.remaining_bytes() > 0 && typed.size() < 64)
            typed += QLatin1Char(Alphabet[input.ConsumeIntegralInRange<int>(0, sizeof Alphabet - 2)]);
    } else {
        const std::string raw = input.ConsumeRemainingBytesAsString();
        typed = QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.data()),
                                   static_cast<qsizetype>(raw.size() / 2));
    }

    const std::optional<std::int64_t> parsed = ParseOffset(typed);
    FUZZ_CHECK(parsed == Reference(typed));
    FUZZ_CHECK(!parsed || *parsed >= 0);

    const OffsetEntry entry = CheckOffsetEntry(typed, fileSize);
    FUZZ_CHECK((entry.check == OffsetCheck::NotANumber) == !parsed);
    FUZZ_CHECK((entry.check == OffsetCheck::Ok) == (parsed && *parsed < fileSize));
    if (entry.check == OffsetCheck::Ok) FUZZ_CHECK(entry.offset == *parsed);
    const QString error = OffsetEntryError(entry.check, typed, fileSize, QStringLiteral(","));
    FUZZ_CHECK(error.isEmpty() == (entry.check == OffsetCheck::Ok));
    FUZZ_CHECK(error.size() < 300);  // whatever was pasted, the box stays small

    if (const auto last = LastPageStart(fileSize, pageStep)) {
        FUZZ_CHECK(pageStep > 0 && fileSize > 0);
        FUZZ_CHECK(*last >= 0 && *last <= fileSize - 1 && *last % pageStep == 0);
        FUZZ_CHECK(fileSize - 1 - *last < pageStep);
    } else {
        FUZZ_CHECK(pageStep <= 0 || fileSize <= 0);
    }
    const std::int64_t holding = PageHolding(offset, pageStep);
    FUZZ_CHECK(holding >= 0 && holding <= offset);
    if (pageStep > 0) FUZZ_CHECK(holding % pageStep == 0 && offset - holding < pageStep);
    else FUZZ_CHECK(holding == 0);

    const QString name = PagePictureName(typed, offset);
    FUZZ_CHECK(name.endsWith(QStringLiteral(".png")) && name.contains(OffsetClipText(offset)));
    bool ok = false;
    FUZZ_CHECK(OffsetClipText(offset).mid(2).toLongLong(&ok, 16) == offset && ok);
    return 0;
}
