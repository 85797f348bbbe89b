#pragma once
// The table of a sheet's used range (the bounding box of the cells that hold
// a value), built from cells met at their sheet positions: each goes straight
// into the table, so a sheet costs one copy of its texts. A sheet without a
// value gives one empty cell, as the spreadsheet program's used range of an
// empty sheet is its first cell.
#include "SheetLimits.h"
#include "SheetTable.h"

#include <algorithm>
#include <utility>
#include <vector>

class UsedRangeBuilder {
public:
    // otherBytes: what the reader holds beside the table.
    UsedRangeBuilder(const SheetBudget& budget, qint64 otherBytes);
    // What the reader holds beside the table from now on; past the budget,
    // cells are only counted.
    void SetOtherBytes(qint64 otherBytes);

    // Past the budget, cells are only counted, to name the range's size.
    bool Counting() const { return mCounting; }
    void StartCounting();

    // A cell that holds a value; a later cell at the same place replaces it.
    void Add(int row, int col, const QString& text);
    // A cell whose text is known only later (a shared text of a workbook,
    // read once the sheet has told which are used): it takes its place now,
    // and Fill gives it its text unless a later cell took the place.
    // FillInOrder gives the cells still waiting their texts row by row, as
    // next returns them. The texts stay the caller's to hold and count until
    // the table is taken; its next SetOtherBytes checks the grid's copy.
    void AddLater(int row, int col);
    void Fill(int row, int col, const QString& text);
    template <typename Next> void FillInOrder(Next&& next) {
        if (!mCounting)
            mTable.ShareInEach(Placeholder(), next);
    }
    // The sheet positions of the cells waiting their texts, row by row.
    std::vector<std::pair<int, int>> WaitingPlaces() const;
    // A cell that holds a value, counted only (Counting()).
    void Count(int row, int col);

    // Raises ESpreadsheetError naming the range's size when it is past the
    // budget.
    SheetTable Table();

private:
    // Stands in a cell until its text is known; no text of a file is this
    // one (the same characters elsewhere are another text).
    static const QString& Placeholder();

    // The sheet position of the table's first row and column. It moves only
    // towards the sheet's first cell, at least half the way each time, so a
    // sheet whose cells come in any order is moved a few times at most.
    static int Rebased(int origin, int position) { return std::min(position, origin / 2); }

    const SheetBudget& mBudget;
    qint64 mOtherBytes;
    SheetTable mTable;
    bool mCounting = false;
    int mOriginRow = -1, mOriginCol = -1;
    int mFirstRow = 0, mFirstCol = 0, mLastRow = -1, mLastCol = -1;
};
