#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// Appends one line to the day's log file gIni->FPathInfo.PathExe + YYYYMMDD +
// "Log.log": "YYYY.MM.DD hh:mm:ss " + message + CR LF in code page 949. One
// CR at the end of the message is dropped. The file is opened, written,
// flushed and closed within the call. A failure is shown through
// coreUi().showMessage, naming the line that is lost; the caller goes on.
// Returns whether the line was written.
bool procLog_Write(const QString& iMsg);

// message as one line of the log: each line break, with the blanks around it,
// becomes one blank, and blanks at either end go; the blanks inside a line
// stay, as a statement's runs of blanks are part of it.
QString asOneLogLine(const QString& message);

// While one exists, a line that cannot be written is kept instead of shown in
// a box of its own: report() shows every line lost so far in one box. A run
// writes a dozen lines for each tag, all lost the same way when the log
// cannot be written. Batches nest; each keeps the lines lost in its time.
class LogFailureBatch {
public:
    LogFailureBatch();
    ~LogFailureBatch();
    LogFailureBatch(const LogFailureBatch&) = delete;
    LogFailureBatch& operator=(const LogFailureBatch&) = delete;

    // One box with why the lines were lost and which; none when no line was.
    // Starts the batch afresh.
    void report();

    // The log writer's: keeps a line lost for cause (told once). Only the
    // lines the box shows are held; the rest are counted.
    void keep(const QString& cause, const QString& line);

private:
    // The lost lines the box names; it counts the others.
    static constexpr qsizetype kShownLines = 10;

    QStringList mCauses;
    QStringList mLines;
    qsizetype mLost = 0;
    LogFailureBatch* mOuter;
};

// Runs work with the log lines it cannot write told in one box at its end,
// also when it ends on an exception (before that exception's own box): a
// run over many rows writes lines for each, all lost the same way.
void tellingLostLogLines(const std::function<void(LogFailureBatch&)>& work);

// Where the log writer reads the local date and time. The file name and the
// line's time stamp are two separate readings, as they are on the clock.
using LogClock = std::function<QDateTime()>;
// Installs clock (tests use it to cross midnight); an empty function goes back
// to the system clock.
void setLogClock(LogClock clock);
