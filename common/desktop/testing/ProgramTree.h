#pragma once
// A program tree of its own for one test: <root>/EXE/ for the program files,
// a lock folder for the single-instance markers and a log of the message
// boxes, so that tests can start the real programs side by side.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace rfid::testing {

class ProgramTree {
public:
    ProgramTree(); // makes EXE/ and the lock folder

    QString Root() const { return mRoot.path() + "/"; }
    QString ExeDir() const { return Root() + "EXE/"; }
    QString RuntimeDir() const { return Root() + "run"; }
    QString MessageLog() const { return Root() + "msgbox.log"; }

    // The message boxes shown so far, one "<kind>\t<title>\t<text>" each.
    QStringList Messages() const;

    // Starts program offscreen from another working folder, with this tree's
    // lock folder and message log, on the PostgreSQL driver.
    std::unique_ptr<QProcess> Start(const QString& program, const QStringList& arguments) const;

    // Later starts get no XDG_RUNTIME_DIR, as on a system without a runtime
    // folder, and a shared temporary folder (TMPDIR) of this tree in which the
    // lock folder was made first by someone else, open to everyone. Returns
    // that lock folder.
    QString PlantOpenLockFolder();

private:
    QTemporaryDir mRoot;
    QString mSharedTemporaryFolder;
};

// Settings files that never end, each made at a path: a FIFO that nobody
// writes, a link to /dev/zero and a sparse file of 50 MB.
struct EndlessFile {
    const char* kind;
    void (*plant)(const QString& path);
};
extern const EndlessFile kEndlessFiles[3];

// The soft and hard limit of process pid on the size of its core file, as
// /proc shows them ("0 0" when it writes none).
QString CoreFileLimits(qint64 pid);

// Whether process pid holds an established TCP connection to port, such as
// the database server's, as its own socket table in /proc shows. Unlike the
// server's list of sessions, this never counts a session that another client
// has just ended and the server has not yet cleared away.
bool HoldsConnectionToPort(qint64 pid, quint16 port);

// How long a test waits (QTest::qWaitFor) for what a started program does in
// its own time, such as its start or its database connection: on a busy
// machine that can take long, and only a test that fails waits it out.
inline constexpr int kProgramWaitMs = 60000;

} // namespace rfid::testing
