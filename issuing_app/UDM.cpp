/*
 * Owns the database connection that the query and procedure objects are built on; DataModuleCreate
 * fills it from the stored settings and opens it.
 */
#include "UDM.h"

#include "UCommon.h"

TDM* DM = nullptr;

TDM::TDM() : AD_Qry(AD_Con), AD_SProc(AD_Con) {
    AD_Con.LoginPrompt = false;
}

void TDM::DataModuleCreate() {
    MoveUpdaterFile(gIni->FPathInfo.PathDefault, gIni->FPathInfo.PathExe);
    const RConnectInfo& info = gIni->FConnectInfo;
    AD_Con.Params =
        rfid::db::ConnectionParams(info.DB_IP, info.DB_PORT, info.DB_SID, info.DB_User, info.DB_PW);
    AD_Con.Open();
}
