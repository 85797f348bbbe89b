#pragma once
// Stand-in for the stored-procedure window until the real one is built.
#include <QDialog>

class TProceureExeForm : public QDialog {
    Q_OBJECT
public:
    explicit TProceureExeForm(QWidget* parent = nullptr);
};

extern TProceureExeForm* ProceureExeForm;
