/*
 * Records, for each cell of a sheet, an index into a shared list of texts, and later fills the
 * table with those texts. UsedPlaces is a bit set of the indices met; once sealed, it gives each
 * index its rank among the used ones, so the texts can be supplied as a compact list holding only
 * the used texts, in rising index order. While cells arrive in rising row-major order, only their
 * indices are kept, and the table remembers the places; the first cell out of order turns these
 * into explicit (row, column, index) cells. Add is called for each cell, then EndOfSheet, then
 * Fill.
 */
#include "SharedTextCells.h"

#include <algorithm>
#include <bit>

namespace {

// A vector's places, and the old ones beside them while it grows.
template <typename T> qint64 GrowingBytes(size_t capacity) {
    // For example, a capacity of 64 quint64 values is counted as 64*8*3/2 = 768 bytes.
    return qint64(capacity) * qint64(sizeof(T)) * 3 / 2;
}

} // namespace

size_t UsedPlaces::WordsFor(quint32 place) const {
    // For example, place 130 needs 3 words. With 2 words held, the set grows to max(3, 4) = 4.
    const size_t needed = size_t(place) / 64 + 1;
    // Doubled, so that places met in rising order cost few moves.
    return needed <= mWords.size() ? mWords.size() : std::max(needed, 2 * mWords.size());
}

qint64 UsedPlaces::HeldBytesWith(quint32 place) const {
    const size_t words = WordsFor(place);
    // Also counts the rank table that Seal will add, one quint32 per word.
    return GrowingBytes<quint64>(words) + qint64(words) * qint64(sizeof(quint32));
}

qint64 UsedPlaces::HeldBytes() const {
    return GrowingBytes<quint64>(mWords.capacity()) + qint64(mWordRanks.capacity()) * qint64(sizeof(quint32));
}

void UsedPlaces::Add(quint32 place) {
    const size_t words = WordsFor(place);
    if (words > mWords.size())
        mWords.resize(words);
    mWords[place / 64] |= quint64(1) << (place % 64);
}

void UsedPlaces::Seal() {
    mWords.shrink_to_fit();
    // Each word's rank is the number of set bits in all the words before it. For example, if word
    // 0 holds 5 set bits, word 1 has rank 5.
    mWordRanks.resize(mWords.size());
    quint32 count = 0;
    for (size_t w = 0; w < mWords.size(); ++w) {
        mWordRanks[w] = count;
        count += quint32(std::popcount(mWords[w]));
    }
    mCount = count;
}

qint64 UsedPlaces::NextFrom(qint64 place) const {
    size_t w = size_t(place / 64);
    if (w >= mWords.size())
        return -1;
    // The mask clears the bits below place in its word. Past the last word, the result is -1.
    quint64 bits = mWords[w] & (~quint64(0) << (place % 64));
    while (!bits) {
        if (++w == mWords.size())
            return -1;
        bits = mWords[w];
    }
    return qint64(w) * 64 + std::countr_zero(bits);
}

quint32 UsedPlaces::RankOf(quint32 place) const {
    const size_t w = place / 64;
    // Requires Seal to have run first. For example, place 70 is in word 1; its rank is word 1's
    // rank plus the set bits for places 64 to 69.
    return mWordRanks[w] + quint32(std::popcount(mWords[w] & ((quint64(1) << (place % 64)) - 1)));
}

qint64 SharedTextCells::HeldBytes() const {
    return mPlaces.HeldBytes() + GrowingBytes<quint32>(mIndices.capacity()) +
           GrowingBytes<Cell>(mCells.capacity());
}

qint64 SharedTextCells::HeldBytesWith(quint32 index) const {
    return HeldBytes() - mPlaces.HeldBytes() + mPlaces.HeldBytesWith(index);
}

bool SharedTextCells::InOrder(int row, int col) {
    // Every call records the cell as the latest, whether it was in order or not.
    const bool after = row > mLastRow || (row == mLastRow && col > mLastCol);
    mLastRow = row;
    mLastCol = col;
    return after;
}

void SharedTextCells::KeepPlaces() {
    mOrdered = false;
    // The waiting places are in the same order as the indices, so the two are paired position by
    // position.
    const std::vector<std::pair<int, int>> places = mTable.WaitingPlaces();
    mCells.reserve(mIndices.size());
    for (size_t i = 0; i < mIndices.size() && i < places.size(); ++i)
        mCells.push_back({places[i].first, places[i].second, mIndices[i]});
    mIndices = {};
}

void SharedTextCells::NoteOtherCell(int row, int col) {
    // A cell out of order switches to explicit cells once. After that, mOrdered stays false.
    if (!InOrder(row, col) && mOrdered)
        KeepPlaces();
}

void SharedTextCells::Add(int row, int col, quint32 index) {
    NoteOtherCell(row, col);
    mPlaces.Add(index);
    if (mOrdered)
        mIndices.push_back(index);
    else
        mCells.push_back({row, col, index});
    // The table is told of every cell in both modes.
    mTable.AddLater(row, col);
}

void SharedTextCells::EndOfSheet() {
    // The texts are read next, beside these: their room is worth more.
    mIndices.shrink_to_fit();
    mCells.shrink_to_fit();
    mPlaces.Seal();
}

void SharedTextCells::Fill(const std::vector<QString>& usedTexts) {
    auto textOf = [&](quint32 index) -> const QString& { return usedTexts[mPlaces.RankOf(index)]; };
    if (mOrdered) {
        // Each waiting cell is one of these, in this order.
        static const QString none;
        size_t next = 0;
        mTable.FillInOrder(
            [&]() -> const QString& { return next < mIndices.size() ? textOf(mIndices[next++]) : none; });
    } else {
        // The last of the cells at one place is the one that stays.
        for (auto cell = mCells.rbegin(); cell != mCells.rend(); ++cell)
            mTable.Fill(cell->row, cell->col, textOf(cell->index));
    }
    // Releases the indices, cells and places, so their memory is freed once the table holds the
    // texts.
    mIndices = {};
    mCells = {};
    mPlaces = {};
}
