/*
 * Defines the process-wide window pointers and file variables, and puts them back to their start
 * values together with the shared Document, the ViewEvents marks and FindState.
 */
#include "document/shared_state.h"

#include "core/version.h"
#include "document/document.h"
#include "document/find_state.h"
#include "document/view_events.h"

TfrmMain* frmMain = nullptr;
TfrmPattern* frmPattern = nullptr;
TfrmAbout* frmAbout = nullptr;
TfrmEntropyProfile* frmEntropyProfile = nullptr;

std::string CurrentFile;
std::string CurrentDir;
std::int64_t CurrentSize = 0;
QString MainCaption;
std::int64_t PatternPage = 0;
std::uint64_t FileChoices = 0;
const QString VersionText = QString::fromLatin1(QuarvelVersion);

void ResetSharedState() {
    CurrentFile.clear();
    CurrentDir.clear();
    CurrentSize = 0;
    MainCaption.clear();
    PatternPage = 0;
    FileChoices = 0;
    Document::Shared().Reset();
    // These go through their setters, so the views hear HitsMarked twice and SignaturesMarked once
    // even when nothing was marked.
    ViewEvents::Shared().MarkHits({}, 0);
    ViewEvents::Shared().MarkFound({});
    ViewEvents::Shared().MarkSignatures({});
    FindState::Shared().Reset();
}
