#pragma once
// Reads the first sheet of an .xls workbook (the binary format of the older
// spreadsheet program) into a table: the used range's cells as texts, the
// range's first cell at row 0, column 0.
#include "SheetTable.h"

#include <QString>

// Raises ESpreadsheetError when the file is not a readable workbook.
SheetTable ReadXls(const QString& path);
