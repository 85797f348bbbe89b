/*
 * Handles Escape and Enter pressed alone or on the keypad, and passes every other key to QDialog.
 */
#include "FormDialog.h"

#include <QKeyEvent>
#include <QPushButton>

void TFormDialog::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        // Accepted and dropped, so QDialog never rejects the window on Escape.
        case Qt::Key_Escape:
            event->accept();
            return;
        case Qt::Key_Return:
        // Accepted either way, so QDialog's default-button handling never sees Enter.
        case Qt::Key_Enter:
            // The buttons are no default buttons, so Enter reaches the window.
            if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled())
                button->click();
            event->accept();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}
