#pragma once
// The data module: the program's one database connection and the query and
// stored-procedure objects that the windows share.
#include "DbAccess.h"
#include "ProgramFiles.h"

class TDM {
public:
    TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // Moves a new updater into place, fills the connection's parameter lines
    // from gIni's CONNECTINFO and connects. A failed connect raises
    // EDatabaseError; the module stays usable and the next use of the query
    // or the stored procedure tries the connect again.
    void DataModuleCreate();

    TADConnection AD_Con;
    TADQuery AD_Qry;
    TADStoredProc AD_SProc;
};

// The program's data module, created by the program start.
extern TDM* DM;
