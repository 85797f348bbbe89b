/*
 * Builds a titled, sized and otherwise empty procedure dialog.
 */
#include "ProcedureExe.h"

TProceureExeForm* ProceureExeForm = nullptr;

TProceureExeForm::TProceureExeForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("프로시저실행"));
    resize(695, 563);
}
