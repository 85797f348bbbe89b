#pragma once
// A CoreUi for tests: records every message box and log line the core shows,
// counts the message pumps and lets a test run code where the core pumps.
// Installed for the life of the object.
#include "CoreUi.h"

#include <QStringList>

#include <functional>

class RecordingCoreUi final : public CoreUi {
public:
    RecordingCoreUi() { setCoreUi(this); }
    ~RecordingCoreUi() override { setCoreUi(nullptr); }
    RecordingCoreUi(const RecordingCoreUi&) = delete;
    RecordingCoreUi& operator=(const RecordingCoreUi&) = delete;

    void showMessage(const QString& text) override { messages.append(text); }
    void logLine(const QString& message) override { logs.append(message); }
    void processMessages() override {
        ++pumps;
        if (onPump)
            onPump();
    }

    // Log lines that start with prefix.
    QStringList logsStartingWith(const QString& prefix) const {
        QStringList found;
        for (const QString& line : logs)
            if (line.startsWith(prefix))
                found.append(line);
        return found;
    }

    QStringList messages;
    QStringList logs;
    int pumps = 0;
    std::function<void()> onPump;
};
