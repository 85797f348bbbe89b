#pragma once
// Reads the sheet an .xlsx workbook opens on (its active tab) into a table:
// the used range's cells as texts, the range's first cell at row 0, column 0.
#include "SheetFile.h"
#include "SheetTable.h"

#include <QString>

// Raises ESpreadsheetError when the file is not a readable workbook.
SheetTable ReadXlsx(const SheetFile& file);
// The same for the file at path.
SheetTable ReadXlsx(const QString& path);

// What the XML parser takes beside its copy of a text: for each node (an
// element, a piece of character data, a character data section) and for
// each attribute. The reader bounds what it parses at once by these.
inline constexpr qint64 kXmlNodeBytes = 64;
inline constexpr qint64 kXmlAttributeBytes = 40;
