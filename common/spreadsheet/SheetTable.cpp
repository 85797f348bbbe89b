/*
 * Holds a sheet as rows of QString, each row only as long as its last cell given a text, with
 * running totals beside it: estimated bytes held, characters, and rows with any cell. SetCell,
 * Replace and Share adjust the totals cell by cell, while Resize and ShiftCells rebuild them
 * through Recount. A text another holder also references costs the table nothing. TextPool shares
 * short repeated texts until a sample shows too few repeats.
 */
#include "SheetTable.h"

#include <algorithm>

namespace {

constexpr qint64 kSlotBytes = qint64(sizeof(QString));

// The cost of a text the table takes or lets go: nothing when another holder
// shares it (and counts it).
qint64 OwnBytes(const QString& text) {
    // isDetached holds only when this QString is the sole reference to its characters, so a text
    // also kept by a pool or a shared-text list adds nothing here.
    return text.isDetached() ? TextBytes(text) : 0;
}

// A row's places for its cells as the allocator hands them out, with its
// header and rounding: a short row costs a third more than its places.
qint64 RowBytes(size_t capacity) {
    // The slots plus an 8-byte header, rounded up to a multiple of 16; a row with no capacity
    // costs nothing.
    return capacity == 0 ? 0 : (qint64(capacity) * kSlotBytes + 8 + 15) / 16 * 16;
}

} // namespace

qint64 TextBytes(const QString& text) {
    if (text.isNull() || text.capacity() == 0)
        return 0;
    // The allocation's header and characters, rounded as the allocator does.
    const qint64 bytes = 16 + 2 * (qint64(text.capacity()) + 1) + 8;
    // Example: capacity 10 gives 16 + 22 + 8 = 46 bytes, rounded to 48; the +1 is the terminating
    // null.
    return (bytes + 15) / 16 * 16;
}

void SheetTable::Resize(int rowCount, int colCount) {
    rowCount = std::max(rowCount, 0);
    colCount = std::max(colCount, 0);
    mRows.resize(size_t(rowCount));
    mCols = colCount;
    // Rows wider than the new column count are cut so no row outlasts mCols; shorter rows keep
    // their length and their missing cells read as empty.
    for (std::vector<QString>& row : mRows)
        if (row.size() > size_t(colCount))
            row.resize(size_t(colCount));
    Recount();
}

void SheetTable::ShiftCells(int rows, int cols) {
    if (rows > 0)
        mRows.insert(mRows.begin(), size_t(rows), std::vector<QString>());
    else if (rows < 0)
        mRows.erase(mRows.begin(), mRows.begin() + std::min(size_t(-qint64(rows)), mRows.size()));
    for (std::vector<QString>& row : mRows) {
        // Empty rows get no slots from a column shift, so they stay free and unfilled.
        if (row.empty() || cols == 0)
            continue;
        if (cols > 0)
            row.insert(row.begin(), size_t(cols), QString());
        else
            row.erase(row.begin(), row.begin() + std::min(size_t(-qint64(cols)), row.size()));
    }
    mCols = std::max(mCols + cols, 0);
    Recount();
}

void SheetTable::Recount() {
    mHeld = qint64(mRows.capacity()) * qint64(sizeof(std::vector<QString>));
    mChars = 0;
    mFilledRows = 0;
    for (const std::vector<QString>& row : mRows) {
        mHeld += RowBytes(row.capacity());
        mFilledRows += row.empty() ? 0 : 1;
        for (const QString& text : row) {
            mHeld += OwnBytes(text);
            mChars += text.size();
        }
    }
}

QString SheetTable::Cell(int row, int col) const {
    if (row < 0 || col < 0 || row >= RowCount() || col >= mCols)
        return {};
    const std::vector<QString>& cells = mRows[size_t(row)];
    return size_t(col) < cells.size() ? cells[size_t(col)] : QString();
}

int SheetTable::RowLength(int row) const {
    return row < 0 || row >= RowCount() ? 0 : int(mRows[size_t(row)].size());
}

void SheetTable::SetCell(int row, int col, const QString& text) {
    if (row < 0 || col < 0)
        return;
    if (row >= RowCount()) {
        const size_t before = mRows.capacity();
        mRows.resize(size_t(row) + 1);
        mHeld += qint64(mRows.capacity() - before) * qint64(sizeof(std::vector<QString>));
    }
    mCols = std::max(mCols, col + 1);
    std::vector<QString>& cells = mRows[size_t(row)];
    if (size_t(col) >= cells.size()) {
        // An empty text beyond the row's end stores nothing, so a row never grows just to hold an
        // empty cell.
        if (text.isEmpty())
            return;
        const size_t before = cells.capacity();
        if (cells.empty())
            ++mFilledRows;
        // A row is mostly as long as the one above: room for that at once.
        if (cells.empty() && row > 0)
            cells.reserve(std::max(size_t(col) + 1, mRows[size_t(row) - 1].size()));
        cells.resize(size_t(col) + 1);
        mHeld += RowBytes(cells.capacity()) - RowBytes(before);
    }
    Replace(cells[size_t(col)], text);
}

void SheetTable::Replace(QString& cell, const QString& text) {
    // The new text is charged only when the table would be its sole holder, and the old one
    // released on the same test.
    mHeld += OwnBytes(text) - OwnBytes(cell);
    mChars += text.size() - cell.size();
    cell = text;
}

void SheetTable::Share(QString& cell, const QString& text) {
    // Unlike Replace, the incoming text is never charged, since its holder counts it; only the old
    // text is released.
    mHeld -= OwnBytes(cell);
    mChars += text.size() - cell.size();
    cell = text;
}

void SheetTable::ShareIn(int row, int col, const QString& held, const QString& text) {
    if (HoldsSame(row, col, held))
        Share(mRows[size_t(row)][size_t(col)], text);
}

bool SheetTable::HoldsSame(int row, int col, const QString& text) const {
    if (row < 0 || col < 0 || row >= RowCount())
        return false;
    const std::vector<QString>& cells = mRows[size_t(row)];
    return size_t(col) < cells.size() && cells[size_t(col)].constData() == text.constData();
}

std::vector<std::pair<int, int>> SheetTable::PlacesHolding(const QString& text) const {
    std::vector<std::pair<int, int>> places;
    for (size_t r = 0; r < mRows.size(); ++r)
        for (size_t c = 0; c < mRows[r].size(); ++c)
            if (mRows[r][c].constData() == text.constData())
                places.emplace_back(int(r), int(c));
    return places;
}

bool SheetTable::operator==(const SheetTable& other) const {
    // Cells are compared through Cell, so a row stored shorter equals one padded with empty texts.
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
    // A hash entry: its key, its value and its share of the table's spans.
    constexpr qint64 kEntryBytes = 64;
    // Empty texts and those over 40 characters bypass the pool and do not count toward the sample.
    if (!mPooling || text.isEmpty() || text.size() > kLongest)
        return text.toString();
    // The verdict comes once, at the 512th eligible text: fewer than 256 hits by then turns
    // pooling off for good and frees the hash, while mHeld keeps what it had counted.
    if (++mTaken == kSample && mFound < kSample / 2) {
        mPooling = false;
        mTexts.clear();
    }
    if (const auto found = mTexts.constFind(text); found != mTexts.cend()) {
        ++mFound;
        return found.value();
    }
    const QString copy = text.toString();
    if (mPooling) {
        // The key views copy's characters, which the stored value shares, so the view stays valid
        // as long as the entry.
        mTexts.insert(QStringView(copy), copy);
        mHeld += kEntryBytes + TextBytes(copy);
    }
    return copy;
}

void RaiseIncorrectXlsFile(const QString& path, const QString& reason) {
    throw ESpreadsheetError(QStringLiteral("Incorrect XLS file") + QStringLiteral(": %1 (%2)").arg(path, reason));
}
