#pragma once
// Reads the first sheet of an .xls workbook (the binary format of the older
// spreadsheet program) into a table: the used range's cells as texts, the
// range's first cell at row 0, column 0.
//
// The file is read by a program of its own, xls_cell_reader beside this
// program, in a short-lived process with limits on its memory, processor
// time and files: the library it reads with can meet a damaged or hostile
// file, and then at worst that process ends, never this one. It gets the
// file already opened, as its standard input.
#include "SheetFile.h"
#include "SheetTable.h"

#include <QString>

// Raises ESpreadsheetError when the file is not a readable workbook, and when
// the reader program fails, stops, runs too long or answers too much.
SheetTable ReadXls(const SheetFile& file);
// The same for the file at path.
SheetTable ReadXls(const QString& path);

// How long the reader may take in all.
inline constexpr int kXlsCellReaderTimeoutMs = 60000;

// The reader program to run and how long it may take; tests point it elsewhere.
void SetXlsCellReaderProgram(const QString& program, int timeoutMs = kXlsCellReaderTimeoutMs);
