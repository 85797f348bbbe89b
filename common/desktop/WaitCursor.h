#pragma once
// The wait cursor for as long as the program waits on the printer or the
// database. Waits nest; a message box lifts every wait cursor while the
// operator reads it, and the cursor comes back when the box is answered.
// Without a window system (a program without windows) nothing happens.

namespace rfid::ui {

void BeginWait();
void EndWait();

// A wait for the length of a scope.
class WaitCursor {
public:
    WaitCursor() { BeginWait(); }
    ~WaitCursor() { EndWait(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The operator's turn for the length of a scope: no wait cursor.
class WaitCursorLift {
public:
    WaitCursorLift();
    ~WaitCursorLift();
    WaitCursorLift(const WaitCursorLift&) = delete;
    WaitCursorLift& operator=(const WaitCursorLift&) = delete;

private:
    int mLifted;
};

} // namespace rfid::ui
