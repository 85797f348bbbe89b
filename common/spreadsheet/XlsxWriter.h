#pragma once
// Writes a table into the first sheet of a new .xlsx workbook from cell A1.
#include "SheetTable.h"

#include <QString>
#include <functional>

// Which cells go in as text whatever they look like; every other cell goes in
// as a plain value: a number when its text is exactly a number's text, text
// otherwise. Empty cells stay blank.
using TextCellRule = std::function<bool(int row, int col)>;

// Raises ESpreadsheetError when the workbook cannot be written; an existing
// file of that name is replaced.
void WriteXlsx(const QString& path, const SheetTable& table, const TextCellRule& isTextCell = {});
