#pragma once
// The cells of one spreadsheet sheet as texts, in a rectangle whose first row
// and column are the first of the sheet's used range. The readers fill it, the
// grids take it cell by cell, the writer writes it.
#include "Errors.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <vector>

// A spreadsheet file that cannot be read or written.
class ESpreadsheetError : public EAppError {
public:
    using EAppError::EAppError;
};

// The most cells a loaded sheet may span (rows times columns): the grids hold
// every cell of that rectangle, so a wider range would exhaust the memory
// long before it could be shown. A tag list of 300,000 rows still fits.
constexpr qint64 kMaxSheetCells = 5'000'000;

// Raises ESpreadsheetError, naming the size, when a sheet of rowCount rows by
// colCount columns spans more than kMaxSheetCells cells.
void CheckSheetSize(qint64 rowCount, qint64 colCount);

class SheetTable {
public:
    SheetTable() = default;
    SheetTable(int rowCount, int colCount) { Resize(rowCount, colCount); }

    int RowCount() const { return int(mRows.size()); }
    int ColCount() const { return mCols; }
    // Keeps the cells that stay inside; new cells are empty.
    void Resize(int rowCount, int colCount);

    // An empty text outside the rectangle.
    QString Cell(int row, int col) const;
    // Grows the rectangle when the cell lies outside it.
    void SetCell(int row, int col, const QString& text);

    // Same size, same texts.
    bool operator==(const SheetTable& other) const;

private:
    // Each row holds its cells up to its last one that was given a text, so a
    // table costs what its texts cost, not its rectangle, and grows in
    // amortised constant time per cell.
    std::vector<std::vector<QString>> mRows;
    int mCols = 0;
};

// Hands out one shared copy of each distinct short text, so that a column
// whose cells repeat a few texts (dates, names, marks) holds each of them
// once; loading a long list then costs far fewer allocations. A column of
// texts that hardly repeat (serials, times) stops being pooled once that
// shows, as pooling them would only add to their cost.
class TextPool {
public:
    QString Take(QStringView text);

private:
    // Keys look into the values' own characters, which never change.
    QHash<QStringView, QString> mTexts;
    int mTaken = 0;
    int mFound = 0;
    bool mPooling = true;
};

// Collects the cells that hold a value, at their sheet positions, and gives
// the table of their bounding box (the used range). A sheet without a value
// gives one empty cell, as the spreadsheet program's used range of an empty
// sheet is its first cell.
class UsedRangeCollector {
public:
    void Add(int row, int col, const QString& text);
    // Raises ESpreadsheetError (CheckSheetSize) before building a table too
    // large for a grid.
    SheetTable Table() const;

private:
    struct Value {
        int row;
        int col;
        QString text;
    };
    std::vector<Value> mValues;
    int mFirstRow = 0, mFirstCol = 0, mLastRow = -1, mLastCol = -1;
};
