#pragma once
// Reads the sheet an .xlsx workbook opens on (its active tab) into a table:
// the used range's cells as texts, the range's first cell at row 0, column 0.
#include "SheetTable.h"

#include <QString>

// Raises ESpreadsheetError when the file is not a readable workbook.
SheetTable ReadXlsx(const QString& path);
