// The main window's buttons that open the configuration, query and procedure windows.
#include "UMain.h"

#include "ProcedureExe.h"
#include "UConfig.h"
#include "UDBQuery.h"

#include <QScopeGuard>

void TFMain::DBQueryBtnClick() {
    ShowDBQueryWindow(this);
}

void TFMain::DBProcedureBtnClick() {
    ShowProcedureWindow(this);
}

void TFMain::Btn_ConfigClick() {
    auto* form = new TFConfig();
    FConfig = form;
    {
        // Freed when the modal loop ends, also when it ends by an exception.
        const auto free = qScopeGuard([form] {
            FConfig = nullptr;
            delete form;
        });
        form->exec();
    }
    // Whether saved or not, the display shows what the settings now hold.
    procShow_Config();
}
