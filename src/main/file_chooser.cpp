#include "main/file_chooser.h"

#include "core/file_access.h"
#include "core/text_format.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

OpenRequest FileChooser::DialogRequest(const std::string& commandLineFolder) const {
    OpenRequest request;
    request.title = QStringLiteral("Please select a file ...");
    // "All Files" is "*", not "*.*": most files here have no dot in their name.
    request.filters = {QStringLiteral("All Files (*)"), QStringLiteral("Executable Files (*.exe *.com)"),
                       QStringLiteral("Text Files (*.txt *.doc *.nfo)")};
    // After a command-line start every dialog opens in that file's folder; otherwise
    // where the last chosen file lay.
    request.startFolder = commandLineFolder.empty() ? lastChosenFolder : PathToText(commandLineFolder);
    request.selectedFilter = lastFilter.isEmpty() ? request.filters.first() : lastFilter;
    return request;
}

QByteArray FileChooser::Ask(QWidget* parent, const ChooseFileFn& choose, const std::string& commandLineFolder) {
    OpenRequest request = DialogRequest(commandLineFolder);
    const QByteArray chosen = choose ? choose(parent, request) : QByteArray();
    lastFilter = request.selectedFilter;
    // The dialog remembers the folder of whatever was chosen in it, found or not.
    if (!chosen.isEmpty()) lastChosenFolder = PathToText(FolderPart(chosen.toStdString()));
    return chosen;
}

// The bytes are decoded from the URL's percent-encoded path: QUrl::toLocalFile() turns
// bytes that are not UTF-8 into U+FFFD, so a name that is not UTF-8 would never be found.
// A file URL naming another machine is no local file.
std::vector<std::string> FileChooser::DroppedFiles(const QMimeData* data) {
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

bool FileChooser::AcceptDrag(QDropEvent* event) {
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
