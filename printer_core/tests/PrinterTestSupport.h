#pragma once
// What the printer connection tests share: a user interface that records,
// settings in a folder of their own, and environment variables set for one
// test.
#include "CoreUi.h"
#include "IcmpPing.h"
#include "UCommon.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

// Whether 192.0.2.1, the address the tests take as unreachable, is this
// machine's gateway: then it answers pings.
bool documentationAddressIsGateway();

// Records every log line and message box; lets a test run code where the core
// pumps messages.
class RecordingUi final : public CoreUi {
public:
    RecordingUi() { setCoreUi(this); }
    ~RecordingUi() override { setCoreUi(nullptr); }

    void showMessage(const QString& text) override { messages.append(text); }
    void logLine(const QString& message) override { logs.append(message); }
    void processMessages() override {
        ++pumps;
        if (onPump)
            onPump();
    }

    // Log lines that start with prefix.
    QStringList logsStartingWith(const QString& prefix) const;

    QStringList logs;
    QStringList messages;
    int pumps = 0;
    std::function<void()> onPump;
};

// Settings in a temporary program folder, installed as gIni for one test.
class TestSettings {
public:
    TestSettings();
    ~TestSettings();
    RConfigInfo& config() { return mIni->FConfigInfo; }
    QString folder() const { return mDir.path(); }

private:
    QTemporaryDir mDir;
    std::unique_ptr<TiniOption> mIni;
    TiniOption* mPrevious;
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QString& value);
    ~ScopedEnv();

private:
    QByteArray mName;
    std::optional<QByteArray> mPrevious;
};

// Fails every echo before the answering attempt (1-based); counts the attempts.
class ScriptedPinger final : public Pinger {
public:
    explicit ScriptedPinger(int answeringAttempt) : mAnswering(answeringAttempt) { setPinger(this); }
    ~ScriptedPinger() override { setPinger(nullptr); }
    bool echo(const QString& host, int timeoutMs) override;

    int attempts = 0;
    QStringList hosts;

private:
    int mAnswering;
};
