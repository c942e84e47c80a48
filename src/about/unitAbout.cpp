#include "about/unitAbout.h"
#include "app/shared_state.h"
TfrmAbout::TfrmAbout() { frmAbout = this; }
