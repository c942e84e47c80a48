// The carves of --carve-signatures as SignatureCarver makes them from hits told in offset
// order: nested hits only when asked, names that never collide, and a budget that cuts.

#include "cli/cli_carve.h"

#include "cli/cli_batch.h"
#include "support/temp_files.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What a file's job told, as the run would write it to standard error.
class ToldOutput final : public JobOutput {
public:
    void Out(std::string_view) override {}
    void Held(std::string_view) override {}
    void Separator(std::string_view, std::string_view) override {}
    void Fail(const std::string& reason) override { failures.push_back(reason); }
    void Note(const std::string& note) override { notes.push_back(note); }
    void AddBytes(std::int64_t) override {}
    [[nodiscard]] bool Stopped() const override { return false; }
    std::vector<std::string> failures;
    std::vector<std::string> notes;
};

SignatureHit Hit(std::int64_t offset, const char* type, std::int64_t size) {
    SignatureHit hit;
    hit.offset = offset;
    hit.type = type;
    hit.size = size;
    return hit;
}

std::vector<std::string> CarvedNames(const QString& folder) {
    std::vector<std::string> names;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) names.push_back(name.toStdString());
    return names;
}

struct Told {
    SignatureHit hit;
    bool found;
};

// An archive at 0 holding a compressed stream at 100 that holds a picture at 150; a rule's
// match inside the picture; another archive after them; and hits that share a name.
const std::vector<Told> Hits = {
    {Hit(0, "tar", 1000), true},
    {Hit(100, "gzip", 500), true},
    {Hit(150, "png", 100), true},
    {Hit(160, "yara:Key", 4), false},
    {Hit(2000, "tar", 1000), true},
    {Hit(3000, "yara:Key", 8), false},
    {Hit(3000, "yara:Key", 4), false},
    {Hit(3000, "yara:Key", 2), false},
};

TEST(SignatureCarver, OutermostHitsByDefaultAndTheRestWhenAsked) {
    FixtureDir data;
    const std::string path = data.Write(QStringLiteral("image"), QByteArray(4000, 'x'));
    const struct {
        bool nested;
        std::vector<std::string> names;
        std::int64_t written;
    } cases[] = {
        {false,
         {"00000000.tar", "000007D0.tar", "00000BB8.yara_Key", "00000BB8.yara_Key.1", "00000BB8.yara_Key.2"},
         1000 + 1000 + 8 + 4 + 2},
        {true,
         {"00000000.tar", "00000064.gzip", "00000096.png", "000000A0.yara_Key", "000007D0.tar", "00000BB8.yara_Key",
          "00000BB8.yara_Key.1", "00000BB8.yara_Key.2"},
         1000 + 500 + 100 + 4 + 1000 + 8 + 4 + 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nested);
        FixtureDir out;
        ToldOutput output;
        SignatureCarver carver(out.Folder().toStdString(), path, c.nested, output, SignatureCarver::Budget(4000));
        for (const Told& told : Hits) carver.Hit(told.hit, told.found);
        carver.Finish();
        EXPECT_EQ(output.failures, std::vector<std::string>());
        EXPECT_EQ(CarvedNames(out.Folder()), c.names);
        EXPECT_EQ(carver.Written(), c.written);
    }
}

// Hits that would copy the same bytes again and again stop at the budget: the rest are
// listed, not carved, and the file's job fails with a note.
TEST(SignatureCarver, TheBudgetCutsWithANote) {
    FixtureDir data;
    const std::string path = data.Write(QStringLiteral("image"), QByteArray(4000, 'x'));
    FixtureDir out;
    ToldOutput output;
    SignatureCarver carver(out.Folder().toStdString(), path, true, output, 2500);
    for (std::int64_t at = 0; at < 10; ++at) carver.Hit(Hit(at, "tar", 1000 - at), true);
    carver.Finish();
    EXPECT_EQ(CarvedNames(out.Folder()).size(), 2u);
    EXPECT_EQ(carver.Written(), 1000 + 999);
    EXPECT_EQ(output.failures,
              std::vector<std::string>{"--carve-signatures: 8 hits were not carved: the copies would have passed 2500 bytes"});
    EXPECT_EQ(SignatureCarver::Budget(1000), 4000 + (std::int64_t{64} << 20));
    EXPECT_EQ(SignatureCarver::Budget(std::int64_t{1} << 62), std::numeric_limits<std::int64_t>::max());
}

}  // namespace
