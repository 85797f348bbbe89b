#pragma once
#include <QDateTime>
#include <QString>

#include <functional>

// Appends one line to the day's log file gIni->FPathInfo.PathExe + YYYYMMDD +
// "Log.log": "YYYY.MM.DD hh:mm:ss " + message + CR LF in code page 949. One
// CR at the end of the message is dropped. The file is opened, written,
// flushed and closed within the call. A failure is shown through
// coreUi().showMessage and the line is lost; the caller goes on.
void procLog_Write(const QString& iMsg);

// Where the log writer reads the local date and time. The file name and the
// line's time stamp are two separate readings, as they are on the clock.
using LogClock = std::function<QDateTime()>;
// Installs clock (tests use it to cross midnight); an empty function goes back
// to the system clock.
void setLogClock(LogClock clock);
