// The inspector's repaint on a pointer move: the focus set, the dump painted into a QImage on
// Qt's offscreen platform, the rows read through the page cache. The goal: under 5 ms.

#include "document/document.h"
#include "document/shared_state.h"
#include "inspector/unitInspector.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_InspectorRepaintOnPointerMove(benchmark::State& state) {
    const QString path = QDir::temp().filePath(QStringLiteral("quarvel_inspector_bench.bin"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return state.SkipWithError("no temporary file");
        QByteArray bytes(8 << 20, '\0');
        for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 24);
        file.write(bytes);
    }
    ResetSharedState();
    const std::string raw = QFile::encodeName(path).toStdString();
    Document::Shared().Choose(raw, 8 << 20);
    TfrmInspector window;
    window.resize(700, 900);
    window.show();
    QImage target(window.Dump()->size(), QImage::Format_RGB32);
    std::int64_t offset = 0;
    for (auto _ : state) {
        // A pointer sweeping the pattern pane: a new byte each move, now and then a new row set.
        offset = (offset + 4099) % (8 << 20);
        Document::Shared().PointAt(offset);
        QPainter painter(&target);
        window.RenderDump(painter);
    }
    QFile::remove(path);
}
BENCHMARK(BM_InspectorRepaintOnPointerMove)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
