/*
 * Uses a socket pair as a self-pipe. The signal handler only writes one byte into one end, a
 * QSocketNotifier on the other end wakes the Qt event loop, and onSignal closes every window and
 * quits there. The pair lives in file-scope state shared by the handler, constructor and
 * destructor.
 */
#include "TerminationWatch.h"

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int gSignalPipe[2] = {-1, -1};

void onTerminate(int) {
    const char byte = 1;
    // Nothing else is safe inside a signal handler.
    [[maybe_unused]] const auto written = ::write(gSignalPipe[0], &byte, 1);
}

} // namespace

TerminationWatch::TerminationWatch(QObject* parent) : QObject(parent) {
    // If the pair cannot be made, no handlers are installed and both signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0)
        return;
    mNotifier = new QSocketNotifier(gSignalPipe[1], QSocketNotifier::Read, this);
    connect(mNotifier, &QSocketNotifier::activated, this, &TerminationWatch::onSignal);
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

TerminationWatch::~TerminationWatch() {
    // Default actions are restored before the descriptors close, so the handler cannot run against
    // closed ones.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    for (int& fd : gSignalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void TerminationWatch::onSignal() {
    char byte = 0;
    // Draining the byte stops the notifier from firing again for the same signal.
    [[maybe_unused]] const auto got = ::read(gSignalPipe[1], &byte, 1);
    QApplication::closeAllWindows();
    QApplication::quit();
}
