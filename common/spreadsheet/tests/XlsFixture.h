#pragma once
// Makes small .xls workbooks for tests: the binary record format of the older
// spreadsheet program inside a compound file, with only the records a reader
// needs (text cells through the shared string table, number cells).
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <vector>

struct XlsFixtureCell {
    int row;
    int col;
    QVariant value; // a QString or a double
};

struct XlsFixtureSheet {
    QString name;
    std::vector<XlsFixtureCell> cells;
};

QByteArray MakeXlsWorkbook(const std::vector<XlsFixtureSheet>& sheets);
