#pragma once
// The main window as the program start makes it, against a fresh PostgreSQL
// database: settings with a temporary EXE folder for the daily log, the data
// module connected to the database, and the window. Message boxes are answered
// at once and recorded in a file. Used by the window tests and the benchmark.
#include "TestDatabase.h"
#include "UCommon.h"
#include "UDM.h"
#include "UMain.h"

#include <QDate>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class MainWindowHarness {
public:
    // Changes the database before the window reads it at its creation.
    using BeforeWindow = std::function<void(rfid::testdb::TestDatabase&)>;

    explicit MainWindowHarness(const BeforeWindow& beforeWindow = {});
    ~MainWindowHarness();

    TFMain& window() { return *mWindow; }
    rfid::testdb::TestDatabase& database() { return mDb; }
    TiniOption& settings() { return *mIni; }

    // The boxes shown so far, one "<kind>\t<title>\t<text>" line each.
    QStringList boxes() const;
    // The daily log file of day.
    QString logPath(const QDate& day) const;
    // Today's log as it is on disk.
    QByteArray rawLog() const;
    // Today's log lines, each without the time stamp the writer put in front.
    QStringList logLines() const;
    // The last log line that begins with prefix; empty when there is none.
    QString lastLogged(const QString& prefix) const;

    // Closes the window and makes a new one on the same database and
    // settings, as a restart of the program would: nothing of the old
    // window's run state is left.
    void restartWindow();

    // Ends the window's database connection from the server's side and waits
    // until the server has let it go: the window finds out at its next
    // statement, as after a network failure.
    void dropDatabaseConnection();

private:
    QString boxFile() const;
    void openWindow();

    QTemporaryDir mDir;
    rfid::testdb::TestDatabase mDb;
    std::unique_ptr<TiniOption> mIni;
    std::unique_ptr<TDM> mDm;
    QPointer<TFMain> mWindow; // freed by closing, or here
};
