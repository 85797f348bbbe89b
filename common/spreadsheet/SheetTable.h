#pragma once
// The cells of one spreadsheet sheet as texts, in a rectangle whose first row
// and column are the first of the sheet's used range. The readers fill it, the
// grids take it cell by cell, the writer writes it.
#include "Errors.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

// A spreadsheet file that cannot be read or written.
class ESpreadsheetError : public EAppError {
public:
    using EAppError::EAppError;
};

// A workbook that cannot be read: the words operators know from the
// spreadsheet program, then the file and why, so the reason is not lost.
[[noreturn]] void RaiseIncorrectXlsFile(const QString& path, const QString& reason);

class SheetTable {
public:
    SheetTable() = default;
    SheetTable(int rowCount, int colCount) { Resize(rowCount, colCount); }

    int RowCount() const { return int(mRows.size()); }
    int ColCount() const { return mCols; }
    // Keeps the cells that stay inside; new cells are empty.
    void Resize(int rowCount, int colCount);
    // Moves every cell down by rows and right by cols, for a reader that
    // meets a cell above or left of the first one so far; negative counts
    // drop the first rows or columns.
    void ShiftCells(int rows, int cols);

    // An empty text outside the rectangle.
    QString Cell(int row, int col) const;
    // The row's cells up to the last one given a text; those after it are
    // empty. 0 outside the rectangle.
    int RowLength(int row) const;
    // Grows the rectangle when the cell lies outside it.
    void SetCell(int row, int col, const QString& text);

    // For a text that stands in cells until their own is known: whether the
    // cell holds that very text (its characters, not an equal copy), and the
    // places of the cells that do, row by row.
    bool HoldsSame(int row, int col, const QString& text) const;
    std::vector<std::pair<int, int>> PlacesHolding(const QString& text) const;
    // Gives the cell that holds that very text, or each such cell row by row,
    // a text that another holder keeps and counts (the list it was read
    // into), so the table counts none of it.
    void ShareIn(int row, int col, const QString& held, const QString& text);
    template <typename Next> void ShareInEach(const QString& held, Next&& next) {
        for (std::vector<QString>& cells : mRows)
            for (QString& cell : cells)
                if (cell.constData() == held.constData())
                    Share(cell, next());
    }

    // What the table holds in memory, in bytes: a place for each cell up to
    // the last of its row that has a text, and each text that only the table
    // holds (a text shared with a pool or a list of shared texts is counted
    // there). An estimate close enough to bound a load by.
    qint64 HeldBytes() const { return mHeld; }
    // The characters of all cells, shared texts as often as they occur.
    qint64 CharCount() const { return mChars; }
    // Rows that hold a cell with a text.
    int FilledRowCount() const { return mFilledRows; }

    // Same size, same texts.
    bool operator==(const SheetTable& other) const;

private:
    void Recount();
    void Replace(QString& cell, const QString& text);
    void Share(QString& cell, const QString& text);

    // Each row holds its cells up to its last one that was given a text, so a
    // table costs what its texts cost, not its rectangle, and grows in
    // amortised constant time per cell.
    std::vector<std::vector<QString>> mRows;
    int mCols = 0;
    qint64 mHeld = 0;
    qint64 mChars = 0;
    int mFilledRows = 0;
};

// The memory a text takes when nothing else shares it.
qint64 TextBytes(const QString& text);

// Hands out one shared copy of each distinct short text, so that a column
// whose cells repeat a few texts (dates, names, marks) holds each of them
// once; loading a long list then costs far fewer allocations. A column of
// texts that hardly repeat (serials, times) stops being pooled once that
// shows, as pooling them would only add to their cost.
class TextPool {
public:
    QString Take(QStringView text);
    // The pooled texts and their table; what it once held stays counted.
    qint64 HeldBytes() const { return mHeld; }

private:
    // Keys look into the values' own characters, which never change.
    QHash<QStringView, QString> mTexts;
    int mTaken = 0;
    int mFound = 0;
    bool mPooling = true;
    qint64 mHeld = 0;
};
