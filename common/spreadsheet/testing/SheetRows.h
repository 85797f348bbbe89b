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

// One data row of a result file (columns A to N) for the register's item
// 201604050002, with the given row number, purchase serial and last change.
inline QStringList SampleResultRow(const QString& seq, const QString& serial,
                                   const QString& stamp = QStringLiteral("2016-04-11 14:00:00")) {
    return {seq,
            "",
            "GJA1045000000000050101",
            serial,
            "5612170101-0001",
            "사무용책상",
            "1400×700×740",
            "2016-04-10",
            "350,000",
            "O",
            "2016-04-05",
            "재무과",
            "별관 1층 재무과",
            stamp};
}
