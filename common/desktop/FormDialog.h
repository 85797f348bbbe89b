#pragma once
// The program's own windows shown modal over the main window, with the
// keyboard of the program's other windows: Enter on a focused button presses
// it (Enter elsewhere presses no button), and Escape does not close the
// window, so what the operator typed is not dropped by a stray key. They close
// by their buttons or the title bar.
#include <QDialog>

class TFormDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
