#pragma once
// The printer core needs no window: it reaches the user through this one small
// interface. PELKORA's main window provides it; tests provide one that records.
#include <QString>

class CoreUi {
public:
    virtual ~CoreUi() = default;
    // Plain message box with an OK button; returns when the user answered.
    virtual void showMessage(const QString& text) = 0;
    // One line of the daily log.
    virtual void logLine(const QString& message) = 0;
    // Lets pending window events run once, so the window stays alive while the
    // core waits on a printer.
    virtual void processMessages() = 0;
};

// The interface in use. Without one installed, a default writes log lines
// through procLog_Write, prints messages to standard error and pumps Qt's
// event loop when one exists.
CoreUi& coreUi();
// Installs ui (not owned); nullptr goes back to the default.
void setCoreUi(CoreUi* ui);
