// The main window's buttons that open the query and procedure windows.
#include "UMain.h"

#include "ProcedureExe.h"
#include "UDBQuery.h"

void TFMain::DBQueryBtnClick() {
    ShowDBQueryWindow(this);
}

void TFMain::DBProcedureBtnClick() {
    ShowProcedureWindow(this);
}
