#include "GridSpreadsheet.h"

#include "WorkGrid.h"
#include "WorkGridLayout.h"

#include <algorithm>

// The work grid's headers without the hidden processed-mark column.
const QStringList gExcelHeaders = [] {
    QStringList headers = workGridHeaders();
    headers.removeAt(WorkGridCol::Processed);
    return headers;
}();

void LoadSheetIntoGrid(TStringGrid& grid, const SheetTable& table, int minCols, int minRows) {
    grid.BeginUpdate();
    // Cells the table does not reach are empty, as they would not exist in a
    // grid sized to the table.
    grid.SetRowCount(1);
    for (int col = 0; col < grid.ColCount(); ++col)
        grid.SetCells(col, 0, QString());
    grid.SetRowCount(std::max(table.RowCount(), minRows));
    grid.SetColCount(std::max(table.ColCount(), minCols));
    for (int r = 0; r < table.RowCount(); ++r)
        for (int c = 0; c < table.ColCount(); ++c)
            grid.SetCells(c, r, table.Cell(r, c));
    grid.EndUpdate();
}

int FirstHeaderMismatch(const TStringGrid& grid) {
    for (int col = 0; col < gExcelHeaders.size(); ++col) {
        if (col == WorkGridCol::Check)
            continue;
        if (grid.Cells(col, 0) != gExcelHeaders[col])
            return col;
    }
    return -1;
}

QString HeaderMismatchMessage(const TStringGrid& grid, int col) {
    return grid.Cells(col, 0) + u':' + gExcelHeaders.value(col);
}

void ResetWorkGridLayout(TStringGrid& grid) {
    grid.BeginUpdate();
    grid.SetRowCount(2);
    for (int row = 0; row < grid.RowCount(); ++row)
        for (int col = 0; col < grid.ColCount(); ++col)
            grid.SetCells(col, row, QString());
    grid.SetColCount(WorkGridCol::Count);
    if (grid.CheckColumn() == WorkGridCol::Check && grid.HasCheckBox(0))
        grid.SetChecked(0, false);
    else
        grid.AddCheckBoxColumn(WorkGridCol::Check);
    for (int col = 0; col < gExcelHeaders.size(); ++col)
        grid.SetCells(col, 0, gExcelHeaders[col]);
    grid.EndUpdate();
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
