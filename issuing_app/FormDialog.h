#pragma once
// The program's own windows shown modal over the main window. They close by
// their buttons or the title bar only: Escape does not close them, so what the
// operator typed is not dropped by a stray key.
#include <QDialog>

class TFormDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
