/*
 * Builds the shared data module, whose query and stored procedure both run on one connection, and
 * connects it from the settings object gIni at creation.
 */
#include "UDM.h"

#include "UCommon.h"
#include "WaitCursor.h"

TDM* DM = nullptr;

namespace {

// The wait cursor while a database call runs.
void showWaitCursor(bool busy) {
    if (busy)
        rfid::ui::BeginWait();
    else
        rfid::ui::EndWait();
}

} // namespace

TDM::TDM() : AD_Qry(AD_Con), AD_SProc(AD_Con) {
    AD_Con.LoginPrompt = false;
    AD_Con.OnBusy = showWaitCursor;
}

void TDM::DataModuleCreate() {
    // Needs gIni set beforehand, since it is dereferenced here.
    MoveUpdaterFile(gIni->FPathInfo.PathDefault, gIni->FPathInfo.PathExe);
    const RConnectInfo& info = gIni->FConnectInfo;
    AD_Con.Params =
        rfid::db::ConnectionParams(info.DB_IP, info.DB_PORT, info.DB_SID, info.DB_User, info.DB_PW);
    AD_Con.Open();
}
