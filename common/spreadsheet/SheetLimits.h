#pragma once
// How much of a sheet the readers may load. A sheet is bounded by the memory
// its texts take, not by a count of cells: a real list of a million rows fits
// where a file that repeats or bloats does not. The readers stop storing
// cells once the bound is passed, go on counting the sheet's rows and
// columns, and refuse the file naming its real size.
#include "SheetTable.h"

#include <QString>

// The tallest and widest sheet the spreadsheet program knows.
constexpr int kMaxSheetRows = 1048576;
constexpr int kMaxSheetColumns = 16384;
// The widest sheet a load takes. A tag list has 15 columns; a range far
// wider is no list, and the grid fills, fits and paints every column of each
// of its rows. Wider rows are refused before anything is kept for them.
constexpr int kMaxLoadedColumns = 1024;

// The bytes a load may hold: half of the memory the machine has free when
// the load begins (and of what the process may still reserve), and never
// more than the largest list needs, unless set.
qint64 SheetMemoryLimit();
// Fixes the bound (tests, benchmarks); 0 goes back to the machine's figure.
void SetSheetMemoryLimit(qint64 bytes);

// "52.3 MB": a size in bytes as an operator reads it.
QString ByteSizeText(qint64 bytes);

// The memory of one load of one file: the table's texts, what the reader
// keeps beside it (shared texts, the file's text), and the copy the grid makes.
class SheetBudget {
public:
    // The file's name and size, for the messages.
    SheetBudget(const QString& path, qint64 fileBytes);

    qint64 Limit() const { return mLimit; }
    // Whether a table this large, besides otherBytes, still fits.
    bool Fits(const SheetTable& table, qint64 otherBytes = 0) const;
    bool FitsBytes(qint64 bytes) const { return bytes <= mLimit; }

    // Raise ESpreadsheetError in Korean naming the file's rows, columns and size.
    [[noreturn]] void RefuseSize(qint64 rows, qint64 cols) const;
    [[noreturn]] void RefuseFileSize() const;
    // The same when the sheet's cells alone, before they are in a table,
    // take more than the bound.
    [[noreturn]] void RefuseCellBytes(qint64 bytes) const;

private:
    QString mPath;
    qint64 mFileBytes = 0;
    qint64 mLimit = 0;
};

// What the grid will hold of the table: per filled row a block of the ends of
// its cells' texts and their characters.
qint64 GridCopyBytes(const SheetTable& table);
