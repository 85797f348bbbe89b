#pragma once
// A CoreUi for tests: records what the core shows and logs, installed for the
// life of the object.
#include "CoreUi.h"

#include <QStringList>

class RecordingCoreUi final : public CoreUi {
public:
    RecordingCoreUi() { setCoreUi(this); }
    ~RecordingCoreUi() override { setCoreUi(nullptr); }
    RecordingCoreUi(const RecordingCoreUi&) = delete;
    RecordingCoreUi& operator=(const RecordingCoreUi&) = delete;

    void showMessage(const QString& text) override { messages.append(text); }
    void logLine(const QString& message) override { logLines.append(message); }
    void processMessages() override { ++pumps; }

    QStringList messages;
    QStringList logLines;
    int pumps = 0;
};
