#pragma once
// The process-wide variables through which the three windows meet. Nothing here is
// ever stored: the program keeps no settings between runs.

#include <QString>

#include <cstdint>
#include <string>

class TfrmMain;
class TfrmPattern;
class TfrmAbout;
class TfrmEntropyProfile;

extern TfrmMain* frmMain;
extern TfrmPattern* frmPattern;
extern TfrmAbout* frmAbout;
extern TfrmEntropyProfile* frmEntropyProfile;  // none until the program makes one

extern std::string CurrentFile;     // path of the file in work, raw bytes exactly as they came
extern std::string CurrentDir;      // folder of a command-line file; the open dialog's start folder
extern std::int64_t CurrentSize;    // size of the file last chosen in the dialog
extern QString MainCaption;         // the main window's designed caption, " Quarvel"
extern std::int64_t PatternPage;    // offset in bytes of the first byte of the pattern page
extern std::uint64_t FileChoices;   // files chosen in the main window so far; the pattern window
                                    // lets go of bytes it loaded before the latest choice
extern const QString VersionText;   // the version the program calls itself (core/version.h)

// Back to the values at program start; tests that build the windows again use it.
void ResetSharedState();
