#include "CodePage.h"
#include "CsvReader.h"
#include "SheetRows.h"
#include "WorkbookReader.h"
#include "XlsFixture.h"
#include "XlsReader.h"
#include "XlsxReader.h"
#include "XlsxWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <functional>

namespace {

QString ZipMember(const QString& path, const char* member) {
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return {};
    QByteArray data;
    if (zip_file_t* f = zip_fopen(zip, member, 0)) {
        char buffer[4096];
        for (zip_int64_t n; (n = zip_fread(f, buffer, sizeof buffer)) > 0;)
            data.append(buffer, qsizetype(n));
        zip_fclose(f);
    }
    zip_discard(zip);
    return QString::fromUtf8(data);
}

class SpreadsheetFiles : public ::testing::Test {
protected:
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
    EXPECT_EQ(Rows(ReadXlsx(path)), (std::vector<QStringList>{{"inline", "TRUE", "2024-01-05",
                                                               "2024-01-05 10:20:30", "1250000", "inline"}}));
}

TEST_F(SpreadsheetFiles, EmptySheetReadsAsOneEmptyCell) {
    const QString path =
        MakeXlsx("empty.xlsx", [](lxw_workbook* wb) { workbook_add_worksheet(wb, nullptr); });
    EXPECT_EQ(Rows(ReadXlsx(path)), (std::vector<QStringList>{{""}}));
}

TEST_F(SpreadsheetFiles, UnreadableWorkbooksRaiseWithTheFileName) {
    const QString notZip = WriteBytes("plain.xlsx", "just some text");
    const QString missing = Path("missing.xlsx");
    for (const QString& path : {notZip, missing}) {
        try {
            ReadXlsx(path);
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const ESpreadsheetError& e) {
            EXPECT_TRUE(e.message().startsWith("Incorrect XLS file: ")) << e.message().toStdString();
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

TEST_F(SpreadsheetFiles, WorkbookKindIsToldByContentNotByName) {
    const QString xlsNamedXlsx =
        WriteBytes("really-xls.xlsx", MakeXlsWorkbook({{"s", {{0, 0, QString("from xls")}}}}));
    const QString xlsxNamedXls = Path("really-xlsx.xls");
    WriteXlsx(xlsxNamedXls, Table({{"from xlsx"}}));
    EXPECT_EQ(ReadSpreadsheet(xlsNamedXlsx, SpreadsheetKind::Workbook).Cell(0, 0), "from xls");
    EXPECT_EQ(ReadSpreadsheet(xlsxNamedXls, SpreadsheetKind::Workbook).Cell(0, 0), "from xlsx");
}

TEST_F(SpreadsheetFiles, WriterReportsAFolderItCannotWriteTo) {
    EXPECT_THROW(WriteXlsx(Path("no/such/folder/out.xlsx"), Table({{"x"}})), ESpreadsheetError);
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
