// Crafted files that repeat or bloat, each loaded in a process of its own
// within a memory bound: each is refused with its message, or loaded, and the
// process's peak memory stays within the bound and a fixed allowance for the
// program and one parsed run of its file.
#include "WorkbookFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr qint64 kMB = qint64(1) << 20;
// The program, its libraries, the file's pieces as they are inflated and one
// parsed run of XML, beside what the bound lets a load hold.
constexpr qint64 kAllowance = 48 * kMB;

struct ProbeResult {
    QString verdict; // "loaded" or "refused"
    int rows = 0;
    int cols = 0;
    QString message;
    qint64 peakBytes = 0;
};

// Waits as long as the load takes, and the .xls reader's time-out is left at
// its own length: the verdict is what the process says, however loaded the
// machine.
ProbeResult Probe(const QString& path, const char* kind, qint64 limit, const QString& xlsReader = {}) {
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("RFID_CLOCK_SCALE");
    probe.setProcessEnvironment(env);
    QStringList args = {path, kind, QString::number(limit)};
    if (!xlsReader.isEmpty())
        args << xlsReader;
    probe.start(SHEET_LOAD_PROBE, args);
    EXPECT_TRUE(probe.waitForFinished(-1));
    ProbeResult result;
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n');
    for (const QString& line : lines) {
        const QStringList f = line.split(u'\t');
        if (f[0] == "loaded" && f.size() == 3) {
            result = {f[0], f[1].toInt(), f[2].toInt(), {}, result.peakBytes};
        } else if (f[0] == "refused" && f.size() == 2) {
            result.verdict = f[0];
            result.message = f[1];
        } else if (f[0] == "peak_kb" && f.size() == 2) {
            result.peakBytes = f[1].toLongLong() * 1024;
        }
    }
    EXPECT_GT(result.peakBytes, 0) << "no peak";
    EXPECT_FALSE(result.verdict.isEmpty())
        << "no verdict: " << lines.join('\n').toStdString() << probe.readAllStandardError().toStdString();
    return result;
}

class SheetBounds : public ::testing::Test {
public:
    QString Path(const QString& name) const { return dir.filePath(name); }
    QString WriteFile(const QString& name, const QByteArray& bytes) const {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // A workbook of one sheet holding the rows, and the members given.
    QString Workbook(const QString& name, const QByteArray& rows,
                     const std::vector<std::pair<const char*, QByteArray>>& members = {}) const {
        const QString path = Path(name);
        MakeWorkbookWithSheet(path, SheetXml(rows));
        for (const auto& [member, text] : members)
            PutWorkbookMember(path, member, text);
        return path;
    }
    QTemporaryDir dir;
};

const QByteArray kNs = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
const QByteArray kOneCell = R"(<row r="1"><c r="A1"><v>1</v></c></row>)";

QByteArray Styles(const QByteArray& inside) {
    return "<styleSheet " + kNs + ">" + inside + "</styleSheet>";
}

// count rows of 15 cells, each cell a number of its own, without references.
QByteArray NumberRows(int count) {
    QByteArray rows;
    for (int r = 1; r <= count; ++r) {
        rows += "<row>";
        for (int c = 0; c < 15; ++c)
            rows += "<c><v>" + QByteArray::number(r * 16 + c) + "</v></c>";
        rows += "</row>";
    }
    return rows;
}

QByteArray CsvRows(int count) {
    QByteArray csv;
    for (int r = 1; r <= count; ++r) {
        for (int c = 0; c < 15; ++c)
            csv += (c ? "," : "") + QByteArray::number(r * 16 + c);
        csv += "\r\n";
    }
    return csv;
}

struct BoundCase {
    const char* name;
    std::function<QString(const SheetBounds&)> make;
    const char* kind;
    qint64 limit;
    // Loaded: the table's size; refused: what the message says.
    int rows;
    int cols;
    QStringList refusal;
};

TEST_F(SheetBounds, CraftedFilesAreRefusedOrLoadedWithinTheMemoryBound) {
    const BoundCase cases[] = {
        {"cell A1 in 1,000,000 rows",
         [](const SheetBounds& t) { return t.Workbook("a1-rows.xlsx", kOneCell.repeated(1000000)); },
         "workbook",
         32 * kMB,
         1,
         1,
         {}},
        {"cell A1 300,000 times in one row",
         [](const SheetBounds& t) {
             return t.Workbook("a1-row.xlsx", "<row r=\"1\">" +
                                                  QByteArray(R"(<c r="A1"><v>1</v></c>)").repeated(300000) +
                                                  "</row>");
         },
         "workbook",
         32 * kMB,
         0,
         0,
         {"xl/worksheets/sheet1.xml: 한 요소가 4.0 MB를 넘습니다"}},
        {"5,000,000 empty shared texts",
         [](const SheetBounds& t) {
             return t.Workbook("shared.xlsx", R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)",
                               {{"xl/sharedStrings.xml",
                                 "<sst " + kNs + ">" + QByteArray("<si/>").repeated(5000000) + "</sst>"}});
         },
         "workbook",
         32 * kMB,
         0,
         0,
         {"공유 텍스트가 너무 많아 불러올 수 없습니다", "공유 텍스트 5,000,000개"}},
        {"100,000 cell styles",
         [](const SheetBounds& t) {
             return t.Workbook(
                 "xfs.xlsx", kOneCell,
                 {{"xl/styles.xml", Styles("<cellXfs>" + QByteArray("<xf numFmtId=\"0\"/>").repeated(100000) +
                                           "</cellXfs>")}});
         },
         "workbook",
         32 * kMB,
         0,
         0,
         {"xl/styles.xml: 셀 서식이 65536개를 넘습니다"}},
        {"5,000 number formats",
         [](const SheetBounds& t) {
             QByteArray formats;
             for (int i = 0; i < 5000; ++i)
                 formats += "<numFmt numFmtId=\"" + QByteArray::number(200 + i) + "\" formatCode=\"0.00\"/>";
             return t.Workbook("numfmts.xlsx", kOneCell,
                               {{"xl/styles.xml", Styles("<numFmts>" + formats + "</numFmts>")}});
         },
         "workbook",
         32 * kMB,
         0,
         0,
         {"xl/styles.xml: 숫자 서식이 4096개를 넘거나"}},
        {"styles bloated with 1,000,000 fonts",
         [](const SheetBounds& t) {
             return t.Workbook(
                 "fonts.xlsx", kOneCell,
                 {{"xl/styles.xml",
                   Styles(
                       "<fonts>" +
                       QByteArray("<font><sz val=\"11\"/><name val=\"Calibri\"/></font>").repeated(1000000) +
                       "</fonts><cellXfs><xf numFmtId=\"2\"/></cellXfs>")}});
         },
         "workbook",
         32 * kMB,
         1,
         1,
         {}},
        {"workbook of 20 MB of names",
         [](const SheetBounds& t) {
             const QString path = t.Workbook("names.xlsx", kOneCell);
             QByteArray workbook = ZipMember(path, "xl/workbook.xml").toUtf8();
             workbook.replace(
                 "</workbook>",
                 "<definedNames>" +
                     QByteArray("<definedName name=\"n\">Sheet1!$A$1</definedName>").repeated(400000) +
                     "</definedNames></workbook>");
             PutWorkbookMember(path, "xl/workbook.xml", workbook);
             return path;
         },
         "workbook",
         32 * kMB,
         0,
         0,
         {"xl/workbook.xml 항목이 16 MB를 넘습니다"}},
        {"100,000 rows of 15 numbers past the bound",
         [](const SheetBounds& t) { return t.Workbook("tall.xlsx", NumberRows(100000)); },
         "workbook",
         32 * kMB,
         0,
         0,
         {"시트가 너무 커서 불러올 수 없습니다", "100,000행 × 15열", "약 32 MB까지"}},
        {"two cells at the sheet's corners",
         [](const SheetBounds& t) {
             return t.Workbook("corners.xlsx",
                               kOneCell + R"(<row r="1048576"><c r="XFD1048576"><v>2</v></c></row>)");
         },
         "workbook",
         32 * kMB,
         0,
         0,
         {"시트의 열이 너무 많아 불러올 수 없습니다", "1,048,576행 × 16,384열"}},
        {"two cells at the sheet's first and last row",
         [](const SheetBounds& t) {
             return t.Workbook("tallest.xlsx",
                               kOneCell + R"(<row r="1048576"><c r="A1048576"><v>2</v></c></row>)");
         },
         "workbook",
         64 * kMB,
         1048576,
         1,
         {}},
        {"one line of 1,000,000 fields",
         [](const SheetBounds& t) { return t.WriteFile("wide.csv", QByteArray(999999, ',')); },
         "csv",
         32 * kMB,
         0,
         0,
         {"시트의 열이 너무 많아 불러올 수 없습니다", "1행 × 1,000,000열", "1,024열까지"}},
        {"a line of 1,024 fields",
         [](const SheetBounds& t) { return t.WriteFile("widest.csv", "x" + QByteArray(1023, ',') + "y"); },
         "csv",
         32 * kMB,
         1,
         1024,
         {}},
        {"100,000 lines of 15 numbers past the bound",
         [](const SheetBounds& t) { return t.WriteFile("tall.csv", CsvRows(100000)); },
         "csv",
         32 * kMB,
         0,
         0,
         {"시트가 너무 커서 불러올 수 없습니다", "100,000행 × 15열"}},
        {"a file larger than the bound",
         [](const SheetBounds& t) { return t.WriteFile("large.csv", CsvRows(20000)); },
         "csv",
         1 * kMB,
         0,
         0,
         {"파일이 너무 커서 불러올 수 없습니다", "파일 크기 1.", "약 1.0 MB까지"}},
    };
    for (const BoundCase& c : cases) {
        const QString path = c.make(*this);
        const ProbeResult r = Probe(path, c.kind, c.limit);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(r.verdict, "loaded") << c.name << ": " << r.message.toStdString();
            EXPECT_EQ(r.rows, c.rows) << c.name;
            EXPECT_EQ(r.cols, c.cols) << c.name;
        } else {
            EXPECT_EQ(r.verdict, "refused") << c.name;
            EXPECT_TRUE(r.message.contains(path)) << c.name << ": " << r.message.toStdString();
            for (const QString& part : c.refusal)
                EXPECT_TRUE(r.message.contains(part)) << c.name << ": " << r.message.toStdString();
        }
        EXPECT_LE(r.peakBytes, c.limit + kAllowance) << c.name << ": peak " << r.peakBytes / kMB << " MB";
        std::printf("%-45s %-8s peak %4lld MB (bound %lld MB)\n", c.name, qPrintable(r.verdict),
                    r.peakBytes / kMB, (c.limit + kAllowance) / kMB);
        QFile::remove(path);
    }
}

// A tag list of a million rows, as varied as a register's: serials, tag IDs,
// amounts and times differ from row to row, names and places repeat. It loads
// within the machine's own bound.
TEST_F(SheetBounds, AListOfAMillionRowsOf15ColumnsLoads) {
    const QString path = Path("million.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArrayList articles = {"사무용책상", "사무용의자", "책장", "캐비닛", "노트북컴퓨터", "모니터"};
    const QByteArrayList departments = {"재무과", "총무과", "전산실", "기획과"};
    QByteArray chunk =
        "순번,,TAG ID,구입일련번호,물품분류번호,물품명,규격명,취득일자,취득금액,발행,구입일자,부서명,"
        "보관장소,처리,최종반영일시\r\n";
    for (int r = 1; r <= 1000000; ++r) {
        const QByteArray serial = QByteArray::number(201900000000LL + r);
        chunk += QByteArray::number(r) + ",,GJA10450" + serial + "01," + serial + ",56121701" +
                 QByteArray::number(r % 6) + "-0001," + articles[r % 6] + ",1400×700×740,2016-04-" +
                 QByteArray::number(10 + r % 20) + "," + QByteArray::number(10000 + (r * 7919LL) % 3000000) +
                 (r % 3 ? ",O," : ",,") + "2016-04-05," + departments[r % 4] + ",본관 " +
                 QByteArray::number(1 + r % 9) + "층 창고,," +
                 "2024-01-02 09:" + QByteArray::number(10 + r % 50) + ":" + QByteArray::number(10 + r % 50) +
                 "\r\n";
        if (chunk.size() > (1 << 20)) {
            ASSERT_EQ(file.write(chunk), chunk.size());
            chunk.clear();
        }
    }
    file.write(chunk);
    file.close();

    const ProbeResult r = Probe(path, "csv", 0);
    EXPECT_EQ(r.verdict, "loaded") << r.message.toStdString();
    EXPECT_EQ(r.rows, 1000001);
    EXPECT_EQ(r.cols, 15);
    std::printf("1,000,000 x 15 list of %lld MB: peak %lld MB\n", QFileInfo(path).size() / kMB,
                r.peakBytes / kMB);
}

// A reader that writes without end to its standard error costs the program
// that runs it only the end of what it wrote, where its reason stands.
TEST_F(SheetBounds, TheXlsReadersErrorOutputIsKeptOnlyAtItsEnd) {
    const QString reader = Path("flood.sh");
    QFile script(reader);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n"
                 "head -c 134217728 /dev/zero | tr '\\000' x >&2\n"
                 "printf '\\n손상된 통합 문서입니다 (오류 -20)\\n' >&2\n"
                 "exit 1\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString workbook = WriteFile("list.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));

    const ProbeResult r = Probe(workbook, "workbook", 16 * kMB, reader);
    EXPECT_EQ(r.verdict, "refused");
    EXPECT_EQ(r.message,
              "Incorrect XLS file: " + workbook + " (손상된 통합 문서입니다 (오류 -20))");
    // Against 128 MB written.
    EXPECT_LE(r.peakBytes, kAllowance) << "peak " << r.peakBytes / kMB << " MB";
}

} // namespace
