#pragma once
// The two message boxes of the programs: the standard error box for errors
// that leave an event handler, and the plain notice with an OK button. Both
// carry the application title ("RFID", "DRANVEL"), are wide enough for the
// whole title and text, look the same whichever window opens them, and lift
// the wait cursor while they wait for the operator.
//
// RFID_MSGBOX_LOG: when set, no box is shown; each one is appended to that
// file as one UTF-8 line "<kind>\t<title>\t<text>" (kind "error" or
// "notice"; line breaks in the text written as \n) and answered at once, so
// unattended tests can run the windows and read what they would have shown.
#include <QString>
#include <functional>

class QWidget;

namespace rfid::ui {

inline constexpr const char* kMessageLogVariable = "RFID_MSGBOX_LOG";

void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

// The critical-error box, titled with the application title.
void ShowErrorBox(const QString& text, QWidget* parent = nullptr);
// A notice with an OK button, titled with the application title.
void ShowMessage(const QString& text, QWidget* parent = nullptr);

// Runs an event handler's work; an exception that leaves it ends the handler
// and its message goes to the error box. Returns false when one did.
bool RunGuarded(const std::function<void()>& work, QWidget* parent = nullptr);

} // namespace rfid::ui
