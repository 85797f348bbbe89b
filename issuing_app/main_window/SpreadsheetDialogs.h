#pragma once
// The main window's two file dialogs for spreadsheets. Each is made once as a
// child of its window, so it keeps its folder and filter between uses.
#include "WorkbookReader.h"

#include <QString>
#include <optional>

class QFileDialog;
class QWidget;

struct SpreadsheetChoice {
    QString path;
    SpreadsheetKind kind; // by the chosen filter: workbooks or .csv files
};

// "OpenDialog": Excel workbooks or .csv files, read-only. Empty when the
// operator cancels.
std::optional<SpreadsheetChoice> ChooseSpreadsheetToOpen(QWidget* owner);

// "SaveDialog": Excel workbooks. The caller sets its folder and file name.
QFileDialog* SaveDialogOf(QWidget* owner);
