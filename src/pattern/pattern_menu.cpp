// The pattern pane's context menu: copy the offset of the byte under the pointer, save the
// page picture as a PNG file.

#include "pattern/unitPattern.h"

#include "app/shared_state.h"
#include "app/text_format.h"
#include "forms/message_box.h"
#include "forms/open_dialog.h"
#include "forms/paint_surface.h"
#include "forms/screen_cursor.h"
#include "pattern/page_geometry.h"
#include "pattern/page_jump.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMenu>
#include <QSaveFile>

namespace {

// Written beside the old file and renamed over it only when complete, so a failure never
// leaves a cut picture (or a damaged older one) behind. The reason of a failure, if any.
std::optional<QString> WritePng(const QImage& picture, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    QImageWriter writer(&file, "png");
    if (!writer.write(picture)) {
        file.cancelWriting();
        return writer.errorString();
    }
    if (!file.commit()) return file.errorString();
    return std::nullopt;
}

}  // namespace

QString ChoosePagePictureWithDialog(QWidget* parent, const QString& suggested) {
    KeepDialogStateOutOfUserFiles();  // Quarvel keeps nothing between runs
    QFileDialog dialog(parent, QStringLiteral("Save page as PNG"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);  // the same dialog on every desktop
    dialog.setNameFilters({QStringLiteral("PNG pictures (*.png)"), QStringLiteral("All files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

void TfrmPattern::ConnectPaneMenu() {
    connect(PaintBox1, &QWidget::customContextMenuRequested, this, [this](QPoint at) { PaintBox1ContextMenu(at); });
    connect(actCopyOffset, &QAction::triggered, this, [this] { CopyOffsetClick(); });
    connect(actSavePage, &QAction::triggered, this, [this] { SavePageClick(); });
}

void TfrmPattern::PaintBox1ContextMenu(QPoint position) {
    // Asked for while a build processes its events, the menu could start work of its own
    // under the build: it is refused until the build has ended.
    if (BuildRunning()) return;
    menuOffset.reset();
    // The same cell, and the same conditions, as the read-out under the mouse.
    if (PatternLoaded && PatternDrawn) {
        const std::optional<HoverCell> cell =
            CellUnderMouse(position.x(), position.y(), CellSize, GridCols, GridRows, PatternPage, PatternSize);
        if (cell && PatternData.ByteAt(cell->offset)) menuOffset = cell->offset;
    }
    actCopyOffset->setEnabled(menuOffset.has_value());
    actSavePage->setEnabled(PatternDrawn && !PatternBitmap.isNull());
    PaintBox1Menu->popup(PaintBox1->mapToGlobal(position));
}

void TfrmPattern::CopyOffsetClick() {
    if (BuildRunning() || !PatternLoaded || !menuOffset) return;
    QGuiApplication::clipboard()->setText(OffsetClipText(*menuOffset));
}

void TfrmPattern::SavePageClick() {
    if (BuildRunning() || !PatternDrawn || PatternBitmap.isNull() || !choosePagePicture) return;
    const QImage page = PatternBitmap;  // the page shown when asked
    const QString suggested =
        PathToText(FolderPart(CurrentFile)) + PagePictureName(PatternFileName, PatternPage);
    const QString path = choosePagePicture(this, suggested);
    if (path.isEmpty()) return;
    SetScreenCursor(Qt::WaitCursor);
    const std::optional<QString> failure = WritePng(page, path);
    SetScreenCursor(Qt::ArrowCursor);  // back before any box
    if (failure)
        ShowBox(SavePageError(QDir::toNativeSeparators(path), *failure), QStringLiteral("ERROR !"),
                QMessageBox::Critical);
}
