#pragma once
// The cells of one spreadsheet sheet as texts, in a rectangle whose first row
// and column are the first of the sheet's used range. The readers fill it, the
// grids take it cell by cell, the writer writes it.
#include "Errors.h"

#include <QString>
#include <vector>

// A spreadsheet file that cannot be read or written.
class ESpreadsheetError : public EAppError {
public:
    using EAppError::EAppError;
};

class SheetTable {
public:
    SheetTable() = default;
    SheetTable(int rowCount, int colCount) { Resize(rowCount, colCount); }

    int RowCount() const { return mRows; }
    int ColCount() const { return mCols; }
    // Keeps the cells that stay inside; new cells are empty.
    void Resize(int rowCount, int colCount);

    // An empty text outside the rectangle.
    QString Cell(int row, int col) const;
    // Grows the rectangle when the cell lies outside it.
    void SetCell(int row, int col, const QString& text);

    bool operator==(const SheetTable& other) const = default;

private:
    int mRows = 0;
    int mCols = 0;
    std::vector<QString> mCells; // row by row
};

// Collects the cells that hold a value, at their sheet positions, and gives
// the table of their bounding box (the used range). A sheet without a value
// gives one empty cell, as the spreadsheet program's used range of an empty
// sheet is its first cell.
class UsedRangeCollector {
public:
    void Add(int row, int col, const QString& text);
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

// The text of a number cell: whole numbers without decimals, others with the
// digits they need (15 significant at most, as the spreadsheet program shows).
QString SheetNumberText(double value);

// When the text is exactly the text of a number (SheetNumberText gives it back
// unchanged), that number; the writer stores such texts as numbers, so
// nothing is lost when the file is read again.
bool SheetPlainNumber(const QString& text, double* value);
