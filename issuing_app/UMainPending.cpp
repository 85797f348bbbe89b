// Handlers of the main window whose work belongs to the runs, the spreadsheet
// operations and the other windows. Each is bound to its button already; the
// unit that brings the work moves the handler out of this file into its own.
#include "UMain.h"

void TFMain::Btn_PrintClick() {}
void TFMain::Btn_ReprintClick() {}
void TFMain::Btn_TestClick() {}
void TFMain::Btn_DeleteClick() {}
