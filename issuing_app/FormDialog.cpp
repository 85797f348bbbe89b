/*
 * Swallows plain Escape; every other key, Escape with modifiers included, reaches QDialog.
 */
#include "FormDialog.h"

#include <QKeyEvent>

void TFormDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
