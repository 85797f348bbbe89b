// The work grid and spreadsheet tables: loading by position, the header check,
// the reset after a refused file, the marks after a loaded one, the saved sheet.
#include "GridSpreadsheet.h"
#include "WorkGrid.h"
#include "WorkGridLayout.h"
#include "WorkbookReader.h"
#include "XlsxWriter.h"

#include "SheetRows.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A header that matches the expected one column for column; tests copy it and change one cell to
// make a mismatch.
QStringList ResultHeader() {
    return gExcelHeaders;
}

class WorkGridFiles : public ::testing::Test {
protected:
    void SetUp() override { setUpWorkGrid(grid); }
    // Each test starts from a grid of WorkGridCol::Count columns and two rows, laid out by
    // setUpWorkGrid.
    TStringGrid grid{WorkGridCol::Count, 2};
};

TEST(ExcelHeaders, AreTheResultFileColumnsAToN) {
    ASSERT_EQ(gExcelHeaders.size(), 14);
    // Column B's heading is empty, and it is the column the header check below ignores.
    EXPECT_EQ(gExcelHeaders[1], "");
    EXPECT_EQ(gExcelHeaders[3], "구입일련번호");
    EXPECT_EQ(gExcelHeaders[13], "최종반영일시");
    // The name is the date as year, month and day digits followed by fixed text: 7 March 2024
    // gives 20240307.
    EXPECT_EQ(ResultFileName(QDate(2024, 3, 7)), "20240307태그발행결과.xlsx");
}

TEST_F(WorkGridFiles, AResultFileLoadsByPositionAndItsRowsGetUntickedBoxes) {
    // A previous search left text in column 14 and a ticked row.
    grid.SetRowCount(4);
    for (int r = 1; r < 4; ++r) {
        grid.AddCheckBox(r, true);
        grid.SetCells(WorkGridCol::UpdateDate, r, "old");
    }
    const SheetTable file =
        Table({ResultHeader(), SampleResultRow("1", "000123"), SampleResultRow("", "000124")});
    // The file's three rows replace the grid's four, so the earlier boxes and column 14 text must
    // not survive the load.
    LoadSheetIntoGrid(grid, file, WorkGridCol::Count, 2);
    EXPECT_EQ(grid.RowCount(), 3);
    // The grid keeps 15 columns although the file has 14, leaving column 14 outside the file.
    EXPECT_EQ(grid.ColCount(), 15);
    EXPECT_EQ(FirstHeaderMismatch(file), -1);
    // The file's last column lands in the hidden column 13.
    EXPECT_EQ(grid.Cells(WorkGridCol::Processed, 1), "2016-04-11 14:00:00");
    EXPECT_EQ(grid.Cells(WorkGridCol::UpdateDate, 1), "");
    // Outside the file's columns the heading stays, so a later save writes it.
    EXPECT_EQ(grid.Cells(WorkGridCol::UpdateDate, 0), "최종반영일시");

    // Only row 1 has a number in column 0, so one row is counted; afterwards both rows have an
    // empty Processed column.
    EXPECT_EQ(MarkLoadedRows(grid), 1);
    EXPECT_EQ(grid.Cells(WorkGridCol::Processed, 1), "");
    EXPECT_EQ(grid.Cells(WorkGridCol::Processed, 2), "");
    EXPECT_TRUE(grid.HasCheckBox(1));
    EXPECT_FALSE(grid.IsChecked(1));
    EXPECT_FALSE(grid.HasCheckBox(2)); // no number in column 0: no box, not counted
    EXPECT_EQ(grid.Cells(WorkGridCol::PurcSno, 2), "000124");
}

TEST_F(WorkGridFiles, ColumnOneTextIsEmptiedOnlyOnRowsThatGetABox) {
    QStringList numbered = SampleResultRow("1", "1");
    numbered[1] = "x";
    QStringList unnumbered = SampleResultRow("", "2");
    unnumbered[1] = "y";
    LoadSheetIntoGrid(grid, Table({ResultHeader(), numbered, unnumbered}), WorkGridCol::Count, 2);
    // Row 1 gets a box and so loses its column 1 text; row 2 has no number, gets no box and keeps
    // its text.
    MarkLoadedRows(grid);
    EXPECT_EQ(grid.Cells(WorkGridCol::Check, 1), "");
    EXPECT_EQ(grid.Cells(WorkGridCol::Check, 2), "y");
}

TEST_F(WorkGridFiles, HeaderCheckFindsTheFirstDifferenceButIgnoresColumnB) {
    struct Case {
        int col;
        QString text;
        int mismatch;
        QString message;
    };
    // Each case changes one header cell. The message is the file's text, a colon, then the
    // expected heading. A trailing blank counts as a difference, as the TAG ID case shows.
    const Case cases[] = {
        {1, "anything", -1, ""},
        {2, "TAG ID ", 2, "TAG ID :TAG ID"},
        {3, "일련번호", 3, "일련번호:구입일련번호"},
        {13, "", 13, ":최종반영일시"},
        {0, "번호", 0, "번호:순번"},
    };
    for (const Case& c : cases) {
        QStringList header = ResultHeader();
        header[c.col] = c.text;
        const SheetTable file = Table({header});
        EXPECT_EQ(FirstHeaderMismatch(file), c.mismatch) << c.col;
        if (c.mismatch >= 0) {
            EXPECT_EQ(HeaderMismatchMessage(file, c.mismatch), c.message);
        }
    }
    // A file of fewer columns fails at the first one it lacks, although the
    // grid still shows its own heading there.
    const SheetTable narrow = Table({ResultHeader().mid(0, 5)});
    LoadSheetIntoGrid(grid, narrow, WorkGridCol::Count, 2);
    EXPECT_EQ(grid.Cells(5, 0), "물품명");
    EXPECT_EQ(FirstHeaderMismatch(narrow), 5);
    EXPECT_EQ(HeaderMismatchMessage(narrow, 5), ":물품명");
}

TEST_F(WorkGridFiles, ARefusedFileLeavesTheHeaderAndOneEmptyRowIn15Columns) {
    QStringList wide;
    for (int c = 0; c < 20; ++c)
        wide << QString("h%1").arg(c);
    // Loading three 20-column rows widens the grid to 20; the box on row 0 then shows that the
    // reset keeps a box there but unticks it.
    LoadSheetIntoGrid(grid, Table({wide, wide, wide}), WorkGridCol::Count, 2);
    EXPECT_EQ(grid.ColCount(), 20);
    grid.AddCheckBox(0, true);
    ResetWorkGridLayout(grid);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.ColCount(), 15);
    QStringList header;
    for (int c = 0; c < 15; ++c)
        header << grid.Cells(c, 0);
    EXPECT_EQ(header, workGridHeaders());
    for (int c = 0; c < 15; ++c)
        EXPECT_EQ(grid.Cells(c, 1), "") << c;
    EXPECT_TRUE(grid.HasCheckBox(0));
    EXPECT_FALSE(grid.IsChecked(0));
}

TEST_F(WorkGridFiles, TheSavedSheetLeavesOutTheHiddenColumnAndReadsBackTheSame) {
    // Each cell names its row and column, except Processed, which holds O, so each saved cell
    // shows which grid column it came from.
    grid.SetRowCount(3);
    for (int r = 1; r < 3; ++r)
        for (int c = 0; c < 15; ++c)
            grid.SetCells(c, r, c == WorkGridCol::Processed ? "O" : QString("r%1c%2").arg(r).arg(c));
    grid.SetCells(WorkGridCol::PurcSno, 1, "000123");
    grid.SetCells(WorkGridCol::SeqNo, 1, "1");
    const SheetTable sheet = ResultSheetOf(grid);
    ASSERT_EQ(sheet.ColCount(), 14);
    ASSERT_EQ(sheet.RowCount(), 3);
    EXPECT_EQ(sheet.Cell(0, 13), "최종반영일시");
    EXPECT_EQ(sheet.Cell(1, 12), "r1c12");
    // Sheet column 13 holds grid column 14: the hidden column is left out, and the column after it
    // moves left by one.
    EXPECT_EQ(sheet.Cell(1, 13), "r1c14");

    QTemporaryDir dir;
    const QString path = dir.filePath("result.xlsx");
    // Reading the file back must give an equal sheet, so cell text such as 000123 in PurcSno comes
    // back unchanged.
    WriteXlsx(path, sheet, IsResultTextCell);
    EXPECT_EQ(ReadSpreadsheet(path, SpreadsheetKind::Workbook), sheet);
}

} // namespace
