/*
 * Prints one file, or the part a --range keeps, as canonical hex rows. The range is cut to the
 * file, with any note sent to the error stream. It is then read a piece at a time into one buffer,
 * and each piece is written as rows before the next read. A short read is a failure.
 */
#include "cli/cli_hexdump.h"

#include "cli/cli_range.h"
#include "core/file_access.h"
#include "core/std_streams.h"
#include "inspector/hex_rows.h"

#include <cstdio>
#include <ostream>
#include <span>
#include <vector>

namespace {

// Read and printed a piece at a time, a whole number of rows each.
constexpr std::int64_t PieceBytes = std::int64_t{HexRowBytes} << 12;

// The line after the last row: the offset where the dump ends, as hexdump ends its own.
std::string EndLine(std::int64_t offset) {
    // Room for up to sixteen hex digits of any non-negative 64-bit offset, plus the terminator.
    char text[24];
    std::snprintf(text, sizeof text, "%08llx", static_cast<unsigned long long>(offset));
    return text;
}

}  // namespace

std::optional<Failure> HexdumpOne(const CliOptions& options, std::ostream& out, std::ostream& err) {
    const std::string& path = options.files.front();
    ReadOnlyFile file;
    if (!file.Open(path)) return FileFailure(path, ReadProblem(path));
    ByteRange range{0, file.Size()};
    if (options.range) {
        const RangeInFile cut = CutRange(*options.range, file.Size());
        if (!cut.note.empty()) err << "quarvel: " << QuotedName(path) << ": " << cut.note << '\n';
        range = cut.range;
    }
    // At most one piece, less for a shorter range, and never zero bytes even when the range is
    // empty.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(PieceBytes, std::max<std::int64_t>(range.Length(), 1))));
    std::string text;
    for (std::int64_t at = range.start; at < range.end;) {
        const std::int64_t want = std::min<std::int64_t>(static_cast<std::int64_t>(buffer.size()), range.end - at);
        const std::int64_t got = file.ReadAt(at, buffer.data(), want);
        // A short read fails either way: with the file's own read error if it has one, or else as
        // a file that ended early.
        if (got != want) return FileFailure(path, file.ReadFailed() ? ReadProblem(path) : "ended before the range did");
        const std::span<const std::uint8_t> piece(buffer.data(), static_cast<std::size_t>(got));
        text.clear();
        for (std::int64_t row = at; row < at + got; row += HexRowBytes) (text += CanonicalLine(RowAt(piece, at, row))) += '\n';
        if (!out.write(text.data(), static_cast<std::streamsize>(text.size())))
            return Failure{ExitFileError, "cannot write to standard output"};
        at += got;
    }
    if (!range.Empty()) out << EndLine(range.end) << '\n';
    return std::nullopt;
}
