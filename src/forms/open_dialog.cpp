#include "forms/open_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QSettings>

// Quarvel keeps nothing between runs and nothing else in it uses QSettings, so the user
// scope may point anywhere: /dev/null is not a folder, so no settings file can be read or
// made below it.
void KeepDialogStateOutOfUserFiles() {
    static const bool done = [] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
        return true;
    }();
    (void)done;
}

QByteArray ChooseFileWithDialog(QWidget* parent, OpenRequest& request) {
    KeepDialogStateOutOfUserFiles();
    QFileDialog dialog(parent, request.title, request.startFolder);
    dialog.setFileMode(QFileDialog::AnyFile);  // a typed name that does not exist is reported by the caller
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setNameFilters(request.filters);
    if (!request.filters.isEmpty())
        dialog.selectNameFilter(request.selectedFilter.isEmpty() ? request.filters.first() : request.selectedFilter);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    request.selectedFilter = dialog.selectedNameFilter();
    if (!accepted || dialog.selectedFiles().isEmpty()) return {};
    return QFile::encodeName(dialog.selectedFiles().first());
}
