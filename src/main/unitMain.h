#pragma once
// The main window: choosing the file (in the dialog or by dropping it on the window),
// counting its byte values, the bar graph with its context menu and the read-out under
// the mouse. The window reads its controls and shows results; the chooser, the live count,
// the graph's picture and the value finder are its own small collaborators.

#include "forms/main_form.h"
#include "forms/open_dialog.h"
#include "forms/save_dialog.h"
#include "engine/byte_count.h"
#include "main/count_fill.h"
#include "main/file_chooser.h"
#include "main/graph_picture.h"
#include "main/value_finder.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QMouseEvent;
class QPainter;

class TfrmMain final : public QWidget, private MainForm {
public:
    // Builds the designed window and runs FormCreate with the raw first command-line
    // argument (empty when there was none).
    explicit TfrmMain(const std::string& firstArgument);
    ~TfrmMain() override;

    // Puts up the open dialog; tests put their own chooser here.
    ChooseFileFn chooseFile = ChooseFileWithDialog;
    // Puts up the dialog that asks where to save the graph; tests put their own here.
    ChooseSaveFileFn chooseSaveFile = ChooseSaveFileWithDialog;

    // State of the byte-frequency view, read by tests and the handlers alike.
    [[nodiscard]] const ByteHistogram& Counts() const { return ByteCount; }
    [[nodiscard]] std::int64_t CountMaximum() const { return MaxCount; }
    [[nodiscard]] bool HasValidCounts() const { return CountsValid; }

    // Point size of the file-name label for a path of this many shown characters.
    [[nodiscard]] static int GetFontSize(const std::string& path);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate(const std::string& firstArgument);
    void FormShow();
    void FormDeactivate();
    void FormDropFiles(const std::vector<std::string>& fileNames);

    void btnOpenClick(QObject* sender);
    void lblFileNameClick(QObject* sender);
    void lblFileNameMouseDown(QObject* sender, Qt::MouseButton button);
    void btnAnaClick(QObject* sender);
    void btnPatternClick(QObject* sender);
    void btnAboutClick(QObject* sender);
    void btnExitClick(QObject* sender);

    void PaintBoxPaint(QPainter& painter);
    void PaintBoxMouseMove(QPoint position);
    void PaintBoxMouseEnter();
    void PaintBoxMouseLeave();
    void mnuCopyCountsClick(QObject* sender);
    void mnuSaveGraphClick(QObject* sender);

    void DrawGraph();
    // Beyond the designed window: the bar of the value the pattern pane's pointer is on,
    // marked above the graph; a double click goes to the next byte of the value clicked.
    void PaintBoxDoubleClick(QPoint position, QPoint global);
    void EraseGraph();
    void UpdateGraphMenu();

    [[nodiscard]] Exclusions ReadExclusions() const;
    // Counts CurrentFile on other threads while this one keeps the windows painted and
    // the file-name bar filled with the progress; Escape cancels.
    [[nodiscard]] CountResult CountCurrentFile(const Exclusions& excluded);
    // Everything after the dialog, shared with a drop: the existence check with its box,
    // then the file becomes the one in work.
    void OpenChosenFile(const std::string& path);
    // The controls that wait for a file: usable once one is chosen.
    void EnableFileControls();
    void ConnectHandlers();

    ByteHistogram ByteCount{};
    std::int64_t MaxCount = 0;
    bool CountsValid = false;
    GraphPicture graph;
    // The graph shown is of the file in work: false from the choice of a file until its
    // first count succeeds, so the menu never saves another file's graph under its name.
    bool graphOfCurrentFile = false;
    bool counting = false;  // "Analyze !" waits for its count, or a double click for its search

    FileChooser chooser;
    CountFill countFill;
    ValueFinder finder;
    bool centred = false;

    // The links to the pattern view.
    int graphPointed = -1;  // the value under the pointer, told to the pattern view
    int markedValue = -1;   // the value of the pattern cell under its pointer
};
