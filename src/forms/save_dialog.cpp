/*
 * Asks where to save through Qt's own dialog, set up from the request: save mode, any file name,
 * its filter and default suffix, with the suggested path already selected.
 */
#include "forms/save_dialog.h"

#include "forms/open_dialog.h"

#include <QFileDialog>

QString ChooseSaveFileWithDialog(QWidget* parent, const SaveRequest& request) {
    KeepDialogStateOutOfUserFiles();  // Quarvel keeps nothing between runs
    QFileDialog dialog(parent, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.selectFile(request.suggestedPath);
    // A cancel, or an accept with nothing selected, gives an empty string, which callers take as
    // cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}
