#pragma once
// How the work grid and the look-up grid meet spreadsheet files: the result
// file's header row, loading a sheet into a grid by position, the checks and
// marks after a tag list is loaded, and the sheet a save writes.
#include "SheetTable.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TStringGrid;

// Header texts of the result file's columns A to N; index 1 (the check
// boxes' column) is empty and not compared.
extern const QStringList gExcelHeaders;

// Puts the table's cells into the grid from row 0, column 0. The grid gets
// the table's row and column counts, but never fewer than minRows and
// minCols. Data rows outside the table are empty and have no check boxes; the
// header row keeps its box and, outside the table, its texts (the work grid's
// last-change heading, which a result file carries in the hidden column).
void LoadSheetIntoGrid(TStringGrid& grid, const SheetTable& table, int minCols, int minRows);

// The first column (0, then 2 to 13) whose header cell in the loaded table
// differs from gExcelHeaders, or -1 when all match; a column the table lacks
// has an empty header cell.
int FirstHeaderMismatch(const SheetTable& table);
// The message naming the file's text and the expected one.
QString HeaderMismatchMessage(const SheetTable& table, int col);

// After a refused file: the header row and one empty data row, 15 columns,
// an unticked header box (a check-box column when there was none), the work
// grid's own header texts, so a later save writes the heading of its
// last-change column and the file loads again.
void ResetWorkGridLayout(TStringGrid& grid);

// After an accepted file: every data row loses its processed mark; a row whose
// column 0 is not empty gets an unticked box and an empty column 1. Returns
// how many rows got a box.
int MarkLoadedRows(TStringGrid& grid);

// The grid's rows from the header down, its columns without the hidden
// processed-mark column, as the save writes them.
SheetTable ResultSheetOf(const TStringGrid& grid);
// The purchase serials of the data rows are written as text.
bool IsResultTextCell(int row, int col);

// The save dialog's default name: the day as YYYYMMDD + "태그발행결과.xlsx".
QString ResultFileName(const QDate& day);
