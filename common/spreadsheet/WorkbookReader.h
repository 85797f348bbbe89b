#pragma once
// Reads a spreadsheet file of one of the kinds the open dialog offers.
#include "SheetTable.h"

#include <QString>

enum class SpreadsheetKind {
    Workbook, // .xlsx or .xls, told apart by the file's content
    Csv,
};

// Raises ESpreadsheetError when the file cannot be read as that kind, and at
// once when it is no regular file (SheetFile.h).
SheetTable ReadSpreadsheet(const QString& path, SpreadsheetKind kind);
