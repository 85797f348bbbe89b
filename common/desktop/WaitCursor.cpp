/*
 * Counts the wait cursors pushed onto Qt's override-cursor stack in gDepth. WaitCursorLift pops
 * all of them and pushes the same number back when it ends.
 */
#include "WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace rfid::ui {

namespace {

// Wait cursors this module has put on Qt's override stack.
int gDepth = 0;

bool hasWindowSystem() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

void BeginWait() {
    if (!hasWindowSystem())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ++gDepth;
}

void EndWait() {
    // With gDepth at 0 nothing is popped, so override cursors pushed elsewhere stay put.
    if (!hasWindowSystem() || gDepth == 0)
        return;
    --gDepth;
    QGuiApplication::restoreOverrideCursor();
}

// The depth is saved before the loop, e.g. 2 gives two pops now and two pushes in the destructor.
WaitCursorLift::WaitCursorLift() : mLifted(gDepth) {
    for (int i = 0; i < mLifted; ++i)
        EndWait();
}

WaitCursorLift::~WaitCursorLift() {
    for (int i = 0; i < mLifted; ++i)
        BeginWait();
}

} // namespace rfid::ui
