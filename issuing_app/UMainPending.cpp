// Handlers of the main window whose work belongs to the runs, the spreadsheet
// operations and the other windows. Each is bound to its button already; the
// unit that brings the work moves the handler out of this file into its own.
#include "UMain.h"

void TFMain::btn_LoadClick() {}
void TFMain::proExcelLoad() {}
void TFMain::Btn_SaveClick() {}
void TFMain::Btn_ConfigClick() {}
void TFMain::DBQueryBtnClick() {}
void TFMain::DBProcedureBtnClick() {}
void TFMain::Btn_PrintClick() {}
void TFMain::Btn_ReprintClick() {}
void TFMain::Btn_TestClick() {}
void TFMain::Btn_DeleteClick() {}
