#include "SheetTable.h"

#include <algorithm>
#include <cmath>

void SheetTable::Resize(int rowCount, int colCount) {
    rowCount = std::max(rowCount, 0);
    colCount = std::max(colCount, 0);
    if (rowCount == mRows && colCount == mCols)
        return;
    std::vector<QString> cells(size_t(rowCount) * size_t(colCount));
    for (int r = 0; r < std::min(rowCount, mRows); ++r)
        for (int c = 0; c < std::min(colCount, mCols); ++c)
            cells[size_t(r) * colCount + c] = std::move(mCells[size_t(r) * mCols + c]);
    mCells = std::move(cells);
    mRows = rowCount;
    mCols = colCount;
}

QString SheetTable::Cell(int row, int col) const {
    if (row < 0 || col < 0 || row >= mRows || col >= mCols)
        return {};
    return mCells[size_t(row) * mCols + col];
}

void SheetTable::SetCell(int row, int col, const QString& text) {
    if (row < 0 || col < 0)
        return;
    if (row >= mRows || col >= mCols)
        Resize(std::max(row + 1, mRows), std::max(col + 1, mCols));
    mCells[size_t(row) * mCols + col] = text;
}

void UsedRangeCollector::Add(int row, int col, const QString& text) {
    if (mLastRow < 0) {
        mFirstRow = mLastRow = row;
        mFirstCol = mLastCol = col;
    }
    mFirstRow = std::min(mFirstRow, row);
    mFirstCol = std::min(mFirstCol, col);
    mLastRow = std::max(mLastRow, row);
    mLastCol = std::max(mLastCol, col);
    mValues.push_back({row, col, text});
}

SheetTable UsedRangeCollector::Table() const {
    if (mLastRow < 0)
        return SheetTable(1, 1);
    SheetTable table(mLastRow - mFirstRow + 1, mLastCol - mFirstCol + 1);
    for (const Value& v : mValues)
        table.SetCell(v.row - mFirstRow, v.col - mFirstCol, v.text);
    return table;
}

QString SheetNumberText(double value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

bool SheetPlainNumber(const QString& text, double* value) {
    if (text.isEmpty() || text.size() > 24)
        return false;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v) || SheetNumberText(v) != text)
        return false;
    if (value)
        *value = v;
    return true;
}
