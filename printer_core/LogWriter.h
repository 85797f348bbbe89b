#pragma once
#include <QString>

// Appends one line to the day's log file gIni->FPathInfo.PathExe + YYYYMMDD +
// "Log.log": "YYYY.MM.DD hh:mm:ss " + message + CR LF in code page 949. A
// failure is shown through coreUi().showMessage and the line is lost.
void procLog_Write(const QString& iMsg);
