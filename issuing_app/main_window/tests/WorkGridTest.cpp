/*
 * Tests the work grid model and its layout rules. TStringGrid keeps a header at grid row 0 above
 * its data rows and shows them to Qt views as model rows one lower. It holds optional check boxes
 * in column 1 and gathers its signals into one reset inside an update bracket. The layout tests
 * cover the column alignments, the yellow row marked by column 13, how RegisterRowWriter turns a
 * register record into one row, and the amount and date-time formatters. Most tests start from
 * freshWorkGrid, which setUpWorkGrid has already given headers and boxes.
 */
#include "QStringPrinter.h"
#include "WorkGrid.h"
#include "WorkGridLayout.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <array>
#include <stdexcept>

namespace {

// One static grid is reused: each call deletes the previous one, so a reference from an earlier
// call dangles. The new grid has WorkGridCol::Count columns and 2 rows, the header plus one data
// row.
TStringGrid& freshWorkGrid() {
    static TStringGrid* grid = nullptr;
    delete grid;
    grid = new TStringGrid(WorkGridCol::Count, 2);
    setUpWorkGrid(*grid);
    return *grid;
}

// Every field is filled so each column can be checked; chgYmd carries time digits the date column
// drops, and 1234567.0 should read "1,234,567".
RegisterRecord sampleRecord() {
    RegisterRecord r;
    r.purcSno = "2016000123";
    r.atclCatNo = "4321";
    r.atclCatNm = "책상";
    r.atclSizNo = "0007";
    r.atclSizNm = "1200x600";
    r.purcYmd = "20161103";
    r.chgAmt = 1234567.0;
    r.tagProc = "Y";
    // The two adjacent literals join into one string, which the expected row holds whole in column
    // 2.
    r.tagId = "ORGAN001000000000123"
              "01";
    r.depoPlc = "3층 창고";
    r.chgYmd = "20170105000000";
    r.deptNm = "총무과";
    r.updateDate = "20261212143005";
    return r;
}

} // namespace

// Cells takes the column first; grid row r is model row r-1, so SetCells(3, 1) is read back at
// index(0, 3).
TEST(TStringGrid, RowZeroIsTheHeaderAndRowCountIncludesIt) {
    TStringGrid& g = freshWorkGrid();
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.rowCount(), 1);
    EXPECT_EQ(g.Cells(0, 0), "순번");
    EXPECT_EQ(g.Cells(13, 0), "처리여부");
    EXPECT_EQ(g.headerData(14, Qt::Horizontal, Qt::DisplayRole).toString(), "최종반영일시");
    g.SetCells(3, 1, "X");
    EXPECT_EQ(g.data(g.index(0, 3), Qt::DisplayRole).toString(), "X");
    EXPECT_EQ(g.Cells(3, 5), QString()); // outside: empty, no crash
}

// After setUpWorkGrid the header and row 1 have boxes; rows added by SetRowCount have none until
// AddCheckBox.
TEST(TStringGrid, CheckBoxesFromTheHeaderDown) {
    TStringGrid& g = freshWorkGrid();
    EXPECT_TRUE(g.HasCheckBox(0));
    EXPECT_TRUE(g.HasCheckBox(1));
    g.SetRowCount(6);
    EXPECT_FALSE(g.HasCheckBox(5)); // new rows come without a box
    for (int r = 2; r < 6; ++r)
        g.AddCheckBox(r, false);
    for (int r : {1, 3, 4})
        g.SetChecked(r, true);
    // The header is not ticked, so only rows 1, 3 and 4 count; index(2, 1) is grid row 3 and
    // index(1, 1) is grid row 2.
    EXPECT_EQ(g.CheckedCount(), 3);
    EXPECT_EQ(g.data(g.index(2, 1), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_EQ(g.data(g.index(1, 1), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
}

TEST(TStringGrid, OnlyHeaderAndOneUntickedRowCountsZero) {
    EXPECT_EQ(freshWorkGrid().CheckedCount(), 0);
}

// Only rows 1 and 2 have boxes below the header, so only they get ticked; row 3 stays boxless and
// the header's box stays unticked.
TEST(TStringGrid, SetAllCheckedLeavesHeaderAndBoxlessRows) {
    TStringGrid& g = freshWorkGrid();
    g.SetRowCount(4);
    g.AddCheckBox(2, false);
    g.SetAllChecked(true);
    EXPECT_TRUE(g.IsChecked(1));
    EXPECT_TRUE(g.IsChecked(2));
    EXPECT_FALSE(g.HasCheckBox(3));
    EXPECT_FALSE(g.IsChecked(0));
}

TEST(TStringGrid, OperatorLockRefusesEditsAndTicks) {
    TStringGrid& g = freshWorkGrid();
    g.SetOperatorLocked(true);
    // Model row 0, column 1 is the check box of grid row 1.
    EXPECT_FALSE(g.setData(g.index(0, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(g.setData(g.index(0, 5), "x", Qt::EditRole));
    EXPECT_FALSE(g.flags(g.index(0, 5)).testFlag(Qt::ItemIsEditable));
    g.SetOperatorLocked(false);
    EXPECT_TRUE(g.setData(g.index(0, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(g.IsChecked(1));
    EXPECT_TRUE(g.flags(g.index(0, 5)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(g.flags(g.index(0, 0)).testFlag(Qt::ItemIsEditable)); // the fixed column
}

// Inside the bracket, AddRow and SetCells emit nothing of their own; EndUpdate sends one
// modelReset instead.
TEST(TStringGrid, UpdateBracketSignalsOneReset) {
    TStringGrid& g = freshWorkGrid();
    QSignalSpy resets(&g, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&g, &QAbstractItemModel::dataChanged);
    QSignalSpy inserts(&g, &QAbstractItemModel::rowsInserted);
    g.BeginUpdate();
    for (int r = 1; r <= 1000; ++r) {
        // Row 1 already exists, so 999 rows are added: 1001 grid rows with the header, 1000 model
        // rows.
        if (r > 1)
            g.AddRow();
        g.SetCells(2, r, QString::number(r));
    }
    g.EndUpdate();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(inserts.count(), 0);
    EXPECT_EQ(g.RowCount(), 1001);
    EXPECT_EQ(g.rowCount(), 1000);
}

// As these cases show, ClearDataCells(c) empties data-row texts from column c rightward and leaves
// column 0 and the header texts.
TEST(TStringGrid, ClearDataCellsKeepsColumnZeroAndHeader) {
    TStringGrid& g = freshWorkGrid();
    g.SetCells(0, 1, "7");
    g.SetCells(13, 1, "O");
    g.SetCells(5, 1, "책상");
    g.SetChecked(1, true);
    // Ticks the header's own box, which the clear below must not touch.
    g.SetChecked(0, true);
    g.ClearDataCells(1);
    EXPECT_EQ(g.Cells(0, 1), "7");
    EXPECT_EQ(g.Cells(13, 1), "");
    EXPECT_EQ(g.Cells(5, 1), "");
    EXPECT_EQ(g.Cells(5, 0), "물품명");
    // Clearing the check column unticks its boxes and keeps them; the header's stays.
    EXPECT_TRUE(g.HasCheckBox(1));
    EXPECT_FALSE(g.IsChecked(1));
    EXPECT_TRUE(g.IsChecked(0));

    g.SetChecked(1, true);
    // Starting at column 2 leaves column 1, so the tick set just before survives.
    g.ClearDataCells(2); // right of the check column: ticks stay
    EXPECT_TRUE(g.IsChecked(1));
}

// TGridUpdate begins an update when built and ends it when destroyed, so an exception leaving the
// scope still yields exactly one reset.
TEST(TStringGrid, UpdateScopeEndsTheUpdateWhenAnErrorLeavesIt) {
    TStringGrid& g = freshWorkGrid();
    QSignalSpy resets(&g, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&g, &QAbstractItemModel::rowsInserted);
    try {
        TGridUpdate update(g);
        g.AddRow();
        throw std::runtime_error("unreadable value");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(resets.count(), 1);
    g.AddRow(); // outside any update again: the view hears of it at once
    EXPECT_EQ(inserts.count(), 1);
}

// SG_ListAlignment takes the row first: the header row is centred in every column; in data rows
// columns 5, 6, 11 and 12 are left-aligned, column 8 right-aligned and the rest centred.
TEST(WorkGridLayout, AlignmentRule) {
    const auto center = Qt::Alignment(Qt::AlignCenter);
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    for (int col = 0; col < WorkGridCol::Count; ++col)
        EXPECT_EQ(SG_ListAlignment(0, col), center) << col;
    const Qt::Alignment expected[WorkGridCol::Count] = {center, center, center, center, center,
                                                        left,   left,   center, right,  center,
                                                        center, left,   left,   center, center};
    for (int col = 0; col < WorkGridCol::Count; ++col)
        EXPECT_EQ(SG_ListAlignment(3, col), expected[col]) << col;
}

// Only an exact "O" counts, so "O " and "o" leave rows 2 and 3 white; the yellow covers the whole
// of row 1, columns 0 and 5 alike.
TEST(WorkGridLayout, YellowOnlyForExactlyO) {
    TStringGrid& g = freshWorkGrid();
    g.SetRowCount(4);
    g.SetCells(13, 1, "O");
    g.SetCells(13, 2, "O ");
    g.SetCells(13, 3, "o");
    EXPECT_EQ(g.data(g.index(0, 5), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
    EXPECT_EQ(g.data(g.index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
    EXPECT_EQ(g.data(g.index(1, 5), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(g.data(g.index(2, 5), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
}

// A Processed mark in grid row 2 signals model row 1 from column 0 to Count-1; an Issued change
// signals only its own cell.
TEST(WorkGridLayout, TheProcessedMarkRepaintsItsWholeRowAndOtherCellsOnlyThemselves) {
    TStringGrid& g = freshWorkGrid();
    g.SetRowCount(4);
    QSignalSpy changes(&g, &QAbstractItemModel::dataChanged);
    g.SetCells(WorkGridCol::Processed, 2, "O");
    g.SetCells(WorkGridCol::Issued, 3, "O");
    ASSERT_EQ(changes.count(), 2);
    // The mark colours every cell of its row, so every cell must be drawn again.
    EXPECT_EQ(changes[0][0].toModelIndex(), g.index(1, 0));
    EXPECT_EQ(changes[0][1].toModelIndex(), g.index(1, WorkGridCol::Count - 1));
    EXPECT_EQ(changes[1][0].toModelIndex(), g.index(2, WorkGridCol::Issued));
    EXPECT_EQ(changes[1][1].toModelIndex(), g.index(2, WorkGridCol::Issued));
}

// Column 13's "O" set before put is expected empty afterwards, so put overwrites it.
TEST(WorkGridLayout, RegisterRowFormatting) {
    TStringGrid& g = freshWorkGrid();
    g.SetCells(13, 1, "O");
    // Column 4 joins the category and size numbers with "-", dates become yyyy-MM-dd, the time
    // digits of chgYmd are dropped, tagProc "Y" shows as "O" and the amount gets thousands
    // separators.
    RegisterRowWriter().put(g, 1, sampleRecord());
    const QStringList expected = {"1",          "",           "ORGAN00100000000012301",
                                  "2016000123", "4321-0007",  "책상",
                                  "1200x600",   "2017-01-05", "1,234,567",
                                  "O",          "2016-11-03", "총무과",
                                  "3층 창고",   "",           "2026-12-12 14:30:05"};
    for (int col = 0; col < WorkGridCol::Count; ++col)
        EXPECT_EQ(g.Cells(col, 1), expected[col]) << col;
    EXPECT_TRUE(g.HasCheckBox(1));
    EXPECT_FALSE(g.IsChecked(1));
}

// With every field empty only the separators remain: "-" in column 4 and "-- ::" for the update
// time; the amount shows "0" and the earlier tick is cleared.
TEST(WorkGridLayout, RegisterRowOfEmptyValues) {
    TStringGrid& g = freshWorkGrid();
    g.SetChecked(1, true);
    RegisterRowWriter().put(g, 1, RegisterRecord{});
    EXPECT_EQ(g.Cells(4, 1), "-");
    EXPECT_EQ(g.Cells(7, 1), "");
    EXPECT_EQ(g.Cells(8, 1), "0");
    EXPECT_EQ(g.Cells(9, 1), "");
    EXPECT_EQ(g.Cells(14, 1), "-- ::");
    EXPECT_FALSE(g.IsChecked(1));
}

// Amounts round half away from zero and group by thousands: 999.5 gives 1,000, -0.5 gives -1, and
// -0.4 gives 0 with no sign.
TEST(WorkGridLayout, AmountsAndTimes) {
    const std::pair<double, const char*> amounts[] = {
        {0, "0"},           {999.5, "1,000"},        {-1234.4, "-1,234"}, {-0.4, "0"},
        {-0.5, "-1"},       {100, "100"},            {1000, "1,000"},     {-999, "-999"},
        {123456.49, "123,456"}, {987654321012.0, "987,654,321,012"}, {-1e15, "-1,000,000,000,000,000"}};
    for (const auto& [amount, text] : amounts)
        EXPECT_EQ(formatAmount(amount), text) << amount;
    // Characters are cut at fixed positions 4, 2, 2, 2, 2, 2 with separators between: "2026-12-12"
    // splits into 2026, -1, 2-, 12 and two empty parts, giving "2026--1-2- 12::"; digits past 14
    // are dropped.
    const std::pair<const char*, const char*> times[] = {{"20261212143005", "2026-12-12 14:30:05"},
                                                         {"2026121214", "2026-12-12 14::"},
                                                         {"", "-- ::"},
                                                         {"2", "2-- ::"},
                                                         {"202612121430059", "2026-12-12 14:30:05"},
                                                         {"2026-12-12", "2026--1-2- 12::"}};
    for (const auto& [digits, text] : times)
        EXPECT_EQ(formatUpdateDate(digits), text) << digits;
}

// Shrinking to 300 rows and growing to 700 keeps rows 0 to 299 and brings rows 300 and up back
// empty; trimming to 2 columns loses column 2's texts while RowCount stays 700.
TEST(TStringGrid, RowsKeepTheirTextsAcrossGrowthAndComeBackEmpty) {
    TStringGrid g(3, 1);
    g.SetRowCount(600);
    for (int r = 0; r < 600; ++r)
        g.SetCells(r % 3, r, QString::number(r));
    g.SetRowCount(300);
    g.SetRowCount(700);
    for (int r : {0, 255, 256, 299})
        EXPECT_EQ(g.Cells(r % 3, r), QString::number(r)) << r;
    for (int r : {300, 511, 512, 599, 699})
        EXPECT_EQ(g.Cells(r % 3, r), "") << r;
    g.SetColCount(5);
    g.SetColCount(2);
    EXPECT_EQ(g.Cells(1, 298), "298");
    EXPECT_EQ(g.Cells(0, 297), "297");
    EXPECT_EQ(g.Cells(2, 299), ""); // that column went
    EXPECT_EQ(g.RowCount(), 700);
}

// Each case starts from a fresh 4-by-2 grid and replaces one cell with longer, shorter, empty or
// non-ASCII text; the other three must stay as they were.
TEST(TStringGrid, ChangingOneCellOfARowLeavesItsNeighbours) {
    const QStringList start = {"가", "bb", "", "dddd"};
    struct Case {
        int col;
        const char* text;
    };
    const Case cases[] = {{0, "첫째 칸이 길어진다"}, {0, ""}, {1, "b"}, {2, "새"}, {3, ""}, {3, "끝"}};
    for (const Case& c : cases) {
        TStringGrid g(4, 2);
        for (int col = 0; col < 4; ++col)
            g.SetCells(col, 1, start[col]);
        g.SetCells(c.col, 1, QString::fromUtf8(c.text));
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(g.Cells(col, 1), col == c.col ? QString::fromUtf8(c.text) : start[col])
                << c.col << " " << c.text << " col " << col;
    }
}

// SetRowCells writes from column 0 for as many texts as it gets; column 3 and row 2 keep their
// texts, and one dataChanged spans model row 0, columns 0 to 2.
TEST(TStringGrid, AWholeRowAtOnceKeepsTheColumnsItDoesNotReach) {
    TStringGrid g(4, 3);
    g.SetCells(3, 1, "kept");
    g.SetCells(1, 2, "other row");
    QSignalSpy changes(&g, &QAbstractItemModel::dataChanged);
    const QString first = QStringLiteral("하나");
    const std::array<QStringView, 3> texts = {first, u"", u"셋"};
    g.SetRowCells(1, texts);
    EXPECT_EQ(g.Cells(0, 1), "하나");
    EXPECT_EQ(g.Cells(1, 1), "");
    EXPECT_EQ(g.Cells(2, 1), "셋");
    EXPECT_EQ(g.Cells(3, 1), "kept");
    EXPECT_EQ(g.Cells(1, 2), "other row");
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][1].toModelIndex(), g.index(0, 2));

    // A row written from its own texts, and more texts than columns.
    const QString own = g.Cells(2, 1);
    // Every view points at a copy of the row's own column 2, so writing the row cannot change its
    // source mid-way; "x" and "y" fall beyond the 4 columns and add none.
    const std::array<QStringView, 6> wide = {own, own, own, own, u"x", u"y"};
    g.SetRowCells(1, wide);
    for (int col = 0; col < 4; ++col)
        EXPECT_EQ(g.Cells(col, 1), "셋") << col;
    EXPECT_EQ(g.ColCount(), 4);
}
