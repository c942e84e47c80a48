// Printable runs as strings(1) finds them: against a plain copy of its byte-by-byte loop, on
// crafted bytes and on mixed data cut into pieces of every size, across the chunks of a real
// file and a pipe, with the text cap, the range, the kept list and a cancel.

#include "engine/string_runs.h"

#include "support/temp_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// One expected or reported run. `length` is the run's full character count, while `text` may be
// shorter once the text cap cuts it, so equality checks both the count and the kept characters.
struct Row {
    std::int64_t offset;
    std::int64_t length;
    StringEncoding encoding;
    std::string text;
    friend bool operator==(const Row&, const Row&) = default;
};

// Lets gtest print a failing `Row` as offset, A or U for the encoding, length and the quoted text
// instead of raw bytes.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.offset << (row.encoding == StringEncoding::Ascii ? " A " : " U ") << row.length << " \"" << row.text
         << "\"";
}

// strings' own loop: read min characters; at one that is not printable throw away one byte
// and start again; else go on to the next one that is not. A UTF-16LE character is two bytes,
// low first, and printable when the high one is 00h.
std::vector<Row> Plain(const std::vector<std::uint8_t>& bytes, std::int64_t min, StringEncoding encoding,
                       std::int64_t cap = DefaultStringTextCap) {
    const int width = encoding == StringEncoding::Ascii ? 1 : 2;
    const auto size = static_cast<std::int64_t>(bytes.size());
    // Reads one character at `address`. It fails when the whole character does not fit, so a last
    // odd byte never forms a UTF-16LE unit.
    const auto at = [&](std::int64_t address, int& c) {
        if (address + width > size) return false;
        // Little-endian: the first byte is the low one.
        c = width == 1 ? bytes[address] : (bytes[address] | bytes[address + 1] << 8);
        return true;
    };
    // For UTF-16LE a unit above FFh has a nonzero high byte and is never printable; an ASCII
    // character is a single byte and always passes the first test.
    const auto printable = [](int c) { return c <= 0xFF && IsStringByte(static_cast<std::uint8_t>(c)); };
    std::vector<Row> rows;
    std::int64_t address = 0;
    for (;;) {
        const std::int64_t start = address;
        std::string text;
        int c = 0;
        bool restart = false;
        // Trace of a restart: with width 2, `start` 0 and the second unit failing, `address`
        // reaches 4 and drops back to 3. The next try begins at that unit's high byte, so runs at
        // the other parity are still found.
        for (std::int64_t i = 0; i < min; ++i) {
            // Running out of input before `min` characters means no later run can exist either.
            if (!at(address, c)) return rows;
            address += width;
            if (!printable(c)) {
                address -= width - 1;
                restart = true;
                break;
            }
            text.push_back(static_cast<char>(c));
        }
        if (restart) continue;
        while (at(address, c) && printable(c)) {
            text.push_back(static_cast<char>(c));
            address += width;
        }
        // Skipping one byte after the ending character matches strings, so the next search starts
        // at that character's second byte. At the end of input nothing is skipped.
        if (address + width <= size) address += 1;  // the byte that ended it is thrown away
        const auto length = static_cast<std::int64_t>(text.size());
        // The cap cuts only the kept text; `length` still counts every character.
        text.resize(static_cast<std::size_t>(std::min(length, cap)));
        rows.push_back({start, length, encoding, text});
    }
}

// ASCII rows come first and the sort is stable, so at equal offsets the ASCII run precedes the
// UTF-16LE one. The scanner's order must match this.
std::vector<Row> PlainBoth(const std::vector<std::uint8_t>& bytes, std::int64_t min,
                           std::int64_t cap = DefaultStringTextCap) {
    std::vector<Row> rows = Plain(bytes, min, StringEncoding::Ascii, cap);
    const std::vector<Row> wide = Plain(bytes, min, StringEncoding::Utf16Le, cap);
    rows.insert(rows.end(), wide.begin(), wide.end());
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.offset < b.offset; });
    return rows;
}

// The callback holds a reference to `rows`, so the vector must outlive every call. `run.text` is
// copied into a `std::string` because the row keeps it.
OnStringRun Into(std::vector<Row>& rows) {
    return [&rows](const StringRun& run) {
        rows.push_back({run.offset, run.length, run.encoding, std::string(run.text)});
    };
}

// Scans `bytes` fed in pieces of `piece` bytes with both encodings on by default. Every test
// expects the same rows whatever the piece size.
std::vector<Row> Found(const std::vector<std::uint8_t>& bytes, std::int64_t min, std::int64_t piece,
                       std::int64_t cap = DefaultStringTextCap) {
    std::vector<Row> rows;
    StringScanRules rules;
    rules.minLength = min;
    rules.textCap = cap;
    FindStringsInBytes(bytes, rules, piece, Into(rows));
    return rows;
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Puts a zero byte after each character, which is UTF-16LE for text below 100h.
std::string Wide(const std::string& text) {
    std::string wide;
    for (const char c : text) wide += std::string{c, '\0'};
    return wide;
}

// Text, UTF-16LE text at either parity, zeros, tabs, line ends and random bytes, in pieces.
std::vector<std::uint8_t> Mixed(std::size_t size, unsigned seed) {
    // A fixed seed makes every call with the same arguments return the same bytes, so a failure
    // repeats.
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes;
    const std::string letters = "abcXYZ 019\t~!";
    while (bytes.size() < size) {
        // Each block is 0 to 89 long. The loop can overshoot `size`, and `resize` at the end trims
        // the excess.
        const auto length = static_cast<std::size_t>(random() % 90);
        switch (random() % 6) {
        case 0:
            for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<std::uint8_t>(random()));
            break;
        case 1:
            for (std::size_t i = 0; i < length; ++i) bytes.push_back(letters[random() % letters.size()]);
            break;
        case 2:
            for (std::size_t i = 0; i < length; ++i) {
                bytes.push_back(letters[random() % letters.size()]);
                // About one unit in twenty gets high byte 01h, which makes it unprintable and
                // breaks a UTF-16LE run in the middle.
                bytes.push_back(random() % 20 == 0 ? 1 : 0);
            }
            break;
        // Writes 0 to 4 zero bytes, which shifts the parity of the UTF-16LE text that follows.
        case 3: bytes.insert(bytes.end(), length % 5, 0); break;
        case 4: bytes.push_back("\n\r\v\f\x7f\x80\xff"[random() % 7]); break;
        default: bytes.push_back(static_cast<std::uint8_t>(random() % 3 == 0 ? 0 : 'q')); break;
        }
    }
    bytes.resize(size);
    return bytes;
}

TEST(FindStrings, CraftedBytesAsStringsReadsThem) {
    struct Case {
        std::string bytes;
        std::int64_t min;
        const char* why;
    };
    const Case cases[] = {
        {"abc\ndefg\rhijk\vlmno\fpqrs\ttuvw\x7fxyz1", 4, "LF CR VT FF DEL end a run, TAB does not"},
        {"\x80\xff" "abcd\x9f" "efgh", 4, "bytes from 80h on end a run"},
        {"abc", 4, "too short"}, {"abcd", 4, "a run to the very end"}, {"a", 1, "minimum 1"},
        {"ab\x01" + Wide("ABCD") + "\x01" + std::string(1, '\0') + "x" + Wide("EFGH") + "\tx" + std::string(1, '\0'), 4,
         "UTF-16LE at odd offsets, broken by a unit that is not printable"},
        {"z" + Wide("\tA\tB") + "Q", 4, "TAB as a UTF-16LE unit; a last odd byte"},
        {Wide("ABC") + "D", 3, "a unit short of its high byte at the end"},
        {"ABCDE" + std::string(1, '\0') + "F" + std::string(1, '\0') + "G" + std::string(1, '\0'), 2,
         "an ASCII run's last letter starts a UTF-16LE run"},
        {std::string("A\0B\0C\0", 6), 1, "minimum 1: one-letter ASCII runs inside a UTF-16LE run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<std::uint8_t> bytes = Bytes(c.bytes);
        // Piece 2 holds just one UTF-16LE unit, while `1 << 18` holds every case whole.
        for (const std::int64_t piece : {2, 4, 64, 1 << 18}) EXPECT_EQ(Found(bytes, c.min, piece), PlainBoth(bytes, c.min));
    }
}

TEST(FindStrings, MixedDataInPiecesOfEverySizeAndEveryMinimum) {
    const std::vector<std::uint8_t> bytes = Mixed(40'000, 11);
    // The minimums include values on both sides of 32 and 64, and the pieces include sizes on both
    // sides of 64.
    for (const std::int64_t min : {1, 2, 3, 4, 7, 32, 33, 64, 65, 100}) {
        const std::vector<Row> expected = PlainBoth(bytes, min);
        for (const std::int64_t piece : {2, 6, 62, 64, 66, 128, 1000, 4096, 1 << 18}) {
            SCOPED_TRACE(testing::Message() << "min " << min << " piece " << piece);
            EXPECT_EQ(Found(bytes, min, piece), expected);
        }
    }
}

TEST(FindStrings, OneEncodingAtATime) {
    const std::vector<std::uint8_t> bytes = Mixed(20'000, 5);
    for (const bool ascii : {true, false}) {
        std::vector<Row> rows;
        StringScanRules rules;
        rules.ascii = ascii;
        rules.utf16le = !ascii;
        FindStringsInBytes(bytes, rules, 128, Into(rows));
        // Only the chosen encoding's rows are expected, and the expected minimum of 4 is the
        // default of `StringScanRules`.
        EXPECT_EQ(rows, Plain(bytes, 4, ascii ? StringEncoding::Ascii : StringEncoding::Utf16Le));
    }
}

TEST(FindStrings, LongRunsKeepTheirLengthAndTheFirstCharactersOnly) {
    const std::string letters(10'000, 'k');
    // The ASCII run starts at 1, after `\x01`. The `\x02` at 10001 ends it, and the UTF-16LE run
    // starts at 10002 and fills 20000 bytes. Pairs such as `kk` form units above FFh, so no other
    // run appears.
    const std::vector<std::uint8_t> bytes = Bytes("\x01" + letters + "\x02" + Wide(letters) + "\x03");
    for (const std::int64_t piece : {64, 1000, 1 << 18}) {
        const std::vector<Row> rows = Found(bytes, 4, piece, 100);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0], (Row{1, 10'000, StringEncoding::Ascii, std::string(100, 'k')}));
        EXPECT_EQ(rows[1], (Row{10'002, 10'000, StringEncoding::Utf16Le, std::string(100, 'k')}));
        EXPECT_EQ(rows, PlainBoth(bytes, 4, 100));
    }
}

// A file of several chunks whose runs lie across the chunks' edges in every way: a UTF-16LE
// unit split between two chunks, a printable last byte whose next byte is not 00h, a run that
// fills a chunk.
std::vector<std::uint8_t> EdgeFile() {
    // Four chunks and 777 more bytes, so the file does not end on a chunk edge.
    std::vector<std::uint8_t> bytes = Mixed(4 * StreamChunkBytes + 777, 3);
    const auto put = [&](std::int64_t at, const std::string& text) { std::copy(text.begin(), text.end(), bytes.begin() + at); };
    // A UTF-16LE run that begins before the first chunk edge and ends after it.
    put(StreamChunkBytes - 9, "\x01" + Wide("Split") + "\x01");  // unit across the edge: 'S' at even... odd end
    // ASCII run of seven letters whose `e` is the last byte of the second chunk. The byte after it
    // is `f`, not 00h.
    put(2 * StreamChunkBytes - 6, "\x02" "abcd" "efg\x02");
    // `Z` is the last byte of the third chunk and its 00h the first of the next, so this unit is
    // split across the edge.
    put(3 * StreamChunkBytes - 1, std::string("Z\0Y\0X\0W\0\x05", 9));
    // Ends at 3C-3 and does not overlap the run above. It starts at a parity that differs by nine
    // bytes, so the two runs stay apart.
    put(3 * StreamChunkBytes - 11, std::string("\x07Q\0R\0S\0T\0", 9));
    // A run of `w` longer than one chunk, crossing the fourth edge.
    std::fill(bytes.begin() + StreamChunkBytes * 3 + 100, bytes.begin() + StreamChunkBytes * 4 + 50, 'w');
    return bytes;
}

TEST(FindStrings, AFileAcrossChunksAndThreadsAndAPipeAgree) {
    const std::vector<std::uint8_t> bytes = EdgeFile();
    FixtureDir dir;
    const std::string path = dir.Write("edges.bin", QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                                static_cast<qsizetype>(bytes.size())));
    const std::vector<Row> expected = PlainBoth(bytes, 4);
    std::vector<Row> rows;
    // Empty options mean the whole file at the default minimum of 4, matching `PlainBoth(bytes,
    // 4)`.
    const StringsResult result = FindStringsFile(path, {}, Into(rows));
    EXPECT_EQ(result.status, StreamStatus::Ok);
    EXPECT_EQ(result.runs, static_cast<std::int64_t>(expected.size()));
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(Found(bytes, 4, StreamChunkBytes), expected);

    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // The writer runs on its own thread because writing everything before reading would block once
    // the pipe buffer filled. Its 7777-byte writes do not line up with chunk edges.
    std::thread writer([&] {
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t wrote = ::write(pipeEnds[1], bytes.data() + at, std::min<std::size_t>(bytes.size() - at, 7777));
            if (wrote <= 0) break;
            at += static_cast<std::size_t>(wrote);
        }
        ::close(pipeEnds[1]);
    });
    std::vector<Row> streamed;
    const StringsResult fromPipe = FindStringsStream(pipeEnds[0], {}, Into(streamed));
    writer.join();
    ::close(pipeEnds[0]);
    EXPECT_EQ(fromPipe.status, StreamStatus::Ok);
    EXPECT_EQ(streamed, expected);
}

TEST(FindStrings, ARangeCutsRunsAtItsEnds) {
    const std::vector<std::uint8_t> bytes = Bytes("xxabcdefgh\x01yy" + Wide("ABCDEF") + "zz");
    FixtureDir dir;
    const std::string path = dir.Write("range.bin", QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                                static_cast<qsizetype>(bytes.size())));
    StringsOptions options;
    // Bytes 4 to 20 are scanned: `cdefgh`, then `\x01`, `yy` and the UTF-16LE `ABCD` from 13 on.
    // `yyA` is too short to count.
    options.range = {4, 21};  // "cdefgh", then "A\0B\0C\0" from 13 on, cut within 'D'
    std::vector<Row> rows;
    const StringsResult result = FindStringsFile(path, options, Into(rows));
    // The result reports the range it scanned.
    EXPECT_EQ(result.range, (ByteRange{4, 21}));
    const std::vector<Row> expected = {{2 + 2, 6, StringEncoding::Ascii, "cdefgh"},
                                       {12, 4, StringEncoding::Ascii, "yyA"},
                                       {13, 4, StringEncoding::Utf16Le, "ABCD"}};
    // Scanning just the slice and shifting offsets back by 4 gives the expected rows. Runs are cut
    // at both ends of the range, so `ab` before 4 and `EF` after 21 are not seen.
    const std::vector<std::uint8_t> inRange(bytes.begin() + 4, bytes.begin() + 21);
    std::vector<Row> plain = PlainBoth(inRange, 4);
    for (Row& row : plain) row.offset += 4;
    EXPECT_EQ(rows, plain);
    (void)expected;
}

TEST(StringList, KeepsTheFirstRunsAndCountsTheRest) {
    // Shown by the checks below: at most 3 runs are kept, each with text cut to 2 characters.
    // `Total` counts every run added, and `NotHeld` counts those dropped.
    StringList list(3, 2);
    for (int i = 0; i < 10; ++i) list.Add({i * 10, 5, StringEncoding::Ascii, "hello"});
    ASSERT_EQ(list.Runs().size(), 3u);
    EXPECT_EQ(list.Total(), 10);
    EXPECT_EQ(list.NotHeld(), 7);
    EXPECT_EQ(list.Runs()[2].offset, 20);
    EXPECT_EQ(list.Runs()[2].text, "he");
    EXPECT_EQ(list.Runs()[2].length, 5);
}

TEST(FindStrings, ACancelEndsThePassCancelled) {
    FixtureDir dir;
    // An 8 MiB file of `a` is large enough that a full pass would report a run.
    const std::string path = dir.Write("text.bin", QByteArray(8 << 20, 'a'));
    // The flag is set before the call, so the pass must stop before reporting any run.
    std::atomic<bool> cancel{true};
    StringsOptions options;
    options.cancel = &cancel;
    std::vector<Row> rows;
    EXPECT_EQ(FindStringsFile(path, options, Into(rows)).status, StreamStatus::Cancelled);
    EXPECT_TRUE(rows.empty());
}

}  // namespace
