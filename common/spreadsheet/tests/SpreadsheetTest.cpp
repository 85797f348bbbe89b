#include "CodePage.h"
#include "CsvReader.h"
#include "SheetRows.h"
#include "SheetValues.h"
#include "WorkbookFiles.h"
#include "WorkbookReader.h"
#include "XlsFixture.h"
#include "XlsReader.h"
#include "XlsxReader.h"
#include "XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <functional>
#include <iterator>
#include <map>

namespace {

class SpreadsheetFiles : public ::testing::Test {
protected:
    // The .xls reader program as built; some tests put another in its place.
    void SetUp() override { SetXlsCellReaderProgram(XLS_CELL_READER); }
    void TearDown() override { SetXlsCellReaderProgram(XLS_CELL_READER); }
    QString Path(const QString& name) const { return dir.filePath(name); }
    QString WriteBytes(const QString& name, const QByteArray& bytes) const {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // A workbook written cell by cell with libxlsxwriter itself.
    QString MakeXlsx(const QString& name, const std::function<void(lxw_workbook*)>& fill,
                     bool constantMemory = false) const {
        const QByteArray path = QFile::encodeName(Path(name));
        lxw_workbook_options options = {};
        options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
        lxw_workbook* wb = workbook_new_opt(path.constData(), &options);
        fill(wb);
        EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
        return Path(name);
    }
    QTemporaryDir dir;
};

TEST_F(SpreadsheetFiles, XlsxWrittenTableReadsBackCellForCell) {
    const SheetTable table = Table({
        {"순번", "", "TAG ID", "구입일련번호", "취득금액", "최종반영일시"},
        {"1", "", "ABCD1234000000001001", "000123", "1,250,000", "2024-01-05 10:20:30"},
        {"2", "", "", "202400000123", "0", ""},
        {"3", "text with \"quotes\", commas", "", "-12.5", "1e+20", "0.1"},
        {"4", "_x0041_ stays, _x005F_ too", "cr\r\nlf", "", "", ""},
    });
    const QString path = Path("round.xlsx");
    WriteXlsx(path, table, [](int row, int col) { return row > 0 && col == 3; });
    EXPECT_EQ(Rows(ReadXlsx(path)), Rows(table));
}

TEST_F(SpreadsheetFiles, CellsOfBlanksOnlyKeepTheirBlanks) {
    // A cell holding only blanks is a value like any other: it is not empty.
    const SheetTable table = Table({{"a", " ", "b"}, {"", "   ", "  x "}});
    const QString path = Path("blanks.xlsx");
    WriteXlsx(path, table);
    EXPECT_EQ(Rows(ReadXlsx(path)), Rows(table));
    const QString inlined = MakeXlsx(
        "inline-blank.xlsx",
        [](lxw_workbook* wb) {
            lxw_worksheet* s = workbook_add_worksheet(wb, nullptr);
            worksheet_write_string(s, 0, 0, " ", nullptr);
        },
        true);
    EXPECT_EQ(Rows(ReadXlsx(inlined)), (std::vector<QStringList>{{" "}}));
}

TEST_F(SpreadsheetFiles, EscapedCharactersReadAsTheCharactersThemselves) {
    // What XML cannot carry is stored as _xHHHH_, a literal "_x" as _x005F_x.
    const QString path = MakeXlsx("escaped.xlsx", [](lxw_workbook* wb) {
        lxw_worksheet* s = workbook_add_worksheet(wb, nullptr);
        worksheet_write_string(s, 0, 0, "line\r\nbreak", nullptr);
        worksheet_write_string(s, 0, 1, "a\x01z", nullptr);
        worksheet_write_string(s, 0, 2, "_x005F_x0041_ and _x41_", nullptr);
        worksheet_write_formula_str(s, 0, 3, "=A1", nullptr, "x_x000D_y");
    });
    EXPECT_EQ(Rows(ReadXlsx(path)), (std::vector<QStringList>{{"line\r\nbreak", QString("a") + QChar(1) + "z",
                                                               "_x0041_ and _x41_", "x\ry"}}));
}

TEST_F(SpreadsheetFiles, WriterStoresTextCellsAsTextAndPlainNumbersAsNumbers) {
    const SheetTable table = Table({{"구입일련번호", "7", "007"}, {"123", "12", "x"}});
    const QString path = Path("kinds.xlsx");
    WriteXlsx(path, table, [](int row, int col) { return row > 0 && col == 0; });
    const QString xml = ZipMember(path, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(xml.contains(R"(<c r="A2" t="s">)")) << xml.toStdString(); // forced text
    EXPECT_TRUE(xml.contains(R"(<c r="B1"><v>7</v>)")) << xml.toStdString();
    EXPECT_TRUE(xml.contains(R"(<c r="B2"><v>12</v>)")) << xml.toStdString();
    EXPECT_TRUE(xml.contains(R"(<c r="C1" t="s">)")) << xml.toStdString(); // "007" stays text
    EXPECT_TRUE(xml.contains(R"(<c r="A1" t="s">)")) << xml.toStdString();
}

TEST_F(SpreadsheetFiles, WriterStoresAmountsAndDatesAsValuesThatShowTheirTexts) {
    const SheetTable table = Table({
        {"구입일련번호", "취득금액", "취득일자", "최종반영일시", "순번", "물품분류번호"},
        {"000123", "1,234,567", "2015-03-20", "2016-04-11 14:00:00", "1", "5612170101-0001"},
        {"201604050002", "350,000", "2016-04-10", "2016-04-11 00:00:00", "12.5", "007"},
        {"1,000", "-1,250.50", "1899-12-31", "2016-02-30", "2.50", "1,00"},
        {"2015-03-20", "12,345,678,901,234,567,890", "2016-04-11 14:00", "24:00", "-0", "1e3"},
    });
    const QString path = Path("kinds.xlsx");
    WriteXlsx(path, table, [](int row, int col) { return row > 0 && col == 0; });
    const QString text = "text", amount = "number:#,##0", date = "number:yyyy-mm-dd",
                  stamp = "number:yyyy-mm-dd hh:mm:ss", plain = "number:General";
    const std::map<QString, QString> expected = {
        {"A1", text},
        {"B1", text},
        {"C1", text},
        {"D1", text},
        {"E1", text},
        {"F1", text},
        {"A2", text},
        {"B2", amount},
        {"C2", date},
        {"D2", stamp},
        {"E2", plain},
        {"F2", text},
        {"A3", text},
        {"B3", amount},
        {"C3", date},
        {"D3", stamp},
        {"E3", plain},
        {"F3", text},
        // forced text; decimals kept; before the dates that count plainly;
        // no such day; trailing zero kept; wrongly grouped
        {"A4", text},
        {"B4", "number:#,##0.00"},
        {"C4", text},
        {"D4", text},
        {"E4", "number:0.00"},
        {"F4", text},
        // forced text; beyond a number's precision; minutes only; no date;
        // a sign without a number; not a number's own text
        {"A5", text},
        {"B5", text},
        {"C5", "number:yyyy-mm-dd hh:mm"},
        {"D5", text},
        {"E5", text},
        {"F5", text},
    };
    EXPECT_EQ(WorkbookCellKinds(path), expected);
    EXPECT_EQ(Rows(ReadXlsx(path)), Rows(table));
}

struct FormattedCase {
    double value;
    NumberFormat format;
    QString text;
};

TEST(FormattedNumberTextTest, NumbersAndDatesShowAsTheirFormatsShowThem) {
    const double day = 42083; // 2015-03-20
    const FormattedCase cases[] = {
        {1250000, {3, {}}, "1,250,000"},
        {1234.5, {4, {}}, "1,234.50"},
        {-1234.5, {0, "#,##0"}, "-1,235"},
        {999, {0, "#,##0"}, "999"},
        {-123456, {0, "#,##0"}, "-123,456"},
        {-999.999, {0, "#,##0.00"}, "-1,000.00"},
        {1234567.891, {0, "#,##0.000"}, "1,234,567.891"},
        {-42, {0, "0"}, "-42"},
        {-0.004, {0, "0.00"}, "0.00"},
        {12345.678, {0, "0.0"}, "12345.7"},
        {7, {1, {}}, "7"},
        {1.5, {0, {}}, "1.5"},
        {1.5, {0, "General"}, "1.5"},
        {1.5, {0, "#,##0_);(#,##0)"}, "1.5"}, // not one of the fixed forms
        {day, {0, "yyyy-mm-dd"}, "2015-03-20"},
        {day, {0, "yyyy-mm-dd hh:mm:ss"}, "2015-03-20 00:00:00"},
        {day + 0.5, {0, "yyyy-mm-dd hh:mm:ss"}, "2015-03-20 12:00:00"},
        {day + 0.5 + 0.4 / 86400, {0, "yyyy-mm-dd hh:mm:ss"}, "2015-03-20 12:00:00"},
        {day, {0, "[$-412]yyyy\\-mm\\-dd;@"}, "2015-03-20"},
        {day, {0, "d/m/yy"}, "20/3/15"},
        {day, {0, "yyyy\"년\" m\"월\" d\"일\""}, "2015년 3월 20일"},
        {day + 0.75, {0, "h:mm"}, "18:00"},
        {day + 0.75, {0, "mm:ss"}, "00:00"},
        {day, {0, "mmm d"}, "2015-03-20"},                      // month names: shown as a date
        {day + 0.75, {0, "h:mm AM/PM"}, "2015-03-20 18:00:00"}, // twelve-hour clock: likewise
        {day, {14, {}}, "2015-03-20"},
        {day + 0.25, {22, {}}, "2015-03-20 06:00:00"},
    };
    for (const FormattedCase& c : cases)
        EXPECT_EQ(FormattedNumberText(c.value, c.format, false), c.text)
            << c.value << " " << c.format.id << " " << c.format.code.toStdString();
    EXPECT_EQ(FormattedNumberText(day - 1462, {0, "yyyy-mm-dd"}, true), "2015-03-20"); // the 1904 system
}

struct PlainValueCase {
    QString text;
    SheetValue::Kind kind;
    QString formatCode;
};

TEST(PlainValueOfTest, NumbersAndDatesOnlyWhereTheirFormatShowsTheSameText) {
    using K = SheetValue::Kind;
    const PlainValueCase cases[] = {
        {"12", K::Number, ""},
        {"-12.5", K::Number, ""},
        {"1,234,567", K::Number, "#,##0"},
        {"-1,000", K::Number, "#,##0"},
        {"1,234.50", K::Number, "#,##0.00"},
        {"2.50", K::Number, "0.00"},
        {"2015-03-20", K::Date, "yyyy-mm-dd"},
        {"2016-04-11 14:00:00", K::Date, "yyyy-mm-dd hh:mm:ss"},
        {"2016-04-11 14:00", K::Date, "yyyy-mm-dd hh:mm"},
        {"1900-03-01", K::Date, "yyyy-mm-dd"},
        {"1900-02-28", K::Text, ""},
        {"2015-02-29", K::Text, ""},
        {"2015-03-20 24:00:00", K::Text, ""},
        {"2015-3-20", K::Text, ""},
        {"007", K::Text, ""},
        {"1,00", K::Text, ""},
        {"1,0000", K::Text, ""},
        {",123", K::Text, ""},
        {"-0.00", K::Text, ""},
        {"12,345,678,901,234,567,890", K::Text, ""},
        {"5612170101-0001", K::Text, ""},
        {"", K::Text, ""},
    };
    for (const PlainValueCase& c : cases) {
        const SheetValue v = PlainValueOf(c.text);
        EXPECT_EQ(v.kind, c.kind) << c.text.toStdString();
        EXPECT_EQ(v.formatCode, c.formatCode) << c.text.toStdString();
    }
    EXPECT_EQ(PlainValueOf("1,234,567").number, 1234567);
    EXPECT_EQ(PlainValueOf("2015-03-20").number, 42083);
    EXPECT_EQ(PlainValueOf("2015-03-20 18:00").number, 42083.75);
}

struct CellKindCase {
    QString text;
    bool isNumber;
};

TEST(SheetPlainNumberTest, OnlyTextsThatReadBackUnchangedAreNumbers) {
    const CellKindCase cases[] = {
        {"0", true},
        {"12", true},
        {"-12", true},
        {"12.5", true},
        {"0.1", true},
        {"007", false},
        {"2.50", false},
        {"1,000", false},
        {"+5", false},
        {"-0", false},
        {"", false},
        {" 1", false},
        {"1e3", false},
        {"abc", false},
        {"202400000123", true},
        {"1234567890123456789", false},
    };
    for (const CellKindCase& c : cases) {
        double v = 0;
        EXPECT_EQ(SheetPlainNumber(c.text, &v), c.isNumber) << c.text.toStdString();
    }
}

TEST_F(SpreadsheetFiles, XlsxReaderTakesTheActiveSheetsUsedRangeFromItsFirstCell) {
    const QString path = MakeXlsx("range.xlsx", [](lxw_workbook* wb) {
        lxw_worksheet* first = workbook_add_worksheet(wb, "first");
        worksheet_write_string(first, 0, 0, "not this one", nullptr);
        lxw_worksheet* second = workbook_add_worksheet(wb, "second");
        worksheet_write_string(second, 2, 1, "B3", nullptr);
        worksheet_write_number(second, 3, 3, 42, nullptr);
        worksheet_write_string(second, 4, 2, "한글", nullptr);
        worksheet_activate(second);
    });
    EXPECT_EQ(Rows(ReadXlsx(path)), (std::vector<QStringList>{
                                        {"B3", "", ""},
                                        {"", "", "42"},
                                        {"", "한글", ""},
                                    }));
}

TEST_F(SpreadsheetFiles, XlsxReaderReadsInlineStringsFormulasBooleansAndDates) {
    const QString path = MakeXlsx(
        "kinds.xlsx",
        [](lxw_workbook* wb) {
            lxw_worksheet* s = workbook_add_worksheet(wb, nullptr);
            lxw_format* date = workbook_add_format(wb);
            format_set_num_format(date, "yyyy-mm-dd");
            lxw_format* stamp = workbook_add_format(wb);
            format_set_num_format(stamp, "yyyy-mm-dd hh:mm:ss");
            lxw_format* money = workbook_add_format(wb);
            format_set_num_format(money, "#,##0");
            worksheet_write_string(s, 0, 0, "inline", nullptr);
            worksheet_write_boolean(s, 0, 1, 1, nullptr);
            lxw_datetime d = {2024, 1, 5, 0, 0, 0};
            worksheet_write_datetime(s, 0, 2, &d, date);
            lxw_datetime t = {2024, 1, 5, 10, 20, 30};
            worksheet_write_datetime(s, 0, 3, &t, stamp);
            worksheet_write_number(s, 0, 4, 1250000, money);
            worksheet_write_formula_str(s, 0, 5, "=A1", nullptr, "inline");
        },
        true);
    EXPECT_EQ(Rows(ReadXlsx(path)),
              (std::vector<QStringList>{
                  {"inline", "TRUE", "2024-01-05", "2024-01-05 10:20:30", "1,250,000", "inline"}}));
}

TEST_F(SpreadsheetFiles, TextsLikeTheEscapeOfACharacterReadBackAsWritten) {
    const QString texts[] = {
        "_x0041\r\n",        "_x0041\r",     "_x0041_\r\n", "x_x0041_x000D_", "_x005F_x0041\x01",
        "__x0041\t",         "a_x004",       "_x004G\r",    "_X0041\r",       "_x0041",
        "_x0041_x0042\r\n_", "\r_x0041\r\r", "_x00411\r",
    };
    SheetTable table;
    for (int i = 0; i < int(std::size(texts)); ++i)
        table.SetCell(i, 0, texts[i]);
    const QString path = Path("escapes.xlsx");
    WriteXlsx(path, table);
    const SheetTable read = ReadXlsx(path);
    for (int i = 0; i < int(std::size(texts)); ++i)
        EXPECT_EQ(read.Cell(i, 0), texts[i]) << i;
}

TEST_F(SpreadsheetFiles, AFailedSaveLeavesAnExistingWorkbookByteForByte) {
    const QString path = Path("result.xlsx");
    WriteXlsx(path, Table({{"순번", "TAG ID"}, {"1", "before"}}));
    auto bytes = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    ASSERT_FALSE(before.isEmpty());

    // Rows before the failing cell are written first, as in a real save.
    SheetTable table = Table({{"순번", "TAG ID"}});
    for (int r = 1; r <= 500; ++r)
        table.SetCell(r, 0, QString::number(r));
    table.SetCell(501, 1, QString(40000, u'x'));
    try {
        WriteXlsx(path, table);
        ADD_FAILURE() << "a cell of 40,000 characters was saved";
    } catch (const ESpreadsheetError& e) {
        EXPECT_TRUE(e.message().contains("셀 텍스트가 엑셀의 한도인 32,767자를 넘습니다"))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(path));
    }
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"result.xlsx"});
}

struct RefusedSheetCase {
    const char* name;
    QByteArray rows;
    QString reason;
};

TEST_F(SpreadsheetFiles, CellAndRowNumbersBeyondTheSheetAreRefusedBeforeTheyAreComputed) {
    const RefusedSheetCase cases[] = {
        {"long column", R"(<row r="1"><c r="AAAAAAAA1"><v>1</v></c></row>)", "잘못된 셀 참조 AAAAAAAA1"},
        {"long row", R"(<row r="1"><c r="A12345678901"><v>1</v></c></row>)", "잘못된 셀 참조 A12345678901"},
        {"column past XFD", R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)", "잘못된 셀 참조 XFE1"},
        {"row past the last", R"(<row r="1"><c r="A1048577"><v>1</v></c></row>)", "잘못된 셀 참조 A1048577"},
        {"largest int row, then more", R"(<row r="2147483647"/><row/><row><c><v>1</v></c></row>)",
         "잘못된 행 번호 2147483647"},
        {"row number too long", R"(<row r="99999999999"/>)", "잘못된 행 번호 99999999999"},
        {"row zero", R"(<row r="0"/>)", "잘못된 행 번호 0"},
        {"negative row", R"(<row r="-1"/>)", "잘못된 행 번호 -1"},
        {"row after the last", R"(<row r="1048576"/><row><c><v>1</v></c></row>)", "시트 밖의 행"},
        {"cell after the last", R"(<row><c r="XFD1"><v>1</v></c><c><v>2</v></c></row>)", "시트 밖의 셀"},
        {"not a number", R"(<row r="1"><c r="A1"><v>NaN</v></c></row>)", "잘못된 숫자 NaN"},
        {"infinity", R"(<row r="1"><c r="A1"><v>inf</v></c></row>)", "잘못된 숫자 inf"},
    };
    for (const RefusedSheetCase& c : cases) {
        const QString path = Path(QString("%1.xlsx").arg(c.name));
        MakeWorkbookWithSheet(path, SheetXml(c.rows));
        try {
            ReadXlsx(path);
            ADD_FAILURE() << c.name << ": read";
        } catch (const ESpreadsheetError& e) {
            EXPECT_TRUE(e.message().endsWith("(" + c.reason + ")"))
                << c.name << ": " << e.message().toStdString();
        }
    }
}

TEST_F(SpreadsheetFiles, RowsAndCellsWithoutReferencesFollowTheOneBefore) {
    const QString path = Path("implicit.xlsx");
    MakeWorkbookWithSheet(path, SheetXml(R"(<row><c><v>1</v></c><c><v>2</v></c></row>)"
                                         R"(<row r="3"><c r="B3"><v>3</v></c><c><v>4</v></c></row>)"));
    EXPECT_EQ(Rows(ReadXlsx(path)), (std::vector<QStringList>{{"1", "2", ""}, {"", "", ""}, {"", "3", "4"}}));
    MakeWorkbookWithSheet(path, SheetXml(R"(<row r="1048576"><c r="XFD1048576"><v>9</v></c></row>)"));
    EXPECT_EQ(Rows(ReadXlsx(path)), (std::vector<QStringList>{{"9"}}));
}

struct SheetTextCase {
    const char* name;
    QByteArray sheet;
    std::vector<QStringList> rows;
};

TEST_F(SpreadsheetFiles, SheetsAreReadRowsAtATimeWhateverMarkupSurroundsThem) {
    const QByteArray ns = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
    const SheetTextCase cases[] = {
        {"comment holding a row",
         SheetXml(
             R"(<!-- <row r="9"><c r="A9"><v>9</v></c></row> --><row r="1"><c r="A1"><v>1</v></c></row>)"),
         {{"1"}}},
        {"processing instruction",
         SheetXml(R"(<?note a<b?><row r="1"><c r="B1"><v>2</v></c></row>)"),
         {{"2"}}},
        {"quoted brackets and quotes",
         SheetXml(R"(<row r="1" note="a>b" other='c"d>'><c r="A1"><v>3</v></c></row>)"),
         {{"3"}}},
        {"character data and references",
         SheetXml(
             R"(<row r="1"><c r="A1" t="inlineStr"><is><t><![CDATA[a<b>]]>&amp;&#xD55C;</t></is></c></row>)"),
         {{"a<b>&한"}}},
        {"prefixed names",
         "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
         "<x:row r=\"1\"><x:c r=\"A1\"><x:v>5</x:v></x:c></x:row></x:sheetData></x:worksheet>",
         {{"5"}}},
        {"no rows", "<worksheet " + ns + "><sheetData/></worksheet>", {{""}}},
        {"rows after the sheet data are not read",
         "<worksheet " + ns +
             "><sheetData><row r=\"1\"><c r=\"A1\"><v>6</v></c></row></sheetData>"
             "<extra><row r=\"2\"><c r=\"A2\"><v>7</v></c></row></extra></worksheet>",
         {{"6"}}},
    };
    for (const SheetTextCase& c : cases) {
        const QString path = Path(QString("%1.xlsx").arg(c.name));
        MakeWorkbookWithSheet(path, c.sheet);
        try {
            EXPECT_EQ(Rows(ReadXlsx(path)), c.rows) << c.name;
        } catch (const ESpreadsheetError& e) {
            ADD_FAILURE() << c.name << ": " << e.message().toStdString();
        }
    }

    const QString truncated = Path("truncated.xlsx");
    MakeWorkbookWithSheet(truncated,
                          "<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c>");
    EXPECT_THROW(ReadXlsx(truncated), ESpreadsheetError);

    // Many runs, and rows cut apart where the archive's pieces end.
    QByteArray rows;
    for (int r = 1; r <= 60000; ++r)
        rows +=
            QStringLiteral(
                R"(<row r="%1"><c r="A%1"><v>%1</v></c><c r="C%1" t="inlineStr"><is><t>행 %1</t></is></c></row>)")
                .arg(r)
                .toUtf8();
    const QString large = Path("large.xlsx");
    MakeWorkbookWithSheet(large, SheetXml(rows));
    const SheetTable read = ReadXlsx(large);
    EXPECT_EQ(read.RowCount(), 60000);
    EXPECT_EQ(read.ColCount(), 3);
    for (int r : {0, 1, 16383, 30000, 59999}) {
        EXPECT_EQ(read.Cell(r, 0), QString::number(r + 1));
        EXPECT_EQ(read.Cell(r, 2), QString("행 %1").arg(r + 1));
    }
}

TEST_F(SpreadsheetFiles, SparseRangesAreReadFromTheCellsThatAreThere) {
    auto twoCells = [&](const QString& name, int lastRow, int lastCol) {
        return MakeXlsx(name, [&](lxw_workbook* wb) {
            lxw_worksheet* s = workbook_add_worksheet(wb, nullptr);
            worksheet_write_string(s, 0, 0, "순번", nullptr);
            worksheet_write_string(s, lxw_row_t(lastRow), lxw_col_t(lastCol), "x", nullptr);
        });
    };
    const SheetTable sparse = ReadXlsx(twoCells("sparse.xlsx", 99999, 13));
    EXPECT_EQ(sparse.RowCount(), 100000);
    EXPECT_EQ(sparse.ColCount(), 14);
    EXPECT_EQ(sparse.Cell(99999, 13), "x");
    EXPECT_EQ(sparse.Cell(50000, 5), "");
    const SheetTable wide = ReadXlsx(twoCells("wide.xlsx", 999, 1023));
    EXPECT_EQ(wide.RowCount(), 1000);
    EXPECT_EQ(wide.ColCount(), 1024);
    EXPECT_EQ(wide.Cell(999, 1023), "x");
    EXPECT_EQ(wide.RowLength(500), 0);
    // A range wider than a load takes is refused, naming its real size.
    const QString wider = twoCells("wider.xlsx", 999, 1024);
    try {
        ReadXlsx(wider);
        ADD_FAILURE() << "read";
    } catch (const ESpreadsheetError& e) {
        EXPECT_TRUE(e.message().startsWith("시트의 열이 너무 많아 불러올 수 없습니다: " + wider +
                                           " (1,000행 × 1,025열, 파일 크기 "))
            << e.message().toStdString();
    }
}

// Cells met before the first one so far (rows or columns out of order) move
// the table's first cell; the range is the same whatever the order.
TEST_F(SpreadsheetFiles, CellsInAnyOrderGiveTheSameUsedRange) {
    const QString path = Path("order.xlsx");
    MakeWorkbookWithSheet(path, SheetXml(R"(<row r="900"><c r="Z900"><v>1</v></c></row>)"
                                         R"(<row r="5"><c r="C5"><v>2</v></c><c r="B5"><v>3</v></c></row>)"
                                         R"(<row r="7"><c r="D7"><v>4</v></c><c r="B7"><v>5</v></c></row>)"
                                         R"(<row r="5"><c r="C5"><v>6</v></c></row>)"));
    const SheetTable t = ReadXlsx(path);
    EXPECT_EQ(t.RowCount(), 896);
    EXPECT_EQ(t.ColCount(), 25);
    EXPECT_EQ(t.Cell(895, 24), "1");
    EXPECT_EQ(t.Cell(0, 1), "6"); // the later C5 replaces the first
    EXPECT_EQ(t.Cell(0, 0), "3");
    EXPECT_EQ(t.Cell(2, 2), "4");
    EXPECT_EQ(t.Cell(2, 0), "5");
}

// Only the shared texts that cells use are kept: each cell gets its own, and
// of two cells at one place the later one stays, whatever kind each is.
TEST_F(SpreadsheetFiles, SharedTextsAreReadForTheCellsThatUseThem) {
    const QString path = Path("shared.xlsx");
    MakeWorkbookWithSheet(path,
                          SheetXml(R"(<row r="1"><c r="A1" t="s"><v>2</v></c><c r="B1" t="s"><v>0</v></c>)"
                                   R"(<c r="C1" t="s"><v>2</v></c></row>)"
                                   R"(<row r="2"><c r="A2" t="s"><v>1</v></c><c r="A2"><v>7</v></c>)"
                                   R"(<c r="B2"><v>8</v></c><c r="B2" t="s"><v>3</v></c>)"
                                   R"(<c r="C2" t="s"><v>0</v></c><c r="C2" t="s"><v>4</v></c></row>)"));
    PutWorkbookMember(path, "xl/sharedStrings.xml",
                      R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                      "<si><t>영</t></si><si><t>일</t></si><si><r><t>이</t></r><r><t>!</t></r></si>"
                      "<si><t>삼</t></si><si><t>사</t></si><si><t>오</t></si></sst>");
    EXPECT_EQ(Rows(ReadXlsx(path)), (std::vector<QStringList>{{"이!", "영", "이!"}, {"7", "삼", "사"}}));
}

// A relationship's target is read from the workbook's folder, or from the
// package's root; one that leads out of the package is refused.
TEST_F(SpreadsheetFiles, TheSheetIsFoundWhereItsRelationshipLeadsInsideTheWorkbook) {
    const std::pair<QString, QString> cases[] = {
        {"worksheets/sheet1.xml", {}},
        {"/xl/worksheets/sheet1.xml", {}},
        {"./worksheets/../worksheets//sheet1.xml", {}},
        {"../xl/worksheets/sheet1.xml", {}},
        {"worksheets/sheet9.xml", "활성 시트가 없습니다"},
        {"../../xl/worksheets/sheet1.xml",
         "시트의 위치 ../../xl/worksheets/sheet1.xml은(는) 통합 문서 밖입니다"},
        {"/../xl/worksheets/sheet1.xml", "시트의 위치 /../xl/worksheets/sheet1.xml은(는) 통합 문서 밖입니다"},
    };
    for (const auto& [target, refusal] : cases) {
        const QString path = Path("target.xlsx");
        MakeWorkbookWithSheet(path, SheetXml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"));
        SetSheetTarget(path, target);
        try {
            EXPECT_EQ(Rows(ReadXlsx(path)), (std::vector<QStringList>{{"1"}})) << target.toStdString();
            EXPECT_TRUE(refusal.isEmpty()) << target.toStdString() << ": read";
        } catch (const ESpreadsheetError& e) {
            EXPECT_TRUE(e.message().endsWith("(" + refusal + ")"))
                << target.toStdString() << ": " << e.message().toStdString();
        }
    }
}

TEST_F(SpreadsheetFiles, EmptySheetReadsAsOneEmptyCell) {
    const QString path =
        MakeXlsx("empty.xlsx", [](lxw_workbook* wb) { workbook_add_worksheet(wb, nullptr); });
    EXPECT_EQ(Rows(ReadXlsx(path)), (std::vector<QStringList>{{""}}));
}

TEST_F(SpreadsheetFiles, UnreadableWorkbooksRaiseWithTheFileName) {
    const QString notZip = WriteBytes("plain.xlsx", "just some text");
    const QString missing = Path("missing.xlsx");
    // A file that cannot be opened is told as such by every reader, and why
    // in the operator's words.
    const std::pair<QString, QString> cases[] = {{notZip, "Incorrect XLS file: "},
                                                 {missing, "파일을 열 수 없습니다: " + missing + " (파일이나 폴더가 없습니다)"}};
    for (const auto& [path, start] : cases) {
        try {
            ReadXlsx(path);
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const ESpreadsheetError& e) {
            EXPECT_TRUE(e.message().startsWith(start)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(path));
        }
    }
}

TEST_F(SpreadsheetFiles, XlsReaderReadsTextAndNumberCellsOfTheFirstSheet) {
    const QString path = WriteBytes("list.xls", MakeXlsWorkbook({
                                                    {"목록",
                                                     {{1, 1, QString("순번")},
                                                      {1, 3, QString("구입일련번호")},
                                                      {2, 1, 1.0},
                                                      {2, 3, QString("000123")},
                                                      {3, 1, 2.5},
                                                      {3, 2, QString("한글 텍스트")}}},
                                                    {"other", {{0, 0, QString("not this one")}}},
                                                }));
    EXPECT_EQ(Rows(ReadXls(path)), (std::vector<QStringList>{
                                       {"순번", "", "구입일련번호"},
                                       {"1", "", "000123"},
                                       {"2.5", "한글 텍스트", ""},
                                   }));
}

TEST_F(SpreadsheetFiles, XlsReaderRefusesWhatIsNoWorkbook) {
    const QString path = WriteBytes("broken.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "rest");
    EXPECT_THROW(ReadXls(path), ESpreadsheetError);
}

// A stand-in for the .xls reader program: a shell script.
QString ReaderScript(const QString& path, const QByteArray& body) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body + "\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

struct ReaderCase {
    const char* name;
    QByteArray script;
    QString reason;
    // The reader's time limit: only a reader that never answers meets it, so
    // it needs no more than a moment, and the others the whole limit.
    int timeoutMs = kXlsCellReaderTimeoutMs;
};

TEST_F(SpreadsheetFiles, AReaderProgramThatFailsOrMisbehavesEndsInAnErrorHere) {
    const QString workbook = WriteBytes("list.xls", MakeXlsWorkbook({{"s", {{0, 0, QString("x")}}}}));
    const ReaderCase cases[] = {
        {"crashes", "kill -SEGV $$", "읽기 프로그램이 비정상적으로 끝났습니다"},
        {"hangs", "exec sleep 30", "읽기 프로그램이 너무 오래 걸립니다", 500},
        {"refuses", "echo '손상된 통합 문서입니다 (오류 -20)' >&2; exit 1",
         "손상된 통합 문서입니다 (오류 -20)"},
        {"refuses after other output", "echo 'a warning' >&2; echo '엑셀 통합 문서가 아닙니다' >&2; exit 1",
         "엑셀 통합 문서가 아닙니다"},
        {"fails otherwise", "exit 3", "읽기 프로그램이 종료 코드 3로 실패했습니다"},
        {"answers nonsense", "printf 'hello'", "읽기 프로그램의 응답이 손상되었습니다"},
        {"stops in a cell", R"(printf 'C\000\000\000\000\000\000\000\000t\005\000\000\000ab')",
         "읽기 프로그램의 응답이 손상되었습니다"},
        {"never ends its answer", R"(printf 'C\000\000\000\000\000\000\000\000i\001\000\000\000')",
         "읽기 프로그램의 응답이 손상되었습니다"},
        {"names a cell beyond the sheet", R"(printf 'C\000\000\001\000\000\000\000\000i\001\000\000\000E')",
         "읽기 프로그램의 응답이 손상되었습니다"},
        {"says more after the end", R"(printf 'Ex')", "읽기 프로그램의 응답이 손상되었습니다"},
        // As the .xlsx reader: a number cell that holds no number is damaged.
        {"a cell of NaN", R"(printf 'C\000\000\000\000\000\000\000\000d\000\000\000\000\000\000\370\177E')",
         "잘못된 숫자 nan"},
        {"a cell of infinity",
         R"(printf 'C\000\000\000\000\000\000\000\000d\000\000\000\000\000\000\360\377E')",
         "잘못된 숫자 -inf"},
    };
    for (const ReaderCase& c : cases) {
        SetXlsCellReaderProgram(ReaderScript(Path(QString("%1.sh").arg(c.name)), c.script), c.timeoutMs);
        try {
            ReadXls(workbook);
            ADD_FAILURE() << c.name << ": read";
        } catch (const ESpreadsheetError& e) {
            EXPECT_EQ(e.message(), "Incorrect XLS file: " + workbook + " (" + c.reason + ")")
                << c.name;
        }
    }
    SetXlsCellReaderProgram(Path("no-such-reader"));
    try {
        ReadXls(workbook);
        ADD_FAILURE() << "read without a reader";
    } catch (const ESpreadsheetError& e) {
        EXPECT_TRUE(
            e.message().contains("읽기 프로그램 " + Path("no-such-reader") + "을(를) 시작할 수 없습니다"))
            << e.message().toStdString();
    }
    // A well-formed answer is taken as the sheet.
    SetXlsCellReaderProgram(ReaderScript(
        Path("answers.sh"),
        R"(printf 'C\001\000\000\000\002\000\000\000t\003\000\000\000abcC\002\000\000\000\000\000\000\000d\000\000\000\000\000\000\004@E')"));
    EXPECT_EQ(Rows(ReadXls(workbook)), (std::vector<QStringList>{{"", "", "abc"}, {"2.5", "", ""}}));
}

TEST_F(SpreadsheetFiles, TheReaderProgramRunsWithLimitsOnMemoryTimeAndFiles) {
    SetXlsCellReaderProgram(ReaderScript(
        Path("limits.sh"), "echo \"$(ulimit -v) $(ulimit -t) $(ulimit -f) $(ulimit -n) $(ulimit -c) "
                           "$(grep NoNewPrivs /proc/$$/status | cut -f2)\" >&2; exit 1"));
    try {
        ReadXls(WriteBytes("list.xls", MakeXlsWorkbook({{"s", {{0, 0, QString("x")}}}})));
        ADD_FAILURE() << "read";
    } catch (const ESpreadsheetError& e) {
        // memory in KiB, processor seconds, file blocks, open files, core blocks, no new privileges
        EXPECT_TRUE(e.message().endsWith("(1048576 30 0 32 0 1)")) << e.message().toStdString();
    }
}

// The reader program never opens a name: it reads the file that was opened
// and checked here, from its standard input.
TEST_F(SpreadsheetFiles, TheReaderProgramGetsTheCheckedFileAsItsStandardInput) {
    SetXlsCellReaderProgram(ReaderScript(
        Path("input.sh"), "echo \"$# $(head -c 8 | od -An -tx1 | tr -d ' \\n')\" >&2; exit 1"));
    try {
        ReadXls(WriteBytes("list.xls", MakeXlsWorkbook({{"s", {{0, 0, QString("x")}}}})));
        ADD_FAILURE() << "read";
    } catch (const ESpreadsheetError& e) {
        // no argument, and the compound-file signature
        EXPECT_TRUE(e.message().endsWith("(0 d0cf11e0a1b11ae1)")) << e.message().toStdString();
    }
}

TEST_F(SpreadsheetFiles, DamagedXlsFilesEndInAnErrorOrATableNeverWorse) {
    // Every byte of a small workbook in turn set to values a reader trips on,
    // and compound files whose header is followed by noise.
    const QByteArray good =
        MakeXlsWorkbook({{"목록", {{0, 0, QString("순번")}, {1, 0, 1.0}, {1, 3, QString("000123")}}}});
    std::vector<QByteArray> damaged;
    for (qsizetype at = 0; at < good.size(); at += std::max<qsizetype>(1, good.size() / 40)) {
        for (char value : {'\x00', '\xFF', '\x7F'}) {
            QByteArray bytes = good;
            bytes[at] = value;
            damaged.push_back(bytes);
        }
    }
    quint32 seed = 16;
    for (int n = 0; n < 10; ++n) {
        QByteArray bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        while (bytes.size() < 512) {
            seed = seed * 1664525u + 1013904223u;
            bytes += char(seed >> 24);
        }
        damaged.push_back(bytes);
    }
    int errors = 0;
    for (size_t i = 0; i < damaged.size(); ++i) {
        const QString path = WriteBytes(QString("damaged%1.xls").arg(i), damaged[i]);
        try {
            const SheetTable table = ReadXls(path);
            EXPECT_LE(table.RowCount(), 65536);
            EXPECT_LE(table.ColCount(), 256);
        } catch (const ESpreadsheetError& e) {
            EXPECT_TRUE(e.message().startsWith("Incorrect XLS file: " + path + " ("))
                << e.message().toStdString();
            ++errors;
        }
    }
    EXPECT_GT(errors, 0);
}

TEST_F(SpreadsheetFiles, WorkbookKindIsToldByContentNotByName) {
    const QString xlsNamedXlsx =
        WriteBytes("really-xls.xlsx", MakeXlsWorkbook({{"s", {{0, 0, QString("from xls")}}}}));
    const QString xlsxNamedXls = Path("really-xlsx.xls");
    WriteXlsx(xlsxNamedXls, Table({{"from xlsx"}}));
    EXPECT_EQ(ReadSpreadsheet(xlsNamedXlsx, SpreadsheetKind::Workbook).Cell(0, 0), "from xls");
    EXPECT_EQ(ReadSpreadsheet(xlsxNamedXls, SpreadsheetKind::Workbook).Cell(0, 0), "from xlsx");
}

TEST_F(SpreadsheetFiles, WriterTellsInKoreanWhyItCannotWriteThere) {
    WriteBytes("plain-file", "not a folder");
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.xlsx"));
    struct Case {
        const char* name;
        QString path;
        QString reason;
    };
    const Case cases[] = {
        {"a folder that does not exist", Path("no/such/folder/out.xlsx"), "파일이나 폴더가 없습니다"},
        {"a folder that is a file", Path("plain-file/out.xlsx"), "파일이나 폴더가 없습니다"},
        {"a name a folder has", Path("taken.xlsx"), "같은 이름의 폴더가 있습니다"},
    };
    for (const Case& c : cases) {
        try {
            WriteXlsx(c.path, Table({{"x"}}));
            ADD_FAILURE() << c.name << ": written";
        } catch (const ESpreadsheetError& e) {
            EXPECT_EQ(e.message().toStdString(),
                      QStringLiteral("통합 문서를 저장할 수 없습니다: %1 (%2)").arg(c.path, c.reason).toStdString())
                << c.name;
        }
    }
}

struct CsvCase {
    const char* name;
    QString text;
    std::vector<QStringList> rows;
};

TEST(CsvParse, FieldsLinesAndQuotes) {
    const CsvCase cases[] = {
        {"comma", "a,b,c\n1,2,3\n", {{"a", "b", "c"}, {"1", "2", "3"}}},
        {"crlf and no final break", "a,b\r\n1,2", {{"a", "b"}, {"1", "2"}}},
        {"quoted delimiter", "\"a,b\",c\n", {{"a,b", "c"}}},
        {"doubled quote", "\"say \"\"hi\"\"\",x\n", {{"say \"hi\"", "x"}}},
        {"quoted line break", "\"two\nlines\",x\n", {{"two\nlines", "x"}}},
        {"ragged rows", "a\nb,c,d\n", {{"a", "", ""}, {"b", "c", "d"}}},
        {"empty fields", ",,\n", {{"", "", ""}}},
        {"blank line is a row", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
        {"apostrophe kept", "'000123 ,x\n", {{"'000123 ", "x"}}},
        {"text after the closing quote", "\"ab\"cd,x\n", {{"abcd", "x"}}},
        {"doubled quote last", "\"a\"\"\",b", {{"a\"", "b"}}},
        {"quote inside a field", "a\"b,c\n", {{"a\"b", "c"}}},
        {"lone carriage returns", "a\rb,c\r\nd", {{"a", ""}, {"b", "c"}, {"d", ""}}},
        {"unclosed quote", "x,\"a,b\nc", {{"x", "a,b\nc"}}},
    };
    for (const CsvCase& c : cases)
        EXPECT_EQ(Rows(ParseCsv(c.text, u',')), c.rows) << c.name;
}

TEST(CsvDelimiter, FoundFromTheFirstTwoLines) {
    const std::pair<QString, QChar> cases[] = {
        {"a,b,c\n1,2,3\n", u','},   {"a;b;c\n1;2;3\n", u';'},
        {"a\tb\n1\t2\n", u'\t'},    {"a;b,c\n1;2\n", u';'}, // the comma does not repeat on line 2
        {"\"x,y\";b\n1;2\n", u';'},                         // a quoted comma does not count
        {"only one field\n", u','}, {"a;b\n", u';'},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(DetectCsvDelimiter(text), expected) << text.toStdString();
}

TEST(CsvDecode, ByteOrderMarksUtf8AndTheKoreanCodePage) {
    const QString korean = QStringLiteral("순번,구입일련번호");
    EXPECT_EQ(DecodeCsvText("\xEF\xBB\xBF" + korean.toUtf8()), korean);
    EXPECT_EQ(DecodeCsvText(korean.toUtf8()), korean);
    EXPECT_EQ(DecodeCsvText(cp949::encode(korean)), korean);
    QByteArray utf16("\xFF\xFE", 2);
    for (QChar ch : korean) {
        utf16.append(char(ch.unicode() & 0xFF));
        utf16.append(char(ch.unicode() >> 8));
    }
    EXPECT_EQ(DecodeCsvText(utf16), korean);
}

TEST_F(SpreadsheetFiles, CsvFileReadsAllRowsAndAnEmptyFileIsRefused) {
    QByteArray many = "순번,TAG ID\n";
    for (int i = 1; i <= 3000; ++i)
        many += QByteArray::number(i) + ",T" + QByteArray::number(i) + "\n";
    const SheetTable t = ReadCsv(WriteBytes("many.csv", many));
    EXPECT_EQ(t.RowCount(), 3001);
    EXPECT_EQ(t.Cell(3000, 1), "T3000");

    try {
        ReadCsv(WriteBytes("empty.csv", {}));
        ADD_FAILURE() << "an empty file was read";
    } catch (const ESpreadsheetError& e) {
        EXPECT_EQ(e.message(), "File is empty");
    }
    EXPECT_THROW(ReadCsv(Path("missing.csv")), ESpreadsheetError);
}

} // namespace
