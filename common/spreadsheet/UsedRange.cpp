/*
 * Builds a sheet's used-range table from cells added at their sheet positions, holding them in a
 * grid whose origin moves towards the sheet's first cell when a cell lands before it. AddLater
 * puts the placeholder in a place whose text Fill or FillInOrder gives later. Once the grid passes
 * the budget or the column limit, it is dropped and only the bounding box is counted, so Table can
 * refuse with the range's size.
 */
#include "UsedRange.h"

#include <algorithm>

const QString& UsedRangeBuilder::Placeholder() {
    static const QString placeholder = QStringLiteral("\uFFFF");
    return placeholder;
}

UsedRangeBuilder::UsedRangeBuilder(const SheetBudget& budget, qint64 otherBytes)
    : mBudget(budget), mOtherBytes(otherBytes) {}

void UsedRangeBuilder::SetOtherBytes(qint64 otherBytes) {
    mOtherBytes = otherBytes;
    // Only while building: a counting builder holds no grid to check.
    if (!mCounting && !mBudget.Fits(mTable, mOtherBytes))
        StartCounting();
}

void UsedRangeBuilder::AddLater(int row, int col) {
    Add(row, col, Placeholder());
}

void UsedRangeBuilder::Fill(int row, int col, const QString& text) {
    if (!mCounting)
        mTable.ShareIn(row - mOriginRow, col - mOriginCol, Placeholder(), text);
}

std::vector<std::pair<int, int>> UsedRangeBuilder::WaitingPlaces() const {
    std::vector<std::pair<int, int>> places = mTable.PlacesHolding(Placeholder());
    for (auto& [row, col] : places) {
        row += mOriginRow;
        col += mOriginCol;
    }
    return places;
}

void UsedRangeBuilder::StartCounting() {
    mCounting = true;
    // Dropping the grid frees its texts; the box Count keeps still names the size.
    mTable = SheetTable();
}

void UsedRangeBuilder::Count(int row, int col) {
    // No cell counted yet: the box starts at this one.
    if (mLastRow < 0) {
        mFirstRow = mLastRow = row;
        mFirstCol = mLastCol = col;
    }
    mFirstRow = std::min(mFirstRow, row);
    mFirstCol = std::min(mFirstCol, col);
    mLastRow = std::max(mLastRow, row);
    mLastCol = std::max(mLastCol, col);
}

void UsedRangeBuilder::Add(int row, int col, const QString& text) {
    Count(row, col);
    if (mCounting)
        return;
    if (mOriginRow < 0) {
        mOriginRow = row;
        mOriginCol = col;
    }
    // Origin row 80, cell at row 60: Rebased gives min(60, 40) = 40, the cells shift 40 rows down,
    // and a later cell at row 41 needs no shift.
    if (row < mOriginRow || col < mOriginCol) {
        const int originRow = row < mOriginRow ? Rebased(mOriginRow, row) : mOriginRow;
        const int originCol = col < mOriginCol ? Rebased(mOriginCol, col) : mOriginCol;
        mTable.ShiftCells(mOriginRow - originRow, mOriginCol - originCol);
        mOriginRow = originRow;
        mOriginCol = originCol;
    }
    mTable.SetCell(row - mOriginRow, col - mOriginCol, text);
    if (mLastCol - mFirstCol >= kMaxLoadedColumns || !mBudget.Fits(mTable, mOtherBytes))
        StartCounting();
}

SheetTable UsedRangeBuilder::Table() {
    if (mLastRow < 0 && !mCounting)
        return SheetTable(1, 1);
    const int rows = std::max(mLastRow - mFirstRow + 1, 1);
    const int cols = std::max(mLastCol - mFirstCol + 1, 1);
    if (!mCounting) {
        // The origin is never past the box's first cell, so both shifts are zero or more and the
        // first cell lands at row 0, column 0.
        mTable.ShiftCells(mOriginRow - mFirstRow, mOriginCol - mFirstCol);
        mTable.Resize(rows, cols);
        // The grid holds every column of a filled row: a few texts spread
        // over a wide range may still not fit.
        if (!mBudget.Fits(mTable, mOtherBytes))
            StartCounting();
    }
    if (mCounting)
        mBudget.RefuseSize(rows, cols);
    return std::move(mTable);
}
