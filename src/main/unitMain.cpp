#include "main/unitMain.h"

#include "document/document.h"
#include "document/shared_state.h"
#include "document/view_events.h"
#include "document/view_requests.h"
#include "core/file_access.h"
#include "core/report.h"
#include "core/text_format.h"
#include "forms/message_box.h"
#include "forms/paint_surface.h"
#include "forms/save_picture.h"
#include "forms/screen_cursor.h"
#include "main/bar_graph.h"
#include "main/font_size.h"
#include "main/readout_text.h"
#include "viewkit/view_menu.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>

#include <utility>

namespace {

// The user's locale decides the thousands separator of every number shown here.
QString LocaleSeparator() { return QLocale().groupSeparator(); }

}  // namespace

TfrmMain::TfrmMain(const std::string& firstArgument)
    : QWidget(nullptr), MainForm(BuildMainForm(this)), countFill(lblFileName, shpPath),
      finder([this](Job job) { return countFill.Run(std::move(job)); }) {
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
    connect(mnuCopyCounts, &QAction::triggered, this, [this] { mnuCopyCountsClick(mnuCopyCounts); });
    connect(mnuSaveGraph, &QAction::triggered, this, [this] { mnuSaveGraphClick(mnuSaveGraph); });
    // The graph's menu offers the views as every window does, with the items this window made.
    AddViewItems(PaintBox, this,
                 {{ViewId::Profile, mnuEntropyProfile}, {ViewId::Inspector, mnuInspector},
                  {ViewId::Signatures, mnuSignatures}, {ViewId::Map, mnuFileMap}, {ViewId::Pairs, mnuPairs}});
    InstallViewKeys(this);  // the unused Ctrl+I, Ctrl+M and Ctrl+D, as in the pattern window
    setAcceptDrops(true);
}

void TfrmMain::FormCreate(const std::string& firstArgument) {
    // Qt paints every widget through a back buffer already, so the panels need no switch.
    MainCaption = windowTitle();
    setWindowTitle(MainCaption + QLatin1Char(' ') + VersionText);
    lblByte->setText(QStringLiteral("v") + VersionText);

    const std::string& path = firstArgument;
    if (path.empty() || !FileExists(path)) return;  // silently started without a file
    QFont font = lblFileName->font();
    font.setPointSize(GetFontSize(path));
    lblFileName->setFont(font);
    lblFileName->setText(PathToText(path));
    Document::Shared().Take(path, FileSizeOf(path));  // the views' Document knows its size too
    CurrentDir = std::string(FolderPart(path));
    EnableFileControls();
    btnAna->click();  // counted and drawn before the window is first shown
}

// ---- choosing a file ----

void TfrmMain::btnOpenClick(QObject*) {
    const QByteArray chosen = chooser.Ask(this, chooseFile, CurrentDir);
    if (chosen.isEmpty()) {
        PaintBox->update();
        return;
    }
    OpenChosenFile(chosen.toStdString());
}

void TfrmMain::OpenChosenFile(const std::string& path) {
    // A NUL would end the name early, and another file than the one named would be taken.
    if (path.find('\0') != std::string::npos || !FileExists(path)) {
        ShowBox(QStringLiteral("File not found !"), QStringLiteral("ERROR"), QMessageBox::Warning);
        return;
    }
    finder.Forget();
    // 64 bits: a file of 2 GiB and more shows its real size.
    Document::Shared().Choose(path, FileSizeOf(path));
    setWindowTitle(MainCaption + QStringLiteral(" - File size = ") + GroupThousands(CurrentSize, LocaleSeparator()) +
                   QStringLiteral(" bytes"));
    QFont font = lblFileName->font();
    font.setPointSize(GetFontSize(CurrentFile));
    lblFileName->setFont(font);
    lblFileName->setToolTip(QStringLiteral("Open file..."));
    lblFileName->setText(PathToText(path));
    if (graph.Drawn()) EraseGraph();
    // The counts are the previous file's: no read-out, no copy and no save until this one
    // has been counted.
    CountsValid = false;
    graphOfCurrentFile = false;
    UpdateGraphMenu();
    EnableFileControls();
    btnAna->setFocus();
    PaintBox->update();
}

void TfrmMain::EnableFileControls() {
    for (QWidget* control : {static_cast<QWidget*>(btnAna), static_cast<QWidget*>(btnPattern),
                             static_cast<QWidget*>(cbxNo00), static_cast<QWidget*>(cbxNo01),
                             static_cast<QWidget*>(cbxNo80), static_cast<QWidget*>(cbxNoFF)})
        control->setEnabled(true);
}

// ---- dropping a file on the window ----

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) { FileChooser::AcceptDrag(event); }

void TfrmMain::dragMoveEvent(QDragMoveEvent* event) { FileChooser::AcceptDrag(event); }

void TfrmMain::dropEvent(QDropEvent* event) {
    if (!FileChooser::AcceptDrag(event)) return;
    // The drag source waits until this returns; a box shown from here would hold it (and
    // the file manager) up, so the file is taken once the drop is over.
    QMetaObject::invokeMethod(
        this, [this, files = FileChooser::DroppedFiles(event->mimeData())] { FormDropFiles(files); }, Qt::QueuedConnection);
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
            countFill.PaintFill();  // under the name, which the label paints next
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

CountResult TfrmMain::CountCurrentFile(const Exclusions& excluded) {
    counting = true;
    const CountResult result = countFill.Count(CurrentFile, excluded);
    counting = false;
    return result;
}

// ---- the graph ----

void TfrmMain::DrawGraph() {
    // The graph drawn earlier stays when there is none to draw.
    if (graph.DrawGraph(ByteCount, MaxCount, PaintBox->size())) PaintBox->update();
}

void TfrmMain::EraseGraph() {
    MaxCount = 0;
    graph.EraseGraph();
}

void TfrmMain::UpdateGraphMenu() {
    mnuCopyCounts->setEnabled(CountsValid);
    mnuSaveGraph->setEnabled(graph.Drawn() && graphOfCurrentFile);
    mnuEntropyProfile->setEnabled(!CurrentFile.empty() && frmEntropyProfile);
    mnuInspector->setEnabled(!CurrentFile.empty());
    mnuSignatures->setEnabled(!CurrentFile.empty());
    mnuFileMap->setEnabled(!CurrentFile.empty());
    mnuPairs->setEnabled(!CurrentFile.empty());
}

void TfrmMain::PaintBoxPaint(QPainter& painter) {
    graph.DrawPaintBox(painter, markedValue);
}

void TfrmMain::FormShow() {
    if (graph.Drawn()) PaintBox->update();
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
    if (!graph.Drawn() || !graphOfCurrentFile) return;
    const QFileInfo file(PathToText(CurrentFile));
    SavePicture(this, chooseSaveFile,
                {{QStringLiteral("Save graph as PNG"),
                  file.absolutePath() + QLatin1Char('/') + file.fileName() + QStringLiteral("-graph.png"),
                  QStringLiteral("PNG Images (*.png)"), QStringLiteral("png")},
                 [this] { return graph.PaintBoxImage(PaintBox->size()); },
                 [](const QString& path, const QString& problem) {
                     return QStringLiteral("Can't save the graph as\r\n") + path + QStringLiteral("\r\n") + problem;
                 },
                 QStringLiteral("ERROR !"),
                 false});
}

// ---- the read-out ----

void TfrmMain::PaintBoxMouseMove(QPoint position) {
    const int value = graph.Drawn() && position.x() >= 0 && position.x() < GraphWidth ? ValueAtX(position.x()) : -1;
    if (value != graphPointed) emit ViewEvents::Shared().GraphValuePointed(graphPointed = value);
    if (!CountsValid) return;
    lblByte->setText(ReadoutText(position.x(), position.y(), ByteCount, LocaleSeparator()));
}

void TfrmMain::PaintBoxMouseEnter() { SetScreenCursor(Qt::CrossCursor); }

void TfrmMain::PaintBoxMouseLeave() {
    SetScreenCursor(Qt::ArrowCursor);
    if (graphPointed >= 0) emit ViewEvents::Shared().GraphValuePointed(graphPointed = -1);
}

void TfrmMain::PaintBoxDoubleClick(QPoint position, QPoint global) {
    if (!graph.Drawn() || CurrentFile.empty() || counting || position.x() < 0 || position.x() >= GraphWidth) return;
    const int value = ValueAtX(position.x());
    SetScreenCursor(Qt::WaitCursor);
    counting = true;
    const ValueFound found = finder.FindNext(CurrentFile, value);
    counting = false;
    SetScreenCursor(Qt::CrossCursor);
    if (found.cancelled) return;
    if (!found.search.offset) {
        const QString hex = HexUpper(static_cast<std::uint64_t>(value));
        QToolTip::showText(global, found.search.failed ? QStringLiteral("The file cannot be read")
                                                       : hex + QStringLiteral("h does not occur"),
                           PaintBox);
        return;
    }
    emit ViewRequests::Shared().OffsetWanted(*found.search.offset);
}

void TfrmMain::FormDeactivate() { SetScreenCursor(Qt::ArrowCursor); }

bool TfrmMain::event(QEvent* event) {
    // The hourglass stays over a count even when another program takes the focus.
    if (event->type() == QEvent::WindowDeactivate && !counting) FormDeactivate();
    return QWidget::event(event);
}
