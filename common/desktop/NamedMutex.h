#pragma once
// A process-wide marker by name, standing in for a named mutex: an exclusive
// flock on "<name>.lock" in $XDG_RUNTIME_DIR (or /tmp/rfid-locks-<uid> when
// that is unset). The kernel frees it when the process ends.
#include <QString>

class NamedMutex {
public:
    NamedMutex() = default;
    ~NamedMutex() { Close(); }
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // False when another process holds the name or the lock file cannot be
    // made.
    bool Acquire(const QString& name);
    void Close();
    bool Held() const { return mFd >= 0; }

    // The lock file a name maps to.
    static QString LockFile(const QString& name);

private:
    int mFd = -1;
};
