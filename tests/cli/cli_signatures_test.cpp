// --signatures, --yara and --carve-signatures, run in-process on images assembled from the
// output of real tools (gzip, Qt's PNG writer) and rule files written here.

#include "cli/cli_signatures.h"

#include "cli/cli_run.h"
#include "support/temp_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pipes the bytes through the external gzip tool. -c sends the stream to standard output, and -n
// leaves the name and timestamp out of the header. The result is empty when gzip cannot start or
// exits non-zero, and callers treat that as a reason to skip.
QByteArray Gzipped(const QByteArray& bytes) {
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-c"), QStringLiteral("-n")});
    if (!gzip.waitForStarted()) return {};
    gzip.write(bytes);
    // Closing the write channel gives gzip its end of input; without it gzip would wait for more
    // and waitForFinished would run out its time.
    gzip.closeWriteChannel();
    gzip.waitForFinished();
    return gzip.exitCode() == 0 ? gzip.readAllStandardOutput() : QByteArray();
}

// Encodes a 20 by 10 solid-colour image to PNG in memory through a QBuffer, so the bytes are
// exactly what Qt's PNG writer produces. The result is empty if the save fails.
QByteArray Png() {
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(0x336699);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Repeats the 45-character sentence until there are at least size bytes, then cuts to exactly
// size. For example, Text(5000) builds 112 copies (5040 bytes) and keeps the first 5000. The
// repetitive text compresses well, which keeps the gzip stream small.
QByteArray Text(int size) {
    QByteArray text;
    while (text.size() < size) text += "the quick brown fox jumps over the lazy dog; ";
    return text.left(size);
}

// "x" padding, a gzip stream at 1000, "secret" at 3000, a PNG at 5000, padding to 7000.
struct Image {
    // Members are initialised in declaration order before the constructor body runs, so gzip and
    // png already hold their bytes when Image() places them.
    QByteArray gzip = Gzipped(Text(5000));
    QByteArray png = Png();
    QByteArray bytes;
    Image() {
        bytes = QByteArray(7000, 'x');
        // Replacing exactly gzip.size() bytes with gzip.size() bytes overwrites in place and keeps
        // the 7000-byte length. It only stays clear of "secret" at 3000 when the stream is shorter
        // than 2000 bytes, which Ok() checks.
        bytes.replace(1000, gzip.size(), gzip);
        bytes.replace(3000, 6, "secret");
        bytes.replace(5000, png.size(), png);
    }
    // Tests skip unless gzip ran, its stream ends before offset 3000, and the PNG was written.
    [[nodiscard]] bool Ok() const { return !gzip.isEmpty() && gzip.size() < 2000 && !png.isEmpty(); }
};

// A multi-line rule tagged demo that matches the literal secret; the tests expect its hits as type
// yara:Secret with the tag and string id in the description.
const QByteArray SecretRule = "rule Secret : demo {\n strings:\n  $s = \"secret\"\n condition:\n  $s\n}\n";

// Builds the expected size column of output rows from the actual stream lengths.
std::string Num(qsizetype n) { return std::to_string(n); }

TEST(SignaturesOption, EveryPartAtItsOffsetWithItsSizeInEachFormat) {
    const Image image;
    if (!image.Ok()) GTEST_SKIP() << "needs gzip";
    FixtureDir dir;
    const std::string path = dir.Write(QStringLiteral("image.bin"), image.bytes);

    // Without --format the output is CSV, with a header row first.
    const CliRun csv = RunCli({"--signatures", path});
    EXPECT_EQ(csv.status, ExitSuccess) << csv.err;
    const std::string header = "offset,type,size,confidence,description\n";
    // rfind(x, 0) == 0 is a starts-with check: the header must open the output.
    ASSERT_EQ(csv.out.rfind(header, 0), 0u) << csv.out;
    // Anchoring on "\n" makes the match start a row. The size column must equal the gzip stream's
    // own length, so the scan measured where the stream ends rather than reporting up to the end
    // of the file.
    EXPECT_NE(csv.out.find("\n1000,gzip," + Num(image.gzip.size()) + ","), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find("\n5000,png," + Num(image.png.size()) + ","), std::string::npos) << csv.out;
    // Rows come out in offset order.
    EXPECT_LT(csv.out.find("\n1000,gzip"), csv.out.find("\n5000,png"));

    const CliRun tsv = RunCli({"--signatures", "--format", "tsv", path});
    // TSV keeps the same header, tab-separated, and its first row is the gzip hit because that is
    // the lowest offset.
    EXPECT_EQ(tsv.out.rfind("offset\ttype\tsize\tconfidence\tdescription\n1000\tgzip\t" + Num(image.gzip.size()) + "\t", 0), 0u)
        << tsv.out;
    const CliRun jsonl = RunCli({"--signatures", "--format", "jsonl", path});
    // JSONL has no header: each hit is one object per line, and the first line is the gzip hit.
    EXPECT_EQ(jsonl.out.rfind("{\"offset\": 1000, \"type\": \"gzip\", \"size\": " + Num(image.gzip.size()) + ", ", 0), 0u)
        << jsonl.out;
    const CliRun json = RunCli({"--signatures", "--format", "json", path});
    // JSON wraps the objects in an array indented by two spaces and ends with "}\n]\n".
    EXPECT_EQ(json.out.rfind("[\n  {\"offset\": 1000", 0), 0u) << json.out;
    EXPECT_EQ(json.out.substr(json.out.size() - 4), "}\n]\n");
}

TEST(SignaturesOption, NoHitIsStatusOneWithTheHeaderAloneAndAMissingFileTwo) {
    FixtureDir dir;
    // 10000 bytes of plain text that contain no signature.
    const std::string plain = dir.Write(QStringLiteral("plain"), Text(10000));
    const CliRun none = RunCli({"--signatures", plain});
    // Status 1 means the scan finished and found nothing, distinct from success and from errors.
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "offset,type,size,confidence,description\n");
    const CliRun jsonl = RunCli({"--signatures", "--format", "jsonl", plain});
    EXPECT_EQ(jsonl.status, 1);
    // JSONL prints nothing at all when there are no hits, since it has no header.
    EXPECT_EQ(jsonl.out, "");
    // One unreadable file among several gives status 2, and the error names it.
    const CliRun missing = RunCli({"--signatures", plain, dir.PathOf(QStringLiteral("missing"))});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("missing"), std::string::npos) << missing.err;
}

TEST(SignaturesOption, SeveralFilesInTheirOrderWithAFileColumn) {
    const Image image;
    if (!image.Ok()) GTEST_SKIP() << "needs gzip";
    FixtureDir dir;
    const std::string a = dir.Write(QStringLiteral("a"), image.bytes);
    const std::string b = dir.Write(QStringLiteral("b"), Text(3000));
    // File c has the same PNG at offset 300, behind 300 bytes of 'y'.
    const std::string c = dir.Write(QStringLiteral("c"), QByteArray(300, 'y') + image.png);
    // Three jobs may scan in parallel, yet the rows must still follow the order of the arguments,
    // as the checks below show.
    const CliRun run = RunCli({"--signatures", "--jobs", "3", a, b, c});
    EXPECT_EQ(run.status, ExitSuccess) << run.err;
    // With more than one FILE, a leading file column says which file each row came from.
    const std::string expected = "file,offset,type,size,confidence,description\n";
    ASSERT_EQ(run.out.rfind(expected, 0), 0u);
    const auto gzipRow = run.out.find(a + ",1000,gzip,");
    const auto pngRow = run.out.find(a + ",5000,png,");
    const auto otherPng = run.out.find(c + ",300,png," + Num(image.png.size()) + ",");
    ASSERT_NE(gzipRow, std::string::npos) << run.out;
    ASSERT_NE(otherPng, std::string::npos) << run.out;
    EXPECT_LT(gzipRow, pngRow);
    EXPECT_LT(pngRow, otherPng);
    // File b has no hits, so its path never appears in the output.
    EXPECT_EQ(run.out.find(b), std::string::npos);
}

TEST(SignaturesOption, ARangeLimitsTheScan) {
    const Image image;
    if (!image.Ok()) GTEST_SKIP() << "needs gzip";
    FixtureDir dir;
    const std::string path = dir.Write(QStringLiteral("image.bin"), image.bytes);
    // The range 4000:7000 leaves out the gzip stream at 1000. The PNG is still reported at 5000,
    // so offsets stay relative to the start of the file, not the range.
    const CliRun run = RunCli({"--signatures", "--range", "4000:7000", path});
    EXPECT_EQ(run.status, ExitSuccess) << run.err;
    EXPECT_EQ(run.out.find("gzip"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n5000,png,"), std::string::npos) << run.out;
}

TEST(YaraOption, RuleMatchesAloneOrMergedInOffsetOrder) {
    const Image image;
    if (!image.Ok()) GTEST_SKIP() << "needs gzip";
    FixtureDir dir;
    const std::string path = dir.Write(QStringLiteral("image.bin"), image.bytes);
    const std::string rules = dir.Write(QStringLiteral("secret.yar"), SecretRule);
    const std::string other = dir.Write(QStringLiteral("absent.yar"), "rule Absent { strings: $a = \"nowhere\" condition: $a }");

    // --yara can be repeated. Without --signatures only rule hits are listed, and a rule file with
    // no match adds no rows.
    const CliRun alone = RunCli({"--yara", rules, "--yara", other, path});
    EXPECT_EQ(alone.status, ExitSuccess) << alone.err;
    // Each string hit is a row: the type is yara: plus the rule name, the size is the string
    // length (6), the confidence is 100, and the description lists tags and then the string id.
    EXPECT_EQ(alone.out, "offset,type,size,confidence,description\n3000,yara:Secret,6,100,tags demo; string $s\n");

    // Rule hits and signature hits merge into one list sorted by offset, so the yara hit at 3000
    // falls between gzip and png.
    const CliRun both = RunCli({"--signatures", "--yara", rules, path});
    EXPECT_EQ(both.status, ExitSuccess) << both.err;
    const auto gzip = both.out.find("\n1000,gzip,");
    const auto secret = both.out.find("\n3000,yara:Secret,6,");
    const auto png = both.out.find("\n5000,png,");
    ASSERT_NE(secret, std::string::npos) << both.out;
    EXPECT_LT(gzip, secret);
    EXPECT_LT(secret, png);

    // Rules that compile but match nothing give the same status 1 as a signature scan without
    // hits.
    const CliRun unmatched = RunCli({"--yara", other, path});
    EXPECT_EQ(unmatched.status, 1) << unmatched.out;
}

TEST(YaraOption, ARuleFileThatDoesNotCompileIsNamedWithItsLineAndNothingIsScanned) {
    FixtureDir dir;
    const std::string path = dir.Write(QStringLiteral("data"), QByteArray("secret"));
    const std::string good = dir.Write(QStringLiteral("good.yar"), SecretRule);
    // The condition names $b, which the rule never declares, so libyara rejects the file.
    const std::string bad = dir.Write(QStringLiteral("bad.yar"), "rule Broken {\n strings:\n  $a = \"x\"\n condition:\n  $b\n}\n");
    // One rule file that fails to compile stops the whole run: nothing is printed, not even the
    // signature scan or the good rule's hits, and the status is 2.
    const CliRun run = RunCli({"--signatures", "--yara", good, "--yara", bad, path});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // libyara names the line where the rule ends, where it found the string missing.
    EXPECT_NE(run.err.find(bad + ":6: undefined string \"$b\""), std::string::npos) << run.err;
    // A missing rule file is also status 2, and the error names it.
    const CliRun missing = RunCli({"--yara", dir.PathOf(QStringLiteral("none.yar")), path});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("none.yar"), std::string::npos) << missing.err;
}

TEST(YaraOption, ARuleThatRunsTooLongEndsWithANoteStatusTwoAndTheSignaturesStillCome) {
    const Image image;
    if (!image.Ok()) GTEST_SKIP() << "needs gzip";
    FixtureDir dir;
    // Appending 200 KiB of 'z' makes filesize 211800, so the nested loops below need about 4.5e10
    // evaluations, far beyond one second.
    const std::string path = dir.Write(QStringLiteral("image.bin"), image.bytes + QByteArray(200 << 10, 'z'));
    // uint8 sums are never negative, so the condition can only finish by visiting every pair; the
    // rule is built to run out the timeout.
    const std::string endless = dir.Write(QStringLiteral("endless.yar"),
                                          "rule endless { condition: for all i in (0..filesize) : "
                                          "( for all j in (0..filesize) : ( uint8(i) + uint8(j) >= 0 ) ) }");
    // --yara-timeout takes whole seconds and is only accepted together with --yara.
    const CliRun run = RunCli({"--signatures", "--yara", endless, "--yara-timeout", "1", path});
    // The rules' matches are not known: status 2, never success or "no hit".
    EXPECT_EQ(run.status, 2) << run.err;
    // The timeout is reported on standard error, and the built-in signature hits are still
    // printed.
    EXPECT_NE(run.err.find("longer than 1 s"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("\n1000,gzip,"), std::string::npos) << run.out;
}

// A string that matches at every byte of a little over 1 MiB: libyara keeps a million of
// its matches and the list says so in every format, with status 2 where it said success.
TEST(YaraOption, AStringPastLibyarasLimitIsNotedWithStatusTwoInEveryFormat) {
    FixtureDir dir;
    // 1 MiB plus one zero byte means the one-byte pattern matches 1048577 times, past the one
    // million matches libyara keeps.
    const std::string path = dir.Write(QStringLiteral("zeros"), QByteArray((1 << 20) + 1, '\0'));
    const std::string rules = dir.Write(QStringLiteral("zero.yar"), "rule Zero { strings: $z = { 00 } condition: $z }");
    // The note names the file, the string and the rule, and it must be the last thing written to
    // standard error.
    const std::string note = "quarvel: " + path + ": string $z of rule Zero matched more than 1,000,000 times, all libyara "
                             "keeps of a string; later matches are not known\n";
    const struct {
        const char* format;
        const char* last;  // the end of the output
    } cases[] = {{"csv", "\n999999,yara:Zero,1,100,string $z\n"},
                 {"json", "\"offset\": 999999, \"type\": \"yara:Zero\", \"size\": 1, \"confidence\": 100, \"description\": \"string $z\"}\n]\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const CliRun run = RunCli({"--yara", rules, "--format", c.format, path});
        EXPECT_EQ(run.status, 2);
        // After libyara's warning that such a string slows the scan.
        ASSERT_GE(run.err.size(), note.size());
        // A suffix check, because libyara's own slow-string warning comes first.
        EXPECT_EQ(run.err.substr(run.err.size() - note.size()), note) << run.err;
        ASSERT_GT(run.out.size(), std::string(c.last).size());
        EXPECT_EQ(run.out.substr(run.out.size() - std::string(c.last).size()), c.last);
    }
}

// Lists the names of regular files, including hidden and system ones such as a leftover dot-file,
// sorted by name under QDir's default sorting, so comparisons with expected lists are stable.
std::vector<std::string> FolderNames(const QString& folder) {
    std::vector<std::string> names;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) names.push_back(name.toStdString());
    return names;
}

TEST(CarveSignaturesOption, EachHitOfKnownSizeWholeAndNeverOverAFile) {
    const Image image;
    if (!image.Ok()) GTEST_SKIP() << "needs gzip";
    FixtureDir dir;
    const std::string path = dir.Write(QStringLiteral("image.bin"), image.bytes);
    const std::string rules = dir.Write(QStringLiteral("secret.yar"), SecretRule);
    FixtureDir out;
    // Carved files are named by the offset in eight upper-case hex digits plus the type, with ':'
    // becoming '_': 0x3E8 is 1000, 0xBB8 is 3000 and 0x1388 is 5000.
    const CliRun run = RunCli({"--carve-signatures", out.Folder().toStdString(), "--signatures", "--yara", rules, path});
    EXPECT_EQ(run.status, ExitSuccess) << run.err;
    EXPECT_EQ(FolderNames(out.Folder()),
              (std::vector<std::string>{"000003E8.gzip", "00000BB8.yara_Secret", "00001388.png"}));
    const auto read = [&](const char* name) {
        QFile file(QDir(out.Folder()).filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
    };
    // Each carved file holds exactly the hit's bytes: the whole gzip stream, the whole PNG, and
    // the six bytes of the rule string.
    EXPECT_EQ(read("000003E8.gzip"), image.gzip);
    EXPECT_EQ(read("00001388.png"), image.png);
    EXPECT_EQ(read("00000BB8.yara_Secret"), QByteArray("secret"));

    // Again into the same folder: every name is taken, nothing is replaced.
    QFile kept(QDir(out.Folder()).filePath(QStringLiteral("00001388.png")));
    // Overwriting the earlier carve with "mine" lets the test tell whether the second run replaced
    // it.
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("mine");
    kept.close();
    // No scan option is given here, yet the built-in signatures are carved again.
    const CliRun again = RunCli({"--carve-signatures", out.Folder().toStdString(), path});
    // A name that already exists is refused and not replaced, and that refusal makes the status 2.
    EXPECT_EQ(again.status, 2);
    EXPECT_NE(again.err.find("00001388.png: exists already"), std::string::npos) << again.err;
    EXPECT_EQ(read("00001388.png"), QByteArray("mine"));
    // Still three entries: the refused carve leaves no partial or temporary file behind.
    EXPECT_EQ(FolderNames(out.Folder()).size(), 3u);  // and no temporary file is left
}

// A tar made by the tar tool, holding a gzip stream and a PNG: the tar is carved, its members
// are in its copy; --carve-nested carves them too.
TEST(CarveSignaturesOption, OutermostHitsAloneUnlessNestedAreAskedFor) {
    FixtureDir members;
    const QByteArray gzip = Gzipped(Text(3000));
    const QByteArray png = Png();
    if (gzip.isEmpty()) GTEST_SKIP() << "needs gzip";
    members.Write(QStringLiteral("a.gz"), gzip);
    members.Write(QStringLiteral("b.png"), png);
    FixtureDir dir;
    const QString archive = dir.Folder() + QStringLiteral("/members.tar");
    QProcess tar;
    // Running tar inside the members folder stores bare names.
    tar.setWorkingDirectory(members.Folder());
    // The ustar format uses 512-byte headers, so the first member's data starts at 0x200.
    tar.start(QStringLiteral("tar"), {QStringLiteral("--format=ustar"), QStringLiteral("-cf"), archive,
                                      QStringLiteral("a.gz"), QStringLiteral("b.png")});
    // Skips when tar is missing or fails.
    if (!tar.waitForFinished() || tar.exitCode() != 0) GTEST_SKIP() << "needs tar";
    const std::string path = QFile::encodeName(archive).toStdString();
    const struct {
        bool nested;
        std::vector<std::string> names;
    } cases[] = {{false, {"00000000.tar"}}, {true, {"00000000.tar", "00000200.gzip", "00000"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nested);
        FixtureDir out;
        std::vector<std::string> args{"--carve-signatures", out.Folder().toStdString()};
        if (c.nested) args.emplace_back("--carve-nested");
        args.push_back(path);
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, ExitSuccess) << run.err;
        const std::vector<std::string> names = FolderNames(out.Folder());
        ASSERT_EQ(names.size(), c.names.size()) << run.out;
        // Expected names are prefixes of the actual ones.
        for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i].rfind(c.names[i], 0), 0u) << names[i];
        if (!c.nested) continue;
        EXPECT_TRUE(names[2].size() > 4 && names[2].substr(names[2].size() - 4) == ".png") << names[2];
        QFile carved(QDir(out.Folder()).filePath(QString::fromStdString(names[1])));
        ASSERT_TRUE(carved.open(QIODevice::ReadOnly));
        // The nested gzip carve is exactly the member's stream, not the rest of the tar.
        EXPECT_EQ(carved.readAll(), gzip);
    }
}

// Hits that would get one name are all carved: two strings of one rule at one offset, and two
// rules whose names agree in the 59 characters the name keeps of them.
TEST(CarveSignaturesOption, HitsThatWouldShareANameGetASuffix) {
    FixtureDir dir;
    // "secret" sits at 3000 (0xBB8), so "ecr" matches at 3001 (0xBB9).
    const std::string path = dir.Write(QStringLiteral("data"), QByteArray(3000, 'x') + "secret" + QByteArray(100, 'x'));
    // Two rule names that differ only in the 60th character, so the 59 characters kept in a file
    // name make them collide.
    const std::string common(59, 'R');
    // Key has two strings, "secret" and "sec", that both hit at 3000 and so would share one name.
    const std::string rules = dir.Write(QStringLiteral("names.yar"),
                                        QByteArray::fromStdString("rule Key { strings: $a = \"secret\" $b = \"sec\" condition: any of them }\n"
                                                                  "rule " + common + "A { strings: $s = \"ecr\" condition: $s }\n"
                                                                  "rule " + common + "B { strings: $s = \"ecr\" condition: $s }\n"));
    FixtureDir out;
    const CliRun run = RunCli({"--carve-signatures", out.Folder().toStdString(), "--yara", rules, path});
    EXPECT_EQ(run.status, ExitSuccess) << run.err;
    // Resolving a clash with a suffix is silent: nothing is written to standard error.
    EXPECT_EQ(run.err, "");
    const std::string shared = "00000BB9.yara_" + common;
    EXPECT_EQ(FolderNames(out.Folder()),
              (std::vector<std::string>{"00000BB8.yara_Key", "00000BB8.yara_Key.1", shared, shared + ".1"}));
    QFile second(QDir(out.Folder()).filePath(QStringLiteral("00000BB8.yara_Key.1")));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    // The suffixed file holds the three-byte "sec" hit, so each carve keeps its own hit's size.
    EXPECT_EQ(second.readAll(), QByteArray("sec"));
}

TEST(CarveSignaturesOption, RefusesAFolderThatIsNotThereOrNotAFolder) {
    FixtureDir dir;
    const std::string path = dir.Write(QStringLiteral("data"), Png());
    const CliRun missing = RunCli({"--carve-signatures", dir.PathOf(QStringLiteral("nowhere")), path});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    // The error names the folder and gives the system's reason, and the folder is not created.
    EXPECT_NE(missing.err.find("nowhere: No such file or directory"), std::string::npos) << missing.err;
    EXPECT_FALSE(QFile::exists(dir.Folder() + QStringLiteral("/nowhere")));
    // A regular file given as the carve folder is refused as not a folder.
    const CliRun file = RunCli({"--carve-signatures", path, path});
    EXPECT_EQ(file.status, 2);
    EXPECT_NE(file.err.find("not a folder"), std::string::npos) << file.err;
}

TEST(SignaturesOption, OptionsThatDoNotGoTogether) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Each argument list must fail with the usage status and the quoted text. The files f and r do
    // not exist, so the usage status shows the arguments are rejected for themselves, not for
    // missing files.
    const Case cases[] = {
        {{"--signatures", "--counts", "f"}, "run alone"},
        {{"--yara", "r", "--find", "41", "f"}, "run alone"},
        {{"--signatures", "--yara-timeout", "5", "f"}, "--yara-timeout only applies to --yara"},
        {{"--counts", "--yara-timeout", "5", "f"}, "--yara-timeout only applies to --yara"},
        {{"--yara", "r", "--yara-timeout", "-1", "f"}, "is not a number of seconds"},
        {{"--carve-signatures", "d", "f", "g"}, "--carve-signatures takes exactly one FILE"},
        {{"--carve-signatures", "d", "-r", "f"}, "--carve-signatures takes exactly one FILE"},
        {{"--carve-signatures", "d", "-"}, "need a file, not standard input"},
        {{"--signatures", "--carve-nested", "f"}, "--carve-nested only applies to --carve-signatures"},
        {{"--counts", "--carve-nested", "f"}, "--carve-nested only applies to --carve-signatures"},
        {{"--signatures"}, "no FILE given"},
        {{"--yara", "", "f"}, "--yara needs a rule file name"},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(c.args);
        // The first argument is printed when a case fails, so the failing case can be found.
        EXPECT_EQ(run.status, ExitUsageError) << c.args.front();
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    }
}

}  // namespace
