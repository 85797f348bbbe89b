#pragma once
// Writes a table into the first sheet of a new .xlsx workbook from cell A1.
#include "SheetTable.h"

#include <QString>
#include <functional>

// Which cells go in as text whatever they look like; every other cell goes in
// as a plain value: a number or a date, formatted to show its text again,
// where PlainValueOf finds one, text otherwise. Empty cells stay blank.
using TextCellRule = std::function<bool(int row, int col)>;

// Raises ESpreadsheetError when the workbook cannot be written, and then
// leaves an existing file of that name as it was; a written workbook replaces
// it in one step.
void WriteXlsx(const QString& path, const SheetTable& table, const TextCellRule& isTextCell = {});
