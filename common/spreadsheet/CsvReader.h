#pragma once
// Reads a comma-separated text file into a table: every line a row from row 0,
// every field a cell from column 0, a field in double quotes taken without
// them (a doubled quote inside stands for one). The delimiter is found from
// the file's first two lines.
#include "SheetFile.h"
#include "SheetLimits.h"
#include "SheetTable.h"

#include <QByteArray>
#include <QString>

// Raises ESpreadsheetError for an empty file, a file that cannot be read, and
// a sheet too large for the memory (SheetLimits.h).
SheetTable ReadCsv(const SheetFile& file);
// The same for the file at path.
SheetTable ReadCsv(const QString& path);

// The file's bytes as text: UTF-8 or UTF-16 with a byte-order mark, UTF-8
// without one when the bytes are valid UTF-8, else the Korean ANSI code page
// the spreadsheet program saves text files in.
QString DecodeCsvText(const QByteArray& bytes);

// Comma, semicolon or tab: the first that splits the first line into the same
// number of fields as the second; failing that the first found in the first
// line; failing that a comma.
QChar DetectCsvDelimiter(const QString& text);

// Raises ESpreadsheetError, naming the sheet's rows and columns, when its
// cells do not fit the budget or a row has more columns than a sheet can.
SheetTable ParseCsv(const QString& text, QChar delimiter, const SheetBudget& budget);
// The same within the machine's own bound.
SheetTable ParseCsv(const QString& text, QChar delimiter);
