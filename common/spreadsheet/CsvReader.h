#pragma once
// Reads a comma-separated text file into a table: every line a row from row 0,
// every field a cell from column 0, a field in double quotes taken without
// them (a doubled quote inside stands for one). The delimiter is found from
// the file's first two lines.
#include "SheetTable.h"

#include <QByteArray>
#include <QString>

// Raises ESpreadsheetError "File is empty" for an empty file, and when the
// file cannot be read.
SheetTable ReadCsv(const QString& path);

// The file's bytes as text: UTF-8 or UTF-16 with a byte-order mark, UTF-8
// without one when the bytes are valid UTF-8, else the Korean ANSI code page
// the spreadsheet program saves text files in.
QString DecodeCsvText(const QByteArray& bytes);

// Comma, semicolon or tab: the first that splits the first line into the same
// number of fields as the second; failing that the first found in the first
// line; failing that a comma.
QChar DetectCsvDelimiter(const QString& text);

// Raises ESpreadsheetError (CheckSheetSize) as soon as the rows read so far
// span more cells than a grid can hold.
SheetTable ParseCsv(const QString& text, QChar delimiter);
