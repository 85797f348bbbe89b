#include "GridSpreadsheet.h"

#include "WorkGrid.h"
#include "WorkGridLayout.h"

#include <algorithm>
#include <vector>

// The work grid's headers without the hidden processed-mark column.
const QStringList gExcelHeaders = [] {
    QStringList headers = workGridHeaders();
    headers.removeAt(WorkGridCol::Processed);
    return headers;
}();

void LoadSheetIntoGrid(TStringGrid& grid, const SheetTable& table, int minCols, int minRows) {
    const TGridUpdate update(grid);
    // Data cells the table does not reach are empty: a previous list's texts
    // there would belong to other items than the loaded ones.
    grid.SetRowCount(1);
    grid.SetRowCount(std::max(table.RowCount(), minRows));
    grid.SetColCount(std::max(table.ColCount(), minCols));
    // Only the cells the table holds are written: the data rows are new and
    // empty, so a tall or wide range of few texts costs no more than they do.
    // The header row is written across the table, so that none of the last
    // list's header texts stays inside it.
    std::vector<QString> texts;
    std::vector<QStringView> views;
    for (int r = 0; r < table.RowCount(); ++r) {
        const int length = r == 0 ? table.ColCount() : table.RowLength(r);
        if (length == 0)
            continue;
        texts.resize(size_t(length));
        views.resize(size_t(length));
        for (int c = 0; c < length; ++c) {
            texts[size_t(c)] = table.Cell(r, c);
            views[size_t(c)] = texts[size_t(c)];
        }
        grid.SetRowCells(r, views);
    }
}

int FirstHeaderMismatch(const SheetTable& table) {
    for (int col = 0; col < gExcelHeaders.size(); ++col) {
        if (col == WorkGridCol::Check)
            continue;
        if (table.Cell(0, col) != gExcelHeaders[col])
            return col;
    }
    return -1;
}

QString HeaderMismatchMessage(const SheetTable& table, int col) {
    return table.Cell(0, col) + u':' + gExcelHeaders.value(col);
}

void ResetWorkGridLayout(TStringGrid& grid) {
    const TGridUpdate update(grid);
    grid.SetRowCount(2);
    grid.SetColCount(WorkGridCol::Count);
    grid.ClearDataCells(0);
    // Writes every header cell and the header box.
    setUpWorkGrid(grid);
}

int MarkLoadedRows(TStringGrid& grid) {
    int count = 0;
    grid.BeginUpdate();
    for (int row = 1; row < grid.RowCount(); ++row) {
        grid.SetCells(WorkGridCol::Processed, row, QString());
        if (grid.Cells(WorkGridCol::SeqNo, row).isEmpty())
            continue;
        grid.AddCheckBox(row, false);
        grid.SetCells(WorkGridCol::Check, row, QString());
        ++count;
    }
    grid.EndUpdate();
    return count;
}

SheetTable ResultSheetOf(const TStringGrid& grid) {
    SheetTable sheet(grid.RowCount(), grid.ColCount() - (grid.ColCount() > WorkGridCol::Processed ? 1 : 0));
    for (int row = 0; row < grid.RowCount(); ++row) {
        int out = 0;
        for (int col = 0; col < grid.ColCount(); ++col) {
            if (col == WorkGridCol::Processed)
                continue;
            sheet.SetCell(row, out++, grid.Cells(col, row));
        }
    }
    return sheet;
}

bool IsResultTextCell(int row, int col) {
    return row > 0 && col == WorkGridCol::PurcSno;
}

QString ResultFileName(const QDate& day) {
    return day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("태그발행결과.xlsx");
}
