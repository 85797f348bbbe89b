/*
 * Converts between SheetTable and vectors of string lists in both directions, so tests can state
 * tables as rows of texts and compare them.
 */
#pragma once
// Tables written as rows of texts, for comparing what a file holds.
#include "SheetTable.h"

#include <QStringList>
#include <vector>

inline SheetTable Table(const std::vector<QStringList>& rows) {
    SheetTable t;
    for (size_t r = 0; r < rows.size(); ++r)
        for (qsizetype c = 0; c < rows[r].size(); ++c)
            t.SetCell(int(r), int(c), rows[r][c]);
    return t;
}

// Each row is read to the full ColCount, so shorter rows come back padded with Cell's value for
// unset cells.
inline std::vector<QStringList> Rows(const SheetTable& t) {
    std::vector<QStringList> rows;
    for (int r = 0; r < t.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < t.ColCount(); ++c)
            row << t.Cell(r, c);
        rows.push_back(row);
    }
    return rows;
}
