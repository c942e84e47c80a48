// Speed of a whole build in the pattern window, "Go !" to the final caption, on Qt's
// offscreen platform: the page read, the cell loop and its progress repaints, for a file
// of exactly one page. range(0) x range(1) is the pane; cells are one pixel, the slowest
// case for the repaints (a progress row every 50 rows). Run from a Release build:
// build/bench/pattern_window_bench

#include "document/shared_state.h"
#include "pattern/pane_marks.h"
#include "pattern/unitPattern.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

std::string WriteRandomFile(const QTemporaryDir& dir, std::int64_t size) {
    const std::string path = dir.filePath(QStringLiteral("page.bin")).toStdString();
    std::vector<char> bytes(static_cast<std::size_t>(size));
    std::mt19937 random(7);
    for (char& b : bytes) b = static_cast<char>(random());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
    return path;
}

void BM_BuildOnePage(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    QTemporaryDir dir;
    CurrentFile = WriteRandomFile(dir, std::int64_t{width} * height);  // fits the pane: no notice
    PatternPage = 0;
    auto frm = std::make_unique<TfrmPattern>();
    // The whole pane on screen, as on a screen of that size: the window and the group
    // around the pane grow with it.
    frm->resize(width + 100, height + 100);
    frm->findChild<QWidget*>(QStringLiteral("GroupBox1"))->setGeometry(0, 0, width + 60, height + 60);
    frm->findChild<QWidget*>(QStringLiteral("PaintBox1"))->setFixedSize(width, height);
    frm->findChild<QComboBox*>(QStringLiteral("cbxPixel"))->setCurrentIndex(1);  // 1x1
    frm->show();
    QApplication::processEvents();
    auto* const go = frm->findChild<QPushButton*>(QStringLiteral("btnGo"));
    for (auto _ : state) {
        go->click();
        QApplication::processEvents();  // the last repaint
    }
    state.counters["cells"] = static_cast<double>(width) * height;
    state.SetItemsProcessed(state.iterations() * std::int64_t{width} * height);
}
BENCHMARK(BM_BuildOnePage)->ArgNames({"width", "height"})->Args({1860, 960})->Args({7680, 4320})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The find hits' marks of one page, made on each repaint of the pane: the most hits kept
// (10,000 of 4 bytes, one every 100 bytes) on a 1860 x 960 page of cells of range(0) pixels.
void BM_HitMarks(benchmark::State& state) {
    const int cell = static_cast<int>(state.range(0));
    const PageLayout layout = ComputePageLayout(1860, 960, cell, std::int64_t{1} << 30, 0);
    std::vector<std::int64_t> hits;
    for (std::int64_t i = 0; i < 10000; ++i) hits.push_back(i * 100 * 1860 * 960 / (cell * cell) / 1000000);
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    for (auto _ : state) {
        const PaneMarks::HitMarks marks = PaneMarks::HitMarkRegions(layout, 0, hits, 4);
        benchmark::DoNotOptimize(marks.dark.rectCount());
    }
    state.counters["hits"] = static_cast<double>(hits.size());
}
BENCHMARK(BM_HitMarks)->Arg(1)->Arg(6)->Arg(60)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
