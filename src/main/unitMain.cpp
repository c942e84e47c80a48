#include "main/unitMain.h"

#include "document/document.h"
#include "document/shared_state.h"
#include "document/view_events.h"
#include "document/view_requests.h"
#include "core/file_access.h"
#include "core/image_pixels.h"
#include "core/png_file.h"
#include "core/report.h"
#include "core/text_format.h"
#include "forms/message_box.h"
#include "forms/paint_surface.h"
#include "forms/screen_cursor.h"
#include "forms/wait_for_work.h"
#include "main/bar_graph.h"
#include "engine/byte_search.h"
#include "main/count_progress.h"
#include "main/font_size.h"
#include "main/readout_text.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
#include <QUrl>

#include <atomic>

namespace {

// The user's locale decides the thousands separator of every number shown here.
QString LocaleSeparator() { return QLocale().groupSeparator(); }

// The local files among the dropped URLs, as raw path bytes. The bytes are decoded from
// the URL's percent-encoded path: QUrl::toLocalFile() turns bytes that are not UTF-8 into
// U+FFFD, so a name that is not UTF-8 would never be found. A file URL naming another
// machine is no local file.
std::vector<std::string> DroppedFiles(const QMimeData* data) {
    std::vector<std::string> files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString host = url.host();
        if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) continue;
        files.push_back(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
    }
    return files;
}

// Takes a drag of files as a copy (a link if the source offers nothing else): a source
// that saw a move accepted could delete the file it dragged. False, and ignored, when
// there is no local file or the source offers neither.
bool AcceptFileDrag(QDropEvent* event) {
    const Qt::DropActions offered = event->possibleActions();
    const bool hasFile = !DroppedFiles(event->mimeData()).empty();
    if (!hasFile || !(offered & (Qt::CopyAction | Qt::LinkAction))) {
        event->ignore();
        return false;
    }
    event->setDropAction(offered & Qt::CopyAction ? Qt::CopyAction : Qt::LinkAction);
    event->accept();
    return true;
}

}  // namespace

TfrmMain::TfrmMain(const std::string& firstArgument) : QWidget(nullptr), MainForm(BuildMainForm(this)) {
    frmMain = this;
    ConnectHandlers();
    FormCreate(firstArgument);
}

TfrmMain::~TfrmMain() {
    if (frmMain == this) frmMain = nullptr;
}

int TfrmMain::GetFontSize(const std::string& path) { return FontSizeForChars(PathCharCount(path)); }

void TfrmMain::ConnectHandlers() {
    connect(btnOpen, &QPushButton::clicked, this, [this] { btnOpenClick(btnOpen); });
    connect(btnAna, &QPushButton::clicked, this, [this] { btnAnaClick(btnAna); });
    connect(btnPattern, &QPushButton::clicked, this, [this] { btnPatternClick(btnPattern); });
    connect(btnAbout, &QPushButton::clicked, this, [this] { btnAboutClick(btnAbout); });
    connect(btnExit, &QPushButton::clicked, this, [this] { btnExitClick(btnExit); });
    lblFileName->installEventFilter(this);
    PaintBox->onPaint = [this](QPainter& painter) { PaintBoxPaint(painter); };
    PaintBox->onMouseMove = [this](QPoint position) { PaintBoxMouseMove(position); };
    PaintBox->onEnter = [this] { PaintBoxMouseEnter(); };
    PaintBox->onLeave = [this] { PaintBoxMouseLeave(); };
    PaintBox->onDoubleClick = [this](QMouseEvent* event) {
        if (event->button() == Qt::LeftButton)
            PaintBoxDoubleClick(event->position().toPoint(), event->globalPosition().toPoint());
    };
    connect(&ViewEvents::Shared(), &ViewEvents::CellValuePointed, this, [this](int value) {
        if (value == markedValue) return;
        markedValue = value;
        PaintBox->update();
    });
    lastFound.fill(-1);
    connect(mnuCopyCounts, &QAction::triggered, this, [this] { mnuCopyCountsClick(mnuCopyCounts); });
    connect(mnuSaveGraph, &QAction::triggered, this, [this] { mnuSaveGraphClick(mnuSaveGraph); });
    connect(mnuEntropyProfile, &QAction::triggered, this, [] { emit ViewRequests::Shared().ProfileWanted(); });
    setAcceptDrops(true);
}

void TfrmMain::FormCreate(const std::string& firstArgument) {
    // Qt paints every widget through a back buffer already, so the panels need no switch.
    MainCaption = windowTitle();
    setWindowTitle(MainCaption + QLatin1Char(' ') + VersionText);
    lblByte->setText(QStringLiteral("v") + VersionText);
    GraphDrawn = false;

    const std::string& path = firstArgument;
    if (path.empty() || !FileExists(path)) return;  // silently started without a file
    QFont font = lblFileName->font();
    font.setPointSize(GetFontSize(path));
    lblFileName->setFont(font);
    lblFileName->setText(PathToText(path));
    CurrentFile = path;
    CurrentDir = std::string(FolderPart(path));
    for (QWidget* control : {static_cast<QWidget*>(btnAna), static_cast<QWidget*>(btnPattern),
                             static_cast<QWidget*>(cbxNo00), static_cast<QWidget*>(cbxNo01),
                             static_cast<QWidget*>(cbxNo80), static_cast<QWidget*>(cbxNoFF)})
        control->setEnabled(true);
    btnAna->click();  // counted and drawn before the window is first shown
}

// ---- choosing a file ----

OpenRequest TfrmMain::DialogRequest() const {
    OpenRequest request;
    request.title = QStringLiteral("Please select a file ...");
    // "All Files" is "*", not "*.*": most files here have no dot in their name.
    request.filters = {QStringLiteral("All Files (*)"), QStringLiteral("Executable Files (*.exe *.com)"),
                       QStringLiteral("Text Files (*.txt *.doc *.nfo)")};
    // After a command-line start every dialog opens in that file's folder; otherwise
    // where the last chosen file lay.
    request.startFolder = CurrentDir.empty() ? lastChosenFolder : PathToText(CurrentDir);
    request.selectedFilter = lastFilter.isEmpty() ? request.filters.first() : lastFilter;
    return request;
}

void TfrmMain::btnOpenClick(QObject*) {
    const QByteArray chosen = AskForFile();
    if (chosen.isEmpty()) {
        PaintBox->update();
        return;
    }
    OpenChosenFile(chosen.toStdString());
}

QByteArray TfrmMain::AskForFile() {
    OpenRequest request = DialogRequest();
    const QByteArray chosen = chooseFile ? chooseFile(this, request) : QByteArray();
    lastFilter = request.selectedFilter;
    // The dialog remembers the folder of whatever was chosen in it, found or not.
    if (!chosen.isEmpty()) lastChosenFolder = PathToText(FolderPart(chosen.toStdString()));
    return chosen;
}

void TfrmMain::OpenChosenFile(const std::string& path) {
    // A NUL would end the name early, and another file than the one named would be taken.
    if (path.find('\0') != std::string::npos || !FileExists(path)) {
        ShowBox(QStringLiteral("File not found !"), QStringLiteral("ERROR"), QMessageBox::Warning);
        return;
    }
    lastFound.fill(-1);
    // 64 bits: a file of 2 GiB and more shows its real size.
    Document::Shared().Choose(path, FileSizeOf(path));
    setWindowTitle(MainCaption + QStringLiteral(" - File size = ") + GroupThousands(CurrentSize, LocaleSeparator()) +
                   QStringLiteral(" bytes"));
    QFont font = lblFileName->font();
    font.setPointSize(GetFontSize(CurrentFile));
    lblFileName->setFont(font);
    lblFileName->setToolTip(QStringLiteral("Open file..."));
    lblFileName->setText(PathToText(path));
    if (GraphDrawn) EraseGraph();
    // The counts are the previous file's: no read-out, no copy and no save until this one
    // has been counted.
    CountsValid = false;
    graphOfCurrentFile = false;
    UpdateGraphMenu();
    btnAna->setEnabled(true);
    btnAna->setFocus();
    for (QWidget* control : {static_cast<QWidget*>(btnPattern), static_cast<QWidget*>(cbxNo00),
                             static_cast<QWidget*>(cbxNo01), static_cast<QWidget*>(cbxNo80),
                             static_cast<QWidget*>(cbxNoFF)})
        control->setEnabled(true);
    PaintBox->update();
}

// ---- dropping a file on the window ----

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) { AcceptFileDrag(event); }

void TfrmMain::dragMoveEvent(QDragMoveEvent* event) { AcceptFileDrag(event); }

void TfrmMain::dropEvent(QDropEvent* event) {
    if (!AcceptFileDrag(event)) return;
    // The drag source waits until this returns; a box shown from here would hold it (and
    // the file manager) up, so the file is taken once the drop is over.
    QMetaObject::invokeMethod(
        this, [this, files = DroppedFiles(event->mimeData())] { FormDropFiles(files); }, Qt::QueuedConnection);
}

// The first of several files is taken, just as if it had been chosen in the dialog.
void TfrmMain::FormDropFiles(const std::vector<std::string>& fileNames) {
    if (!fileNames.empty()) OpenChosenFile(fileNames.front());
}

void TfrmMain::lblFileNameClick(QObject* sender) { btnOpenClick(sender); }

void TfrmMain::lblFileNameMouseDown(QObject*, Qt::MouseButton button) {
    if (button != Qt::RightButton) return;
    lblFileName->setToolTip(QStringLiteral("FontSize: ") + QString::number(lblFileName->font().pointSize()) +
                            QStringLiteral(" / Chars: ") + QString::number(PathCharCount(CurrentFile)));
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblFileName) {
        if (event->type() == QEvent::Paint) {
            PaintCountProgress();  // under the name, which the label paints next
        } else if (event->type() == QEvent::MouseButtonPress) {
            lblFileNameMouseDown(lblFileName, static_cast<QMouseEvent*>(event)->button());
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // A click is a left press and release over the label, as with a button.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && lblFileName->rect().contains(mouse->position().toPoint())) {
                lblFileNameClick(lblFileName);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the other windows and the end ----

void TfrmMain::btnPatternClick(QObject*) { emit ViewRequests::Shared().PatternWanted(); }

void TfrmMain::btnAboutClick(QObject*) { emit ViewRequests::Shared().AboutWanted(); }

void TfrmMain::btnExitClick(QObject*) { close(); }

void TfrmMain::closeEvent(QCloseEvent* event) {
    // The run ends with this window, also while the pattern or about window is open.
    event->accept();
    QApplication::quit();
}

// ---- counting ----

Exclusions TfrmMain::ReadExclusions() const {
    return {cbxNo00->isChecked(), cbxNo01->isChecked(), cbxNo80->isChecked(), cbxNoFF->isChecked()};
}

void TfrmMain::btnAnaClick(QObject*) {
    SetScreenCursor(Qt::WaitCursor);
    CountsValid = false;
    const CountResult result = CountCurrentFile(ReadExclusions());
    ByteCount = result.counts;  // all zero after a failure or a cancel
    if (result.status != ReadStatus::Ok) {
        UpdateGraphMenu();
        SetScreenCursor(Qt::ArrowCursor);  // back before the box
        // A cancel was the user's own doing: no box, just no counts.
        if (result.status != ReadStatus::Cancelled)
            ShowBox(result.status == ReadStatus::NoMemory ? QStringLiteral("Can\u00B4t allocate memory !")
                                                          : QStringLiteral("Cant\u00B4t open file !"),
                    QStringLiteral("ERROR !"), QMessageBox::Critical);
        return;  // MaxCount and the graph stay as they were
    }
    MaxCount = result.maxCount;
    CountsValid = true;
    graphOfCurrentFile = true;
    DrawGraph();
    UpdateGraphMenu();
    lblByte->setVisible(true);
    PaintBox->setCursor(Qt::CrossCursor);
    SetScreenCursor(Qt::ArrowCursor);
}

// A count of many GiB takes seconds: the window must keep painting and answering the
// window manager meanwhile, yet nothing may start a second count or change the state under
// this one, so the user's input is dropped until it ends.
CountResult TfrmMain::CountCurrentFile(const Exclusions& excluded) {
    const std::string path = CurrentFile;  // the count's own copy, read on its threads
    CountControl control;
    CountResult result;
    QElapsedTimer clock;
    clock.start();
    counting = true;
    WaitForWork([&] { result = CountFile(path, excluded, control); }, [&] { control.cancel = true; }, ProgressTick,
                [&] {
                    ShowCountProgress(ProgressFillWidth(std::chrono::milliseconds(clock.elapsed()),
                                                        control.bytesCounted.load(), control.size.load(),
                                                        lblFileName->width()));
                });
    counting = false;
    ShowCountProgress(0);  // the bar as designed, however the count ended
    return result;
}

void TfrmMain::ShowCountProgress(int fillWidth) {
    if (fillWidth == progressFill) return;
    progressFill = fillWidth;
    lblFileName->update();
}

void TfrmMain::PaintCountProgress() {
    if (progressFill <= 0) return;
    QPainter painter(lblFileName);
    painter.fillRect(0, 0, progressFill, lblFileName->height(), QColor(DarkerShade(shpPath->brushColor.rgb())));
}

// ---- the graph ----

void TfrmMain::DrawGraph() {
    if (MaxCount <= 0) return;  // the graph drawn earlier stays
    GraphBitmap = QImage(PaintBox->size(), QImage::Format_RGB32);
    if (GraphBitmap.isNull()) return;
    GraphDrawn = true;
    DrawGraphPixels(ByteCount, MaxCount, PixelsOf(GraphBitmap));
    PaintBox->update();
}

// A copy only: the picture lands 2 pixels right and down, its last two rows and columns cut off.
void TfrmMain::DrawPaintBox(QPainter& painter) {
    painter.drawImage(QPoint(GraphCopyOffset, GraphCopyOffset), GraphBitmap);
}

void TfrmMain::EraseGraph() {
    MaxCount = 0;
    GraphBitmap.fill(PanelColor);
}

void TfrmMain::UpdateGraphMenu() {
    mnuCopyCounts->setEnabled(CountsValid);
    mnuSaveGraph->setEnabled(GraphDrawn && graphOfCurrentFile);
    mnuEntropyProfile->setEnabled(!CurrentFile.empty() && frmEntropyProfile);
}

void TfrmMain::PaintBoxPaint(QPainter& painter) {
    if (GraphDrawn) DrawPaintBox(painter);
    DrawValueMarker(painter);
}

void TfrmMain::FormShow() {
    if (GraphDrawn) PaintBox->update();
}

void TfrmMain::showEvent(QShowEvent* event) {
    if (!centred && !event->spontaneous()) {
        centred = true;
        if (const QScreen* screen = this->screen()) move(screen->geometry().center() - rect().center());
    }
    QWidget::showEvent(event);
    FormShow();
}

// ---- the graph's context menu ----

// The text `quarvel --counts` prints for one file, so a table pasted from here and one
// made on the command line are the same.
void TfrmMain::mnuCopyCountsClick(QObject*) {
    if (!CountsValid) return;
    const std::string table = FormatReport({FileReport{CurrentFile, ByteCount}}, true, false, OutputFormat::Csv);
    QGuiApplication::clipboard()->setText(QString::fromStdString(table));
}

void TfrmMain::mnuSaveGraphClick(QObject*) {
    if (!GraphDrawn || !graphOfCurrentFile || !chooseSaveFile) return;
    const QString path = chooseSaveFile(this, GraphSaveRequest());
    if (path.isEmpty()) return;  // cancelled: nothing is written
    if (const QString problem = SaveGraph(path); !problem.isEmpty())
        ShowBox(QStringLiteral("Can't save the graph as\r\n") + path + QStringLiteral("\r\n") + problem,
                QStringLiteral("ERROR !"), QMessageBox::Critical);
}

SaveRequest TfrmMain::GraphSaveRequest() const {
    const QFileInfo file(PathToText(CurrentFile));
    return {QStringLiteral("Save graph as PNG"), file.absolutePath() + QLatin1Char('/') + file.fileName() +
                                                     QStringLiteral("-graph.png"),
            QStringLiteral("PNG Images (*.png)"), QStringLiteral("png")};
}

QImage TfrmMain::PaintBoxImage() const {
    QImage picture(PaintBox->size(), QImage::Format_RGB32);
    const bool withGraph = GraphDrawn && !GraphBitmap.isNull();
    ComposePaintBoxPixels(withGraph ? PixelsOf(GraphBitmap) : ConstPixelView{}, PixelsOf(picture));
    return picture;
}

QString TfrmMain::SaveGraph(const QString& path) const {
    const QImage picture = PaintBoxImage();
    if (picture.isNull()) return QStringLiteral("Not enough memory for the picture.");
    const std::optional<std::string> failure = SavePng(picture, QFile::encodeName(path).toStdString());
    return failure ? QString::fromLocal8Bit(*failure) : QString();
}

// ---- the read-out ----

void TfrmMain::PaintBoxMouseMove(QPoint position) {
    const int value = GraphDrawn && position.x() >= 0 && position.x() < GraphWidth ? ValueAtX(position.x()) : -1;
    if (value != graphPointed) emit ViewEvents::Shared().GraphValuePointed(graphPointed = value);
    if (!CountsValid) return;
    lblByte->setText(ReadoutText(position.x(), position.y(), ByteCount, LocaleSeparator()));
}

void TfrmMain::PaintBoxMouseEnter() { SetScreenCursor(Qt::CrossCursor); }

void TfrmMain::PaintBoxMouseLeave() {
    SetScreenCursor(Qt::ArrowCursor);
    if (graphPointed >= 0) emit ViewEvents::Shared().GraphValuePointed(graphPointed = -1);
}

// A blue triangle above the bar's column, in the panel's top margin: no bar is blue, and the
// bars themselves stay untouched, so the graph is its designed self once the mark goes.
void TfrmMain::DrawValueMarker(QPainter& painter) const {
    if (!GraphDrawn || markedValue < 0) return;
    const int x = GraphCopyOffset + BarColumn(markedValue);
    const QPoint tip(x, 7);
    const QPoint corners[] = {tip, QPoint(x - 4, 1), QPoint(x + 4, 1)};
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x00, 0x55, 0xFF));
    painter.drawPolygon(corners, 3);
}

void TfrmMain::PaintBoxDoubleClick(QPoint position, QPoint global) {
    if (!GraphDrawn || CurrentFile.empty() || counting || position.x() < 0 || position.x() >= GraphWidth) return;
    const int value = ValueAtX(position.x());
    const std::string path = CurrentFile;
    const std::int64_t from = lastFound[static_cast<std::size_t>(value)] + 1;
    ByteSearchResult found;
    std::atomic<bool> cancel{false};
    // Memory speed, but a file of many GiB still takes a while: the windows stay alive.
    SetScreenCursor(Qt::WaitCursor);
    counting = true;
    WaitForWork([&] { found = FindByteFrom(path, static_cast<std::uint8_t>(value), from, &cancel); },
                [&] { cancel = true; }, ProgressTick, [] {});
    counting = false;
    SetScreenCursor(Qt::CrossCursor);
    if (cancel) return;
    if (!found.offset) {
        const QString hex = HexUpper(static_cast<std::uint64_t>(value));
        QToolTip::showText(global, found.failed ? QStringLiteral("The file cannot be read")
                                                : hex + QStringLiteral("h does not occur"),
                           PaintBox);
        return;
    }
    lastFound[static_cast<std::size_t>(value)] = *found.offset;
    emit ViewRequests::Shared().OffsetWanted(*found.offset);
}

void TfrmMain::FormDeactivate() { SetScreenCursor(Qt::ArrowCursor); }

bool TfrmMain::event(QEvent* event) {
    // The hourglass stays over a count even when another program takes the focus.
    if (event->type() == QEvent::WindowDeactivate && !counting) FormDeactivate();
    return QWidget::event(event);
}
