// Long use must not wear the program down: 200 pattern builds in a row with random cell
// sizes, palettes and pages on a 64 MiB file (the window hidden and shown now and then, so
// the file is read again), and 50 rounds of choosing and counting it in the main window.
// Memory in use (resident pages, /proc/self/statm) must stay flat once the first rounds
// have settled the allocator's caches.

#include "document/shared_state.h"
#include "main/unitMain.h"
#include "pattern/unitPattern.h"
#include "support/answer_box.h"
#include "support/temp_files.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::int64_t FileBytes = std::int64_t{64} << 20;
constexpr std::int64_t MiB = std::int64_t{1} << 20;
// What the allocator may still move either way once settled: a few pictures and buffers,
// nothing that grows with the number of rounds.
constexpr std::int64_t Slack = 8 * MiB;

std::int64_t ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<std::int64_t>(resident) * ::sysconf(_SC_PAGESIZE);
}

// AddressSanitizer keeps freed memory in quarantine on purpose, so there resident memory
// grows by design; the rounds still run, for the sanitizers to watch.
constexpr bool ResidentMemoryMeansSomething =
#if defined(__SANITIZE_ADDRESS__)
    false;
#else
    true;
#endif

QByteArray BigFile() {
    QByteArray bytes(static_cast<qsizetype>(FileBytes), '\0');
    std::uint32_t x = 12345;
    for (char& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<char>(x >> 23);
    }
    return bytes;
}

// Resident memory at checkpoints after the settling rounds; none may be above the first by
// more than the slack.
void ExpectFlat(const std::vector<std::int64_t>& checkpoints, const char* what) {
    ASSERT_FALSE(checkpoints.empty());
    if (!ResidentMemoryMeansSomething) return;
    for (std::size_t i = 1; i < checkpoints.size(); ++i)
        EXPECT_LE(checkpoints[i], checkpoints.front() + Slack)
            << what << ": checkpoint " << i << " holds " << (checkpoints[i] - checkpoints.front()) / MiB
            << " MiB more than the first";
}

class Soak : public testing::Test {
protected:
    void SetUp() override { ResetSharedState(); }
    FixtureDir files;
    std::mt19937 random{20260101};
};

TEST_F(Soak, TwoHundredPatternBuildsKeepMemoryFlat) {
    CurrentFile = files.Write(QStringLiteral("soak.bin"), BigFile());
    TfrmPattern frm;
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    auto* const cellSize = frm.findChild<QComboBox*>("cbxPixel");
    const QList<QRadioButton*> palettes = frm.findChildren<QRadioButton*>();
    auto* const go = frm.findChild<QPushButton*>("btnGo");
    ASSERT_TRUE(cellSize && go && !palettes.isEmpty());

    std::vector<std::int64_t> checkpoints;
    for (int build = 1; build <= 200; ++build) {
        if (build % 20 == 0) {  // a new showing reads the file again
            frm.hide();
            frm.show();
        }
        cellSize->setCurrentIndex(std::uniform_int_distribution<int>(0, cellSize->count() - 1)(random));
        palettes[std::uniform_int_distribution<int>(0, static_cast<int>(palettes.size()) - 1)(random)]->click();
        PatternPage = std::uniform_int_distribution<std::int64_t>(0, FileBytes)(random);
        const SeenBox seen = AnswerBoxes([&] { go->click(); });
        ASSERT_LE(seen.count, 1) << "build " << build << ": nothing but the Too big notice";
        ASSERT_FALSE(frm.IsBusy());
        ASSERT_TRUE(frm.IsDrawn()) << "build " << build;
        if (build >= 50 && build % 25 == 0) checkpoints.push_back(ResidentBytes());
    }
    ExpectFlat(checkpoints, "pattern builds");
}

TEST_F(Soak, FiftyOpenAnalyzeRoundsKeepMemoryFlat) {
    const std::string path = files.Write(QStringLiteral("soak.bin"), BigFile());
    TfrmMain frm("");
    frm.chooseFile = [&](QWidget*, const OpenRequest&) { return QByteArray::fromStdString(path); };
    auto* const open = frm.findChild<QPushButton*>("btnOpen");
    auto* const analyze = frm.findChild<QPushButton*>("btnAna");
    ASSERT_TRUE(open && analyze);
    std::vector<std::int64_t> checkpoints;
    for (int round = 1; round <= 50; ++round) {
        if (round == 2) frm.findChild<QCheckBox*>("cbxNo00")->setChecked(false);
        ASSERT_EQ(AnswerBoxes([&] { open->click(); }).count, 0);
        ASSERT_EQ(AnswerBoxes([&] { analyze->click(); }).count, 0);
        ASSERT_TRUE(frm.HasValidCounts());
        if (round >= 10 && round % 10 == 0) checkpoints.push_back(ResidentBytes());
    }
    std::int64_t total = 0;
    for (const std::int64_t count : frm.Counts()) total += count;
    EXPECT_EQ(total, FileBytes) << "the last round counted every byte";
    ExpectFlat(checkpoints, "open and analyze");
}

}  // namespace
