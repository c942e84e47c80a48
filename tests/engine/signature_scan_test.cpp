// The signature scan on samples the real tools make (skipped, naming the package, where a
// tool is missing), on hand-built headers of formats no Debian tool writes, on each sample
// cut short and with a corrupted header, on all of them laid end to end, and on random bytes.

#include "engine/signature_scan.h"

#include "support/temp_files.h"

#include <QByteArray>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<SignatureHit> Scan(const std::string& path, ByteRange range = {}) {
    std::vector<SignatureHit> hits;
    SearchControl control;
    const SignatureCount count = ScanSignatures(path, range, [&](const SignatureHit& hit) { hits.push_back(hit); }, control);
    EXPECT_EQ(count.status, SearchStatus::Ok);
    EXPECT_EQ(count.hits, static_cast<std::int64_t>(hits.size()));
    return hits;
}

QByteArray ReadAll(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Put(QByteArray& bytes, int at, std::uint64_t value, int width, bool big = false) {
    for (int i = 0; i < width; ++i)
        bytes[at + (big ? width - 1 - i : i)] = static_cast<char>(value >> (8 * i));
}

// A PE32+ for x86-64 with two sections, the last ending at 0x600.
QByteArray HandMadePe() {
    QByteArray pe(0x600, '\0');
    pe[0] = 'M', pe[1] = 'Z';
    Put(pe, 0x3C, 0x80, 4);
    pe.replace(0x80, 4, QByteArray("PE\0\0", 4));
    Put(pe, 0x84, 0x8664, 2);
    Put(pe, 0x86, 2, 2);
    Put(pe, 0x94, 240, 2);
    Put(pe, 0x98, 0x20B, 2);
    Put(pe, 0x98 + 60, 0x200, 4);
    const int table = 0x98 + 240;
    for (int i = 0; i < 2; ++i) {
        pe.replace(table + 40 * i, 5, i ? ".data" : ".text");
        Put(pe, table + 40 * i + 16, 0x200, 4);
        Put(pe, table + 40 * i + 20, 0x200 + 0x200 * i, 4);
    }
    return pe;
}

// A 64-bit ARM64 Mach-O executable with one segment covering its 0x300 bytes.
QByteArray HandMadeMachO() {
    QByteArray macho(0x300, '\0');
    Put(macho, 0, 0xFEEDFACF, 4);
    Put(macho, 4, 0x0100000C, 4);
    Put(macho, 12, 2, 4);
    Put(macho, 16, 1, 4);
    Put(macho, 20, 72, 4);
    Put(macho, 32, 0x19, 4);
    Put(macho, 36, 72, 4);
    macho.replace(40, 6, "__TEXT");
    Put(macho, 32 + 40, 0, 8);
    Put(macho, 32 + 48, 0x300, 8);
    return macho;
}

QByteArray HandMadeGif() {
    return QByteArray::fromHex("47494638396101000100800000" "000000ffffff" "21f9040100000000" "2c000000000100010000" "02024401003b");
}

QByteArray HandMadePdf() {
    return QByteArray("%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type /Pages /Kids [] "
                      "/Count 0 >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n");
}

// Text lines: compressible, and holding no signature of their own.
QByteArray Payload() {
    QByteArray text;
    for (int line = 0; line < 6000; ++line) text += "line " + QByteArray::number(line * 7919 % 10007) + " of the payload\n";
    return text;
}

struct Sample {
    const char* type;      // the type reported (a prefix for the FAT variants)
    const char* package;   // what provides the tool; empty for a sample made here
    const char* command;   // run in the fixture folder; writes `sample`
    int corruptAt;         // a header byte whose change must make the scan refuse it
    std::uint8_t corruptTo;
};

const Sample Samples[] = {
    {"gzip", "gzip", "gzip -c -n payload > sample && printf x | gzip -c > /dev/null", 3, 0xE0},
    {"xz", "xz-utils", "xz -c payload > sample", 8, 0x00},
    {"zstd", "zstd", "zstd -q -c payload > sample", 4, 0x08},
    {"bzip2", "bzip2", "bzip2 -c payload > sample", 4, 0x00},
    {"zip", "zip", "zip -q sample.zip payload notes && mv sample.zip sample", 8, 0x77},
    {"7z", "p7zip-full", "7z a -bd -bso0 sample.7z payload && mv sample.7z sample", 8, 0x00},
    {"tar", "tar", "tar -cf sample payload notes", 148, '9'},
    {"cpio", "cpio", "printf 'payload\\nnotes\\n' | cpio -o -H newc --quiet > sample", 6, 'x'},
    {"ext4", "e2fsprogs", "truncate -s 2M sample && mkfs.ext4 -q -F -L quarvel sample", 1024 + 24, 0x7F},
    {"fat", "dosfstools", "mkfs.vfat -n QUARVEL -C sample 2048 > /dev/null", 12, 0x03},
    {"squashfs", "squashfs-tools", "mkdir -p tree && cp payload tree/ && mksquashfs tree sample -quiet -noappend -no-progress > /dev/null", 28, 9},
    {"uimage", "u-boot-tools", "mkimage -A arm -O linux -T kernel -C none -a 0 -e 0 -n quarvel -d notes sample > /dev/null", 4, 0x00},
    {"fdt", "device-tree-compiler", "printf '/dts-v1/;\\n/ { model = \"quarvel\"; };\\n' > t.dts && dtc -q -I dts -O dtb -o sample t.dts", 23, 0x50},
    {"gpt", "gdisk", "truncate -s 4M sample && sgdisk -n 1:2048:6143 sample > /dev/null", 512 + 16, 0x00},
    {"mbr", "fdisk", "truncate -s 4M sample && printf 'start=2048, type=83\\n' | sfdisk -q sample > /dev/null", 446, 0x33},
    {"elf", "", "cp /bin/true sample", 4, 9},
    {"png", "", "", 29, 0x00},
    {"gif", "", "", 4, '5'},
    {"pdf", "", "", 5, 'x'},
    {"pe", "", "", 0x80, 'X'},
    {"macho", "", "", 12, 0x7F},
};

bool TypeIs(const SignatureHit& hit, const char* type) { return hit.type.rfind(type, 0) == 0; }

class SampleDir : public FixtureDir {
public:
    SampleDir() {
        Write(QStringLiteral("payload"), Payload());
        Write(QStringLiteral("notes"), "a few words of notes\n");
    }

    // The bytes of the sample, made by its tool here; empty with `skip` set when the tool is missing.
    QByteArray Make(const Sample& sample, std::string& skip) {
        const std::string type = sample.type;
        if (type == "png") {
            QImage image(7, 5, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            image.save(QString::fromStdString(PathOf(QStringLiteral("sample"))), "PNG");
        } else if (type == "gif") {
            Write(QStringLiteral("sample"), HandMadeGif());
        } else if (type == "pdf") {
            Write(QStringLiteral("sample"), HandMadePdf());
        } else if (type == "pe") {
            Write(QStringLiteral("sample"), HandMadePe());
        } else if (type == "macho") {
            Write(QStringLiteral("sample"), HandMadeMachO());
        } else {
            QFile::remove(Folder() + "/sample");
            const std::string run = "cd '" + Folder().toStdString() + "' && export PATH=\"$PATH:/usr/sbin:/sbin\" && (" +
                                    sample.command + ") 2>/dev/null";
            if (std::system(run.c_str()) != 0) {
                skip = std::string("needs the tool from Debian package ") + sample.package;
                return {};
            }
        }
        return ReadAll(PathOf(QStringLiteral("sample")));
    }
};

class SignatureSample : public testing::TestWithParam<Sample> {};

// Whole, the sample is found at its start with its exact size; cut short, what is found there
// says so and claims no more than is left; with a header byte changed, it is not found.
TEST_P(SignatureSample, WholeTruncatedAndCorrupted) {
    const Sample& sample = GetParam();
    SampleDir dir;
    std::string skip;
    const QByteArray bytes = dir.Make(sample, skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_FALSE(bytes.isEmpty());

    const std::vector<SignatureHit> hits = Scan(dir.Write(QStringLiteral("whole"), bytes));
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].offset, 0);
    EXPECT_TRUE(TypeIs(hits[0], sample.type)) << hits[0].type;
    EXPECT_EQ(hits[0].size, bytes.size()) << hits[0].description;
    EXPECT_FALSE(hits[0].truncated) << hits[0].description << " " << *hits[0].size;
    EXPECT_FALSE(hits[0].description.empty());
    for (const SignatureHit& hit : hits) EXPECT_TRUE(hit.offset == 0 || hit.parent) << hit.type << " at " << hit.offset;

    const qsizetype cut = bytes.size() * 2 / 3;
    for (const SignatureHit& hit : Scan(dir.Write(QStringLiteral("cut"), bytes.left(cut)))) {
        EXPECT_LE(hit.offset + hit.size.value_or(0), cut) << hit.type;
        if (hit.offset == 0 && TypeIs(hit, sample.type)) {
            EXPECT_TRUE(hit.truncated) << hit.description;
        }
    }

    QByteArray corrupted = bytes;
    corrupted[sample.corruptAt] = static_cast<char>(sample.corruptTo);
    ASSERT_NE(corrupted, bytes);
    for (const SignatureHit& hit : Scan(dir.Write(QStringLiteral("corrupted"), corrupted)))
        EXPECT_FALSE(hit.offset == 0 && TypeIs(hit, sample.type)) << hit.description;
}

INSTANTIATE_TEST_SUITE_P(Formats, SignatureSample, testing::ValuesIn(Samples),
                         [](const testing::TestParamInfo<Sample>& info) { return std::string(info.param.type); });

// Every sample laid end to end with odd gaps: each is found at its exact offset with its exact
// size, as a hit of its own, and nothing else is found outside them.
TEST(ScanSignatures, ACompositeImageGivesEveryPartAtItsOffset) {
    SampleDir dir;
    QByteArray image;
    struct Part {
        const char* type;
        std::int64_t offset, size;
    };
    std::vector<Part> parts;
    for (const Sample& sample : Samples) {
        std::string skip;
        const QByteArray bytes = dir.Make(sample, skip);
        if (bytes.isEmpty()) continue;
        image += QByteArray(777 + static_cast<int>(parts.size()) * 13, 'x');
        parts.push_back({sample.type, image.size(), bytes.size()});
        image += bytes;
    }
    image += QByteArray(100, 'x');
    const std::vector<SignatureHit> hits = Scan(dir.Write(QStringLiteral("image"), image));
    std::vector<const SignatureHit*> top;
    for (const SignatureHit& hit : hits)
        if (!hit.parent) top.push_back(&hit);
    ASSERT_EQ(top.size(), parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(parts[i].type);
        EXPECT_TRUE(TypeIs(*top[i], parts[i].type)) << top[i]->type;
        EXPECT_EQ(top[i]->offset, parts[i].offset);
        EXPECT_EQ(top[i]->size, parts[i].size);
    }
}

// The scan looks at sixteen positions at once: a magic is found at every place in such a
// group (its second byte in the next group at the last), and at the ends of the pieces the
// file is read in (4 MiB each).
TEST(ScanSignatures, AMagicIsFoundAtEveryAlignmentAndAcrossPieces) {
    constexpr std::int64_t Piece = std::int64_t{4} << 20;
    const QByteArray samples[] = {HandMadeGif(), HandMadePe(), HandMadeMachO()};
    const char* const types[] = {"gif", "pe", "macho"};
    std::vector<std::int64_t> offsets;
    for (std::int64_t shift = 0; shift <= 16; ++shift) offsets.push_back(shift * 2000 + shift);
    for (const std::int64_t at : {Piece - 4000 - 16, Piece - 2000 - 15, Piece - 1, Piece + 2000 + 1}) offsets.push_back(at);
    QByteArray image(static_cast<qsizetype>(Piece + 5000), 'x');
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const QByteArray& sample = samples[i % 3];
        image.replace(static_cast<qsizetype>(offsets[i]), sample.size(), sample);
    }
    SampleDir dir;
    const std::vector<SignatureHit> hits = Scan(dir.Write(QStringLiteral("image"), image));
    ASSERT_EQ(hits.size(), offsets.size());
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        EXPECT_EQ(hits[i].offset, offsets[i]);
        EXPECT_EQ(hits[i].type, types[i % 3]);
        EXPECT_EQ(hits[i].size, samples[i % 3].size());
    }
}

// Files inside an archive's extent are reported, marked as inside it; the archive's own
// member headers are not reported as archives again.
TEST(ScanSignatures, HitsInsideAnotherAreMarkedAsItsChildren) {
    SampleDir dir;
    if (std::system(("cd '" + dir.Folder().toStdString() + "' && gzip -k payload && tar -cf both.tar notes payload.gz payload").c_str()) != 0)
        GTEST_SKIP() << "needs gzip and tar";
    const std::vector<SignatureHit> hits = Scan(dir.PathOf(QStringLiteral("both.tar")));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].type, "tar");
    EXPECT_EQ(hits[1].type, "gzip");
    EXPECT_EQ(hits[1].parent, 0);
    EXPECT_EQ(hits[1].offset, 3 * 512);
}

// Random bytes hold thousands of chance matches of the short magics; none may survive.
void ExpectNoHitInRandomBytes(std::int64_t size) {
    FixtureDir dir;
    const std::string path = dir.PathOf(QStringLiteral("random"));
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    std::uint64_t state = 0x243F6A8885A308D3ull;
    std::vector<std::uint64_t> block(1 << 17);
    for (std::int64_t done = 0; done < size; done += static_cast<std::int64_t>(block.size() * 8)) {
        for (std::uint64_t& word : block) {
            std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
        file.write(reinterpret_cast<const char*>(block.data()), static_cast<qint64>(block.size() * 8));
    }
    file.close();
    for (const SignatureHit& hit : Scan(path)) ADD_FAILURE() << hit.type << " at " << hit.offset << ": " << hit.description;
}

TEST(ScanSignatures, RandomBytesGiveNoHit) { ExpectNoHitInRandomBytes(std::int64_t{32} << 20); }
TEST(ScanSignaturesSlow, HundredsOfMebibytesOfRandomBytesGiveNoHit) { ExpectNoHitInRandomBytes(std::int64_t{384} << 20); }

TEST(ScanSignatures, ARangeLimitsTheHitsAndTheirExtents) {
    SampleDir dir;
    QByteArray image = QByteArray(1000, 'x') + HandMadeGif() + QByteArray(50, 'x') + HandMadePe();
    const std::string path = dir.Write(QStringLiteral("image"), image);
    const std::vector<SignatureHit> all = Scan(path);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].offset, 1000 + HandMadeGif().size() + 50);
    const std::vector<SignatureHit> first = Scan(path, {900, 1000 + HandMadeGif().size() + 60});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].type, "gif");
}

TEST(ScanSignatures, AMissingFileCannotBeOpenedAndCancelStops) {
    SearchControl control;
    EXPECT_EQ(ScanSignatures("/nonexistent/quarvel", {}, {}, control).status, SearchStatus::CantOpen);
    SampleDir dir;
    control.cancel = true;
    EXPECT_EQ(ScanSignatures(dir.PathOf(QStringLiteral("payload")), {}, {}, control).status, SearchStatus::Cancelled);
}

}  // namespace
