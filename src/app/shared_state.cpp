/*
 * Program-wide window pointers and current-file state; ResetSharedState clears the file fields and
 * page, leaving window pointers and version text untouched.
 */
#include "app/shared_state.h"

TfrmMain* frmMain = nullptr;
TfrmPattern* frmPattern = nullptr;
TfrmAbout* frmAbout = nullptr;

std::string CurrentFile;
std::string CurrentDir;
std::int64_t CurrentSize = 0;
QString MainCaption;
std::int64_t PatternPage = 0;
const QString VersionText = QStringLiteral("0.80 beta");

void ResetSharedState() {
    CurrentFile.clear();
    CurrentDir.clear();
    CurrentSize = 0;
    MainCaption.clear();
    PatternPage = 0;
}
