#include "main/unitMain.h"
#include "app/shared_state.h"
TfrmMain::TfrmMain(const std::string&) { frmMain = this; }
