// The signature scan on input made to make it slow, wrong or crash: archives of thousands of
// members made by the real tools, short headers repeated by the ten thousand, a deflate bomb
// many headers lead to, stuffed JPEG data, header fields that overflow, nesting past the depth
// kept. The work is asserted through the scan's own counter (bytes read and decoded), never a
// clock, so a quadratic path fails on any machine.

#include "engine/signature_scan.h"

#include "support/temp_files.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Scanned {
    SignatureCount count;
    std::vector<SignatureHit> hits;
    std::int64_t size = 0;
    std::int64_t reported = 0;  // the sizes of the hits told, added up
};

Scanned Scan(const std::string& path) {
    Scanned scanned;
    SearchControl control;
    scanned.count = ScanSignatures(path, {}, [&](const SignatureHit& hit) { scanned.hits.push_back(hit); }, control);
    EXPECT_EQ(scanned.count.status, SearchStatus::Ok);
    scanned.size = control.size.load();
    for (const SignatureHit& hit : scanned.hits) scanned.reported += hit.size.value_or(0);
    return scanned;
}

// The bound the scan states, and a tighter one for the case: a fixed look at each header
// validated, then at most `perByte` bytes of work for each byte of the file.
void ExpectWorkBound(const Scanned& scanned, std::int64_t perByte, std::int64_t perHeader = 4096) {
    const SignatureCount& count = scanned.count;
    const std::int64_t work = count.bytesRead + count.bytesDecoded;
    EXPECT_LE(work, ScanWorkPerHeader * count.validations + ScanWorkPerByte * (scanned.size + scanned.reported));
    EXPECT_LE(work, perHeader * count.validations + perByte * scanned.size)
        << "read " << count.bytesRead << ", decoded " << count.bytesDecoded << ", " << count.validations
        << " headers, file " << scanned.size;
}

void Put(QByteArray& bytes, qsizetype at, std::uint64_t value, int width, bool big = false) {
    for (int i = 0; i < width; ++i) bytes[at + (big ? width - 1 - i : i)] = static_cast<char>(value >> (8 * i));
}

std::uint32_t Crc(const QByteArray& bytes, qsizetype at, qsizetype length) {
    return static_cast<std::uint32_t>(::crc32_z(0, reinterpret_cast<const Bytef*>(bytes.constData() + at), static_cast<std::size_t>(length)));
}

bool RunIn(const FixtureDir& dir, const std::string& command) {
    const std::string run = "cd '" + dir.Folder().toStdString() + "' && (" + command + ") >/dev/null 2>&1";
    return std::system(run.c_str()) == 0;
}

// Archives of thousands of empty files, made by the real tools: the members are told by the
// archive's one walk, never walked again from each member header.
struct ArchiveCase {
    const char* type;
    const char* package;
    const char* command;  // makes `archive` from the files f1..f2000
    const char* members;  // the start of the description
};

const ArchiveCase ArchiveCases[] = {
    {"tar", "tar", "tar -cf archive f*", "2000 members"},
    {"cpio", "cpio", "ls f* | cpio -o -H newc --quiet > archive", "2000 entries"},
    {"zip", "zip", "zip -q archive.zip f* && mv archive.zip archive", "2000 entries"},
};

class ManyMembers : public testing::TestWithParam<ArchiveCase> {};

TEST_P(ManyMembers, AreWalkedOnce) {
    const ArchiveCase& archive = GetParam();
    FixtureDir dir;
    if (!RunIn(dir, "for i in $(seq 2000); do : > f$i; done && " + std::string(archive.command)))
        GTEST_SKIP() << "needs the tool from Debian package " << archive.package;
    const Scanned scanned = Scan(dir.PathOf(QStringLiteral("archive")));
    ASSERT_EQ(scanned.hits.size(), 1u);
    EXPECT_EQ(scanned.hits[0].type, archive.type);
    EXPECT_EQ(scanned.hits[0].size, scanned.size);
    EXPECT_EQ(scanned.hits[0].description.rfind(archive.members, 0), 0u) << scanned.hits[0].description;
    // The member headers are passed by, not validated as archives of their own.
    EXPECT_LT(scanned.count.validations, 20);
    ExpectWorkBound(scanned, 4);
}

INSTANTIATE_TEST_SUITE_P(Archives, ManyMembers, testing::ValuesIn(ArchiveCases),
                         [](const testing::TestParamInfo<ArchiveCase>& info) { return std::string(info.param.type); });

// Short headers repeated by the ten thousand, each of whose checks reads on to an end marker,
// a trailer or a chain's end far ahead: the searches are shared, so the work stays linear.
struct RepeatCase {
    const char* name;
    const char* type;  // what each header is told as
    std::size_t hits;  // how many there are
    std::function<QByteArray()> make;
};

QByteArray Repeated(const QByteArray& unit, int count) {
    QByteArray bytes;
    bytes.reserve(unit.size() * count);
    for (int i = 0; i < count; ++i) bytes += unit;
    return bytes;
}

QByteArray XzStreamHeader(std::uint8_t check) {
    QByteArray header = QByteArray::fromHex("FD377A585A00");
    header += '\0';
    header += static_cast<char>(check);
    header += QByteArray(4, '\0');
    Put(header, 8, Crc(header, 6, 2), 4);
    return header;
}

// zstd frames chained through their blocks: frame i's one raw block holds the frames after it
// and ends where theirs do, then all go on through one long chain of one-byte RLE blocks.
QByteArray ChainedZstdFrames(int frames, int chain) {
    QByteArray bytes;
    const qsizetype common = 9 * qsizetype{frames};
    for (int i = 0; i < frames; ++i) {
        bytes += QByteArray::fromHex("28B52FFD0000");
        QByteArray block(3, '\0');
        Put(block, 0, static_cast<std::uint64_t>(common - bytes.size() - 3) << 3, 3);  // raw, not last
        bytes += block;
    }
    for (int i = 0; i < chain; ++i) bytes += QByteArray::fromHex(i + 1 < chain ? "0A000000" : "0B000000");
    return bytes;
}

// A frame header and a scan header whose entropy-coded data is nothing but stuffed FF bytes.
QByteArray StuffedScan(int stuffed) {
    QByteArray scan = QByteArray::fromHex("FFC0000B" "080001000101" "011100" "FFDA0008010100003F00");
    scan += Repeated(QByteArray::fromHex("FF00"), stuffed);
    scan += QByteArray::fromHex("FFD9");
    return scan;
}

QByteArray StuffedJpeg(int stuffed) { return QByteArray::fromHex("FFD8") + StuffedScan(stuffed); }

// Pictures whose first segment (APP0) skips the pictures after it: all share one scan's data.
QByteArray JpegsSharingTheirData(int pictures, int stuffed) {
    QByteArray bytes;
    const qsizetype common = 6 * qsizetype{pictures};
    for (int i = 0; i < pictures; ++i) {
        QByteArray head = QByteArray::fromHex("FFD8FFE00000");
        Put(head, 4, static_cast<std::uint64_t>(common - 6 * i - 4), 2, true);
        bytes += head;
    }
    return bytes + StuffedScan(stuffed);
}

const RepeatCase RepeatCases[] = {
    {"Bzip2Headers", "bzip2", 40000, [] { return Repeated("BZh91AY&SY", 40000); }},
    {"XzHeaders", "xz", 0, [] { return Repeated(XzStreamHeader(1), 40000); }},
    {"PdfHeaders", "pdf", 20000, [] { return Repeated("%PDF-1.4\n1 0 obj\n", 20000) + "%%EOF\n"; }},
    {"ChainedZstdFrames", "zstd", 10000, [] { return ChainedZstdFrames(10000, 50000); }},
    {"ZipEntriesWithoutTheirDescriptors", "zip", 20000, [] { return Repeated(QByteArray::fromHex("504B0304140008000000000000000000000000000000000000000100" "0000") + "a", 20000); }},
    {"StuffedJpeg", "jpeg", 1, [] { return StuffedJpeg(1 << 20); }},
    {"JpegsSharingTheirData", "jpeg", 2000, [] { return JpegsSharingTheirData(2000, 100000); }},
};

class RepeatedHeaders : public testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatedHeaders, ShareOneSearch) {
    const RepeatCase& repeat = GetParam();
    FixtureDir dir;
    const Scanned scanned = Scan(dir.Write(QStringLiteral("repeated"), repeat.make()));
    EXPECT_EQ(scanned.hits.size(), repeat.hits);
    for (const SignatureHit& hit : scanned.hits) {
        EXPECT_EQ(hit.type, repeat.type) << hit.offset;
        // Each is proved to the same end (the end marker, the trailer, the chain's last block).
        EXPECT_EQ(hit.offset + hit.size.value_or(-1), scanned.size) << hit.offset << " " << hit.description;
    }
    ExpectWorkBound(scanned, 4);
}

INSTANTIATE_TEST_SUITE_P(Searches, RepeatedHeaders, testing::ValuesIn(RepeatCases),
                         [](const testing::TestParamInfo<RepeatCase>& info) { return std::string(info.param.name); });

// Many gzip headers whose extra fields all lead to one deflate bomb: it is inflated once, and
// only up to the output cap, which the description says.
TEST(ScanSignatures, ADeflateBombIsDecodedOnceUpToTheCap) {
    std::vector<std::uint8_t> zeros(std::size_t{64} << 20, 0);
    z_stream stream{};
    ASSERT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray bomb(static_cast<qsizetype>(deflateBound(&stream, zeros.size())), '\0');
    stream.next_in = zeros.data();
    stream.avail_in = static_cast<uInt>(zeros.size());
    stream.next_out = reinterpret_cast<Bytef*>(bomb.data());
    stream.avail_out = static_cast<uInt>(bomb.size());
    ASSERT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    bomb.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);

    constexpr int Headers = 4000;
    QByteArray bytes;
    for (int i = 0; i < Headers; ++i) {
        QByteArray header = QByteArray::fromHex("1F8B0804000000000003") + QByteArray(2, '\0');
        Put(header, 10, static_cast<std::uint64_t>(12 * (Headers - i - 1)), 2);  // the extra field spans the headers after it
        bytes += header;
    }
    bytes += bomb + QByteArray(8, '\0');
    FixtureDir dir;
    const Scanned scanned = Scan(dir.Write(QStringLiteral("bomb"), bytes));
    ASSERT_EQ(scanned.hits.size(), static_cast<std::size_t>(Headers));
    for (const SignatureHit& hit : scanned.hits) {
        EXPECT_EQ(hit.type, "gzip");
        EXPECT_FALSE(hit.size.has_value()) << hit.offset;
        EXPECT_NE(hit.description.find("decoding stopped"), std::string::npos) << hit.description;
    }
    EXPECT_LE(scanned.count.bytesDecoded, 2 * (std::int64_t{64} << 10) + 64 * scanned.size);
    ExpectWorkBound(scanned, 80);
}

// A stream header naming each of the sixteen check types, before a block header with its CRC:
// 92 bytes in all. The reserved ones are named as unknown, never read past a table.
TEST(ScanSignatures, EveryXzCheckTypeIsNamed) {
    FixtureDir dir;
    for (int check = 0; check < 16; ++check) {
        SCOPED_TRACE(check);
        QByteArray bytes = XzStreamHeader(static_cast<std::uint8_t>(check));
        QByteArray block = QByteArray::fromHex("01000000");
        block += QByteArray(4, '\0');
        Put(block, 4, Crc(block, 0, 4), 4);
        bytes += block + QByteArray(72, '\0');
        ASSERT_EQ(bytes.size(), 92);
        const Scanned scanned = Scan(dir.Write(QStringLiteral("xz"), bytes));
        ASSERT_EQ(scanned.hits.size(), 1u);
        const bool named = check == 0 || check == 1 || check == 4 || check == 10;
        EXPECT_EQ(scanned.hits[0].description.find("unknown") == std::string::npos, named) << scanned.hits[0].description;
    }
}

// Header fields whose sum, product or shift leaves the range: each crafted input is refused
// (or told as unchecked), never reported with a wrapped figure.
QByteArray XzWithIndex(std::uint64_t unpackedEach) {
    QByteArray bytes = XzStreamHeader(0) + QByteArray(16, '\x55');  // four "blocks" of 4 bytes
    QByteArray index("\0\x04", 2);
    for (int r = 0; r < 4; ++r) {
        index += '\x04';
        for (std::uint64_t v = unpackedEach;; v >>= 7) {
            index += static_cast<char>((v & 0x7F) | (v >= 0x80 ? 0x80 : 0));
            if (v < 0x80) break;
        }
    }
    while ((index.size() + 4) % 4) index += '\0';
    index += QByteArray(4, '\0');
    Put(index, index.size() - 4, Crc(index, 0, index.size() - 4), 4);
    QByteArray footer(12, '\0');
    Put(footer, 4, static_cast<std::uint64_t>(index.size() / 4 - 1), 4);
    footer.replace(10, 2, "YZ");
    Put(footer, 0, Crc(footer, 4, 6), 4);
    return bytes + index + footer;
}

QByteArray Squashfs(int blockLog) {
    QByteArray sb(4096, '\0');
    sb.replace(0, 4, "hsqs");
    Put(sb, 4, 1, 4);
    Put(sb, 12, 4096, 4);
    Put(sb, 20, 1, 2);
    Put(sb, 22, static_cast<std::uint64_t>(blockLog), 2);
    Put(sb, 28, 4, 2);
    Put(sb, 40, 4096, 8);
    for (int at = 48; at <= 88; at += 8) Put(sb, at, ~std::uint64_t{0}, 8);
    return sb;
}

QByteArray Gpt(std::uint64_t tableLba) {
    QByteArray disk(8192, '\0');
    QByteArray header(92, '\0');
    header.replace(0, 8, "EFI PART");
    Put(header, 8, 0x00010000, 4);
    Put(header, 12, 92, 4);
    Put(header, 24, 1, 8);
    Put(header, 32, 15, 8);   // the backup header, in the last sector
    Put(header, 40, 4, 8);
    Put(header, 48, 14, 8);
    Put(header, 72, tableLba, 8);
    Put(header, 80, 128, 4);
    Put(header, 84, 128, 4);
    Put(header, 16, Crc(header, 0, 92), 4);
    disk.replace(512, header.size(), header);
    disk[510] = '\x55', disk[511] = '\xAA';
    return disk;
}

struct FieldCase {
    const char* name;
    const char* type;
    std::function<QByteArray()> make;
    bool found;              // whether a hit of the type may be told
    const char* mustSay;     // then its description says this
};

const FieldCase FieldCases[] = {
    {"XzIndexSizesInRange", "xz", [] { return XzWithIndex(1000); }, true, "4 blocks, 3.9 KiB unpacked"},
    {"XzIndexSizesOverflow", "xz", [] { return XzWithIndex((std::uint64_t{1} << 62) - 1); }, false, ""},
    {"SquashfsBlockLog12", "squashfs", [] { return Squashfs(12); }, true, "gzip"},
    {"SquashfsBlockLog76", "squashfs", [] { return Squashfs(76); }, false, ""},
    {"GptTableBeyondTheBackup", "gpt", [] { return Gpt(1000); }, false, ""},
    {"GptTableAtLba2Pow62", "gpt", [] { return Gpt(std::uint64_t{1} << 62); }, false, ""},
    {"GptTableMissingFromTheFile", "gpt", [] { QByteArray disk = Gpt(2); return disk.left(1024); }, true, "unchecked"},
};

class HeaderFields : public testing::TestWithParam<FieldCase> {};

TEST_P(HeaderFields, AreCombinedWithChecks) {
    const FieldCase& field = GetParam();
    FixtureDir dir;
    const Scanned scanned = Scan(dir.Write(QStringLiteral("crafted"), field.make()));
    int told = 0;
    for (const SignatureHit& hit : scanned.hits) {
        if (hit.type != field.type) continue;
        ++told;
        EXPECT_TRUE(field.found) << hit.description;
        EXPECT_NE(hit.description.find(field.mustSay), std::string::npos) << hit.description;
        EXPECT_EQ(hit.description.find(" -"), std::string::npos) << hit.description;
    }
    if (field.found) {
        EXPECT_EQ(told, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Crafted, HeaderFields, testing::ValuesIn(FieldCases),
                         [](const testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

// U-Boot images nested 400 deep, each holding the rest: every one names the one just outside
// it as its parent, past the 256 levels the scan follows too.
TEST(ScanSignatures, NestingDeeperThanTheDepthKeptNamesTheNearestParent) {
    constexpr int Levels = 400;
    const qsizetype total = 64 * qsizetype{Levels} + 100;
    QByteArray bytes(total, 'x');
    for (int level = 0; level < Levels; ++level) {
        QByteArray head(64, '\0');
        Put(head, 0, 0x27051956, 4, true);
        Put(head, 12, static_cast<std::uint64_t>(total - 64 * (level + 1)), 4, true);
        head.replace(32, 5, "inner");
        Put(head, 4, Crc(head, 0, 64), 4, true);
        bytes.replace(64 * level, 64, head);
    }
    FixtureDir dir;
    const Scanned scanned = Scan(dir.Write(QStringLiteral("nested"), bytes));
    ASSERT_EQ(scanned.hits.size(), static_cast<std::size_t>(Levels));
    EXPECT_FALSE(scanned.hits[0].parent);
    for (int level = 1; level < Levels; ++level) {
        const SignatureHit& hit = scanned.hits[static_cast<std::size_t>(level)];
        EXPECT_EQ(hit.offset, 64 * level);
        EXPECT_EQ(hit.parent, level - 1) << "level " << level;
        EXPECT_EQ(hit.parentOffset, 64 * (level - 1)) << "level " << level;
    }
}

// The process's peak resident memory (VmHWM) in bytes since the peak was last set back.
std::int64_t PeakBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    return -1;
}

// 54 MB of tiny zstd frames, six million hits: told as found, none kept, so the peak memory of
// the scan stays far below what keeping them would take.
// AddressSanitizer keeps freed memory in quarantine on purpose, so there the peak grows by
// design; the scan still runs, for the sanitizers to watch.
constexpr bool PeakMemoryMeansSomething =
#if defined(__SANITIZE_ADDRESS__)
    false;
#else
    true;
#endif

TEST(ScanSignaturesSlow, MillionsOfHitsInFlatMemory) {
    const QByteArray frame = QByteArray::fromHex("28B52FFD2000010000");  // one empty block
    FixtureDir dir;
    const std::string path = dir.PathOf(QStringLiteral("frames"));
    {
        const QByteArray block = Repeated(frame, 1 << 16);
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < 92; ++i) file.write(block);
    }
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::int64_t before = PeakBytes();
    std::int64_t hits = 0;
    SearchControl control;
    const SignatureCount count = ScanSignatures(path, {}, [&](const SignatureHit& hit) { hits += hit.type == "zstd"; }, control);
    EXPECT_EQ(count.status, SearchStatus::Ok);
    EXPECT_EQ(hits, std::int64_t{92} << 16);
    if (PeakMemoryMeansSomething && before > 0) {
        EXPECT_LT(PeakBytes() - before, std::int64_t{32} << 20);
    }
}

}  // namespace
