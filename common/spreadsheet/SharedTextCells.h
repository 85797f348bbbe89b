#pragma once
// The cells of a sheet that hold shared texts of a workbook, met before the
// list of texts is read: which places of the list they use, and which cell
// takes which text once the list has been read.
#include "UsedRange.h"

#include <QString>

#include <vector>

// A set of places of the list, one bit each up to the largest, with the
// count of those before each word of them, so that a place's rank among the
// used ones is found at once (half a bit more per place).
class UsedPlaces {
public:
    // What the set holds once that place is in it, with its old bits beside
    // the new ones while it grows.
    qint64 HeldBytesWith(quint32 place) const;
    qint64 HeldBytes() const;

    void Add(quint32 place);
    // Once every place is in: counts the ranks.
    void Seal();

    qint64 Count() const { return mCount; }
    // The first place from that one on that is in the set, or -1.
    qint64 NextFrom(qint64 place) const;
    // How many places before this one are in the set (after Seal).
    quint32 RankOf(quint32 place) const;

private:
    size_t WordsFor(quint32 place) const;

    std::vector<quint64> mWords;
    std::vector<quint32> mWordRanks;
    qint64 mCount = 0;
};

class SharedTextCells {
public:
    explicit SharedTextCells(UsedRangeBuilder& table) : mTable(table) {}

    bool Empty() const { return mIndices.empty() && mCells.empty(); }
    // What the cells and their places hold, and would hold once that place
    // is in the set (one more cell fits the room the lists keep for growth,
    // counted in both).
    qint64 HeldBytes() const;
    qint64 HeldBytesWith(quint32 index) const;
    const UsedPlaces& Places() const { return mPlaces; }
    // Once the sheet is read: lets go of the room kept for more cells, and
    // counts the places' ranks.
    void EndOfSheet();

    // Every cell of the sheet, in the order met, before it goes into the
    // table: one that holds a shared text with its place in the list, any
    // other with none.
    void Add(int row, int col, quint32 index);
    void NoteOtherCell(int row, int col);

    // Once the places are sealed and the texts read (the used ones in the
    // order of their places): gives each cell its text; of two cells at one
    // place the later one stays.
    void Fill(const std::vector<QString>& usedTexts);

private:
    struct Cell {
        int row;
        int col;
        quint32 index;
    };
    // Whether the place comes after every cell met so far, row by row.
    bool InOrder(int row, int col);
    // The cells met so far are kept with their places from now on.
    void KeepPlaces();

    UsedRangeBuilder& mTable;
    UsedPlaces mPlaces;
    // While every cell comes after the one before, row by row (as the
    // spreadsheet program writes them), the cells are the table's waiting
    // ones in that order and only their texts' places are kept.
    bool mOrdered = true;
    int mLastRow = -1, mLastCol = -1;
    std::vector<quint32> mIndices;
    std::vector<Cell> mCells;
};
