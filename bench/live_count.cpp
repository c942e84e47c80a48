// quarvel_live_count FILE [--escape]: how the main window answers during a long count, on a
// real X display. Opens FILE in the main window and presses "Analyze !"; during the count it
// covers the window with another eight times and, each time it uncovers it, times how long
// until the window's pixels are on the screen again. With --escape it then presses Escape
// through xdotool and times from the key's arrival to the end of the count. Needs xdotool;
// run it as, e.g.:
//   truncate -s 20G /tmp/x
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/quarvel_live_count /tmp/x --escape
//   rm /tmp/x

#include "core/file_access.h"
#include "main/unitMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int Uncoverings = 8;
constexpr qint64 Ms = 1'000'000;  // nanoseconds

// Notes when the first Escape reaches the application. Installed after the window's own
// filter, so it sees the key first.
class EscapeWatch final : public QObject {
public:
    explicit EscapeWatch(const QElapsedTimer& clock) : clock(clock) {}
    qint64 at = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (at < 0 && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            at = clock.nsecsElapsed();
        return false;
    }

private:
    const QElapsedTimer& clock;
};

void Settle(int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 10) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [--escape]\n", argv[0]);
        return 2;
    }
    if (!FileExists(argv[1])) {
        std::fprintf(stderr, "%s: no such file\n", argv[1]);  // the window's box would wait for a click
        return 2;
    }
    const bool escape = argc > 2 && std::strcmp(argv[2], "--escape") == 0;
    QApplication app(argc, argv);
    TfrmMain frm("");
    frm.chooseFile = [&](QWidget*, const OpenRequest&) { return QByteArray(argv[1]); };
    frm.findChild<QPushButton*>(QStringLiteral("btnOpen"))->click();
    frm.show();
    frm.move(100, 100);
    QWidget cover;
    cover.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    cover.setStyleSheet(QStringLiteral("background: magenta"));
    cover.setGeometry(frm.frameGeometry().adjusted(-10, -10, 10, 10));
    Settle(500);

    // One pixel of the graph's panel, read back from the X server's screen.
    const QWidget* const box = frm.findChild<QWidget*>(QStringLiteral("PaintBox"));
    const QPoint probe = box->mapToGlobal(QPoint(100, 100));
    const auto screenPixel = [&] { return frm.screen()->grabWindow(0, probe.x(), probe.y(), 1, 1).toImage().pixel(0, 0); };
    const QRgb shown = screenPixel();
    // xdotool's key goes to the window under the pointer.
    const QPoint pointer = box->mapToGlobal(QPoint(300, 200));
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(pointer.x()),
                                                  QString::number(pointer.y())});
    Settle(200);

    QElapsedTimer clock;
    clock.start();
    EscapeWatch escapeWatch(clock);
    std::vector<double> repaintMs;
    enum Step { Wait, Covered, Uncovered, Done } step = Wait;
    qint64 since = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (step == Wait && now - since > (repaintMs.empty() ? 1000 : 200) * Ms) {
            cover.show();
            cover.raise();
            step = Covered;
            since = now;
        } else if (step == Covered && now - since > 200 * Ms && screenPixel() != shown) {
            cover.hide();
            step = Uncovered;
            since = clock.nsecsElapsed();
        } else if (step == Uncovered && screenPixel() == shown) {
            repaintMs.push_back(static_cast<double>(clock.nsecsElapsed() - since) / Ms);
            step = repaintMs.size() < Uncoverings ? Wait : Done;
            since = clock.nsecsElapsed();
            if (step == Done && escape) {
                app.installEventFilter(&escapeWatch);
                QProcess::startDetached(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
            }
        }
    });
    driver.start(1);
    const qint64 start = clock.nsecsElapsed();
    frm.findChild<QPushButton*>(QStringLiteral("btnAna"))->click();
    const qint64 end = clock.nsecsElapsed();
    driver.stop();

    std::printf("count: %.3f s, %s\n", static_cast<double>(end - start) / 1e9,
                frm.HasValidCounts() ? "finished" : "no valid counts");
    for (const double ms : repaintMs) std::printf("on screen again %.2f ms after being uncovered\n", ms);
    if (repaintMs.size() < Uncoverings) std::printf("the count ended after %zu uncoverings\n", repaintMs.size());
    if (escapeWatch.at >= 0)
        std::printf("count ended %.2f ms after Escape reached the program\n",
                    static_cast<double>(end - escapeWatch.at) / Ms);
    return 0;
}
