#pragma once
// A process-wide marker by name, standing in for a named mutex: an exclusive
// flock on "<name>.lock" in $XDG_RUNTIME_DIR, or in a folder of the shared
// temporary folder (rfid-locks-<uid>) when that is unset. The kernel frees it
// when the process ends.
#include <QString>

class NamedMutex {
public:
    NamedMutex() = default;
    ~NamedMutex() { Close(); }
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // False when another process holds the name or the lock file cannot be
    // made. The folder in the shared temporary folder is made owner-only when
    // missing; one that is no real folder, belongs to another user or is open
    // to others (anyone may have made it first) is refused, and Problem()
    // then says what is wrong.
    bool Acquire(const QString& name);
    void Close();
    bool Held() const { return mFd >= 0; }
    // Why the last Acquire refused the lock folder; empty otherwise.
    const QString& Problem() const { return mProblem; }

    // The folder of the lock files and the lock file a name maps to.
    static QString LockFolder();
    static QString LockFile(const QString& name);

private:
    int mFd = -1;
    QString mProblem;
};

// Takes a program's single-instance marker at its start. A name that another
// process holds ends the start without a word; a refused lock folder is told
// in the error box titled with the program's title, on an application of its
// own, before the start ends. True when the start may go on.
bool TakeStartMarker(NamedMutex& marker, const QString& name, const QString& title, int argc, char** argv);
