#include "pattern/unitPattern.h"
#include "app/shared_state.h"
TfrmPattern::TfrmPattern() { frmPattern = this; }
