#include "SheetTable.h"

#include <QLocale>

#include <algorithm>

void CheckSheetSize(qint64 rowCount, qint64 colCount) {
    if (rowCount * colCount <= kMaxSheetCells)
        return;
    const QLocale c(QLocale::English, QLocale::UnitedStates);
    throw ESpreadsheetError(
        QStringLiteral("The sheet spans %1 rows by %2 columns, more than the %3 cells a grid can hold.")
            .arg(c.toString(rowCount), c.toString(colCount), c.toString(kMaxSheetCells)));
}

void SheetTable::Resize(int rowCount, int colCount) {
    rowCount = std::max(rowCount, 0);
    colCount = std::max(colCount, 0);
    mRows.resize(size_t(rowCount));
    mCols = colCount;
    for (std::vector<QString>& row : mRows)
        if (row.size() > size_t(colCount))
            row.resize(size_t(colCount));
}

QString SheetTable::Cell(int row, int col) const {
    if (row < 0 || col < 0 || row >= RowCount() || col >= mCols)
        return {};
    const std::vector<QString>& cells = mRows[size_t(row)];
    return size_t(col) < cells.size() ? cells[size_t(col)] : QString();
}

void SheetTable::SetCell(int row, int col, const QString& text) {
    if (row < 0 || col < 0)
        return;
    if (row >= RowCount())
        mRows.resize(size_t(row) + 1);
    mCols = std::max(mCols, col + 1);
    std::vector<QString>& cells = mRows[size_t(row)];
    if (size_t(col) >= cells.size()) {
        if (text.isEmpty())
            return;
        // A row is mostly as long as the one above: room for that at once.
        if (cells.empty() && row > 0)
            cells.reserve(std::max(size_t(col) + 1, mRows[size_t(row) - 1].size()));
        cells.resize(size_t(col) + 1);
    }
    cells[size_t(col)] = text;
}

bool SheetTable::operator==(const SheetTable& other) const {
    if (RowCount() != other.RowCount() || mCols != other.mCols)
        return false;
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < mCols; ++c)
            if (Cell(r, c) != other.Cell(r, c))
                return false;
    return true;
}

QString TextPool::Take(QStringView text) {
    // Longer texts rarely repeat; the verdict on repetition comes after a
    // sample of this many texts.
    constexpr qsizetype kLongest = 40;
    constexpr int kSample = 512;
    if (!mPooling || text.isEmpty() || text.size() > kLongest)
        return text.toString();
    if (++mTaken == kSample && mFound < kSample / 2) {
        mPooling = false;
        mTexts.clear();
    }
    if (const auto found = mTexts.constFind(text); found != mTexts.cend()) {
        ++mFound;
        return found.value();
    }
    const QString copy = text.toString();
    if (mPooling)
        mTexts.insert(QStringView(copy), copy);
    return copy;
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
    const int rows = mLastRow - mFirstRow + 1;
    const int cols = mLastCol - mFirstCol + 1;
    CheckSheetSize(rows, cols);
    SheetTable table(rows, cols);
    for (const Value& v : mValues)
        table.SetCell(v.row - mFirstRow, v.col - mFirstCol, v.text);
    return table;
}
