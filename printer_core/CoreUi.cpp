/*
 * Routes core messages, log lines and event pumping through one CoreUi: the one passed to
 * setCoreUi, or else a default that prints to stderr, logs through procLog_Write and pumps events
 * only when an application object exists. Passing nullptr restores the default.
 */
#include "CoreUi.h"

#include "LogWriter.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

class DefaultCoreUi final : public CoreUi {
public:
    void showMessage(const QString& text) override {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
    void logLine(const QString& message) override { procLog_Write(message); }
    void processMessages() override {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
};

DefaultCoreUi gDefaultUi;
CoreUi* gInstalledUi = nullptr;

} // namespace

CoreUi& coreUi() { return gInstalledUi ? *gInstalledUi : gDefaultUi; }

void setCoreUi(CoreUi* ui) { gInstalledUi = ui; }
