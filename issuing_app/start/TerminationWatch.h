#pragma once
// Turns SIGTERM and SIGINT into closing every window, so a program that is
// asked to end (session logout, service stop) leaves its message loop and
// tears down as after its main window closed.
#include <QObject>

class QSocketNotifier;

class TerminationWatch : public QObject {
    Q_OBJECT
public:
    explicit TerminationWatch(QObject* parent = nullptr);
    ~TerminationWatch() override;

private:
    void onSignal();
    QSocketNotifier* mNotifier = nullptr;
};
