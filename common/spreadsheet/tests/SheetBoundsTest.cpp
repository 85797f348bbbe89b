// Crafted files that repeat, bloat or loop, each loaded in a process of its
// own within a memory bound: each is refused with its message, or loaded, and
// the process's peak memory stays within the bound and a fixed allowance for
// the program and one parsed run of its file.
#include "MemoryMeasure.h"
#include "WorkbookFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr qint64 kMB = qint64(1) << 20;
// Beside what the bound lets a load hold: the program and its libraries
// (some 15 MB), the file's pieces as they are inflated and the text not yet
// parsed (at most 5 MB, twice while it grows), and one parse of XML (at most
// 16 MB: a run of elements and the element after it, at the parser's cost).
constexpr qint64 kAllowance = 48 * kMB;
// A load with the machine's own bound of a file that holds next to nothing
// takes no more than this, whatever its parts declare.
constexpr qint64 kSmallLoadPeak = 256 * kMB;
// No load of a crafted file takes this long unless it never ends. A load as
// large as the machine allows has no such bound: on a busy machine it may take
// minutes, and only the test run's own time-out ends it.
constexpr int kHangMs = 120000;
constexpr int kNoHangBound = -1;

qint64 PeakBound(qint64 limit) {
    return limit ? limit + kAllowance : kSmallLoadPeak;
}

struct ProbeResult {
    QString verdict; // "loaded" or "refused"
    int rows = 0;
    int cols = 0;
    QString message;
    qint64 peakBytes = 0;
    qint64 elapsedMs = 0;
};

// Waits as long as any load that ends can take, and the .xls reader's
// time-out is left at its own length: the verdict is what the process says,
// however loaded the machine. A limit of 0 is the machine's own bound.
ProbeResult Probe(const QString& path, const char* kind, qint64 limit, const QString& xlsReader = {},
                  int hangMs = kHangMs) {
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("RFID_CLOCK_SCALE");
    probe.setProcessEnvironment(env);
    QStringList args = {path, kind, QString::number(limit)};
    if (!xlsReader.isEmpty())
        args << xlsReader;
    QElapsedTimer clock;
    clock.start();
    probe.start(SHEET_LOAD_PROBE, args);
    if (!probe.waitForFinished(hangMs)) {
        probe.kill();
        probe.waitForFinished(-1);
        ADD_FAILURE() << path.toStdString() << ": no verdict after " << hangMs / 1000
                      << " s, the load does not end";
        return {};
    }
    ProbeResult result;
    result.elapsedMs = clock.elapsed();
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n');
    for (const QString& line : lines) {
        const QStringList f = line.split(u'\t');
        if (f[0] == "loaded" && f.size() == 3) {
            result.verdict = f[0];
            result.rows = f[1].toInt();
            result.cols = f[2].toInt();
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

// A workbook whose list of shared texts holds 100,000,000 empty texts (some
// 500 MB of text, 500 KB of file) and whose one cell uses the one given;
// made once for the cases that load it under different bounds.
QString SharedTexts(const SheetBounds& t, const QString& name, qint64 used) {
    if (QFile::exists(t.Path(name)))
        return t.Path(name);
    const QString path = t.Workbook(name, "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>" + QByteArray::number(used) +
                                              "</v></c></row>");
    PutRepeatedWorkbookMember(path, "xl/sharedStrings.xml", "<sst " + kNs + ">", "<si/>", 100000000,
                              "</sst>");
    return path;
}

// A workbook of that many rows whose one cell each holds a shared text of
// its own, as a list of TAG IDs is stored.
QString DistinctSharedTexts(const SheetBounds& t, const QString& name, int rows) {
    QByteArray cells, texts;
    for (int r = 0; r < rows; ++r) {
        cells += "<row r=\"" + QByteArray::number(r + 1) + "\"><c r=\"A" + QByteArray::number(r + 1) +
                 "\" t=\"s\"><v>" + QByteArray::number(r) + "</v></c></row>";
        texts += "<si><t>GJA10450" + QByteArray::number(201900000000LL + r) + "01</t></si>";
    }
    return t.Workbook(name, cells, {{"xl/sharedStrings.xml", "<sst " + kNs + ">" + texts + "</sst>"}});
}

// The sheet's first run of rows, all but full, then a row of count elements
// of the given text: the largest run and element the reader takes at once.
QString RunAndElement(const SheetBounds& t, const QString& name, const QByteArray& element, int count) {
    return t.Workbook(name, QByteArray("<row/>").repeated(174000) + "<row r=\"200000\">" +
                                element.repeated(count) + "</row>");
}

QString Blanks(const SheetBounds& t, const QString& name, BlankPart part,
              DeclaredSize declared = DeclaredSize::True) {
    MakeWorkbookWithBlanks(t.Path(name), part, kOneCell, declared);
    return t.Path(name);
}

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
    qint64 limit; // 0: the machine's own bound
    // Loaded: the table's size; refused: what the message says.
    int rows;
    int cols;
    QStringList refusal;
};

// A workbook refused, within the bound of most cases.
BoundCase RefusedWorkbook(const char* name, std::function<QString(const SheetBounds&)> make,
                          const QString& refusal) {
    return {name, std::move(make), "workbook", 32 * kMB, 0, 0, {refusal}};
}

const QByteArray kNul(1, '\0');
const QString kNulRefusal = "xl/worksheets/sheet1.xml: XML이 올바르지 않습니다 (NUL 문자, ";
// Each part is inflated to 2 GiB at the most.
const QString kSheetInflated = "xl/worksheets/sheet1.xml 항목의 압축을 풀면 2.0 GB를 넘습니다";
const QString kStylesInflated = "xl/styles.xml 항목의 압축을 풀면 2.0 GB를 넘습니다";

// Loads each case's file in a process of its own and checks its verdict and
// that its peak stayed within the bound.
template <size_t N> void ExpectEachWithinItsBound(const SheetBounds& t, const BoundCase (&cases)[N]) {
    for (const BoundCase& c : cases) {
        const QString path = c.make(t);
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
        EXPECT_LE(r.peakBytes, PeakBound(c.limit)) << c.name << ": peak " << r.peakBytes / kMB << " MB";
        std::printf("%-55s %-8s peak %4lld MB (bound %lld MB), %.1f s\n", c.name, qPrintable(r.verdict),
                    r.peakBytes / kMB, PeakBound(c.limit) / kMB, double(r.elapsedMs) / 1000);
    }
}

TEST_F(SheetBounds, CraftedFilesAreRefusedOrLoadedWithinTheMemoryBound) {
    if (!kMemoryMeasurable)
        GTEST_SKIP() << kMemoryNotMeasurableReason;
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
         {"xl/worksheets/sheet1.xml: 한 요소가 너무 복잡합니다"}},
        {"100,000,000 empty shared texts, the first used",
         [](const SheetBounds& t) { return SharedTexts(t, "shared-first.xlsx", 0); },
         "workbook",
         0,
         1,
         1,
         {}},
        {"the same within the test's bound",
         [](const SheetBounds& t) { return SharedTexts(t, "shared-first.xlsx", 0); },
         "workbook",
         32 * kMB,
         1,
         1,
         {}},
        {"100,000,000 empty shared texts, the last used",
         [](const SheetBounds& t) { return SharedTexts(t, "shared-last.xlsx", 99999999); },
         "workbook",
         0,
         1,
         1,
         {}},
        {"a shared text past the list's end",
         [](const SheetBounds& t) { return SharedTexts(t, "shared-past.xlsx", 100000000); },
         "workbook",
         32 * kMB,
         0,
         0,
         {"잘못된 공유 문자열 번호 100000000"}},
        // No list of texts within the inflated bound reaches it: refused
        // before a place is kept for it.
        {"a shared text past any list's end",
         [](const SheetBounds& t) { return SharedTexts(t, "shared-beyond.xlsx", 4000000000); },
         "workbook",
         0,
         0,
         0,
         {"잘못된 공유 문자열 번호 4000000000"}},
        // Each text counted once, in the list that holds it while the
        // table is built: some 26 MB, not 31.
        {"100,000 distinct shared texts within 28 MB",
         [](const SheetBounds& t) { return DistinctSharedTexts(t, "distinct-shared.xlsx", 100000); },
         "workbook",
         28 * kMB,
         100000,
         1,
         {}},
        {"a relationship that leads out of the workbook",
         [](const SheetBounds& t) {
             const QString path = t.Workbook("outside.xlsx", kOneCell);
             SetSheetTarget(path, "..//../x");
             return path;
         },
         "workbook",
         32 * kMB,
         0,
         0,
         {"시트의 위치 ..//../x은(는) 통합 문서 밖입니다"}},
        {"a run and a row of 1,000,000 empty elements",
         [](const SheetBounds& t) { return RunAndElement(t, "elements.xlsx", "<x/>", 1000000); },
         "workbook",
         32 * kMB,
         0,
         0,
         {"xl/worksheets/sheet1.xml: 한 요소가 너무 복잡합니다 (읽는 데 8.0 MB 넘게 듭니다)"}},
        {"a run and a row of 800,000 elements after characters",
         [](const SheetBounds& t) { return RunAndElement(t, "texts.xlsx", ".<x/>", 800000); },
         "workbook",
         32 * kMB,
         0,
         0,
         {"xl/worksheets/sheet1.xml: 한 요소가 너무 복잡합니다"}},
        {"a cell of 6 MB of text",
         [](const SheetBounds& t) {
             return t.Workbook("long-text.xlsx", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" +
                                                     QByteArray(6 * kMB, 'x') + "</t></is></c></row>");
         },
         "workbook",
         32 * kMB,
         0,
         0,
         {"xl/worksheets/sheet1.xml: 한 요소가 4.0 MB를 넘습니다"}},
        {"workbook of 7 MB of empty elements",
         [](const SheetBounds& t) {
             const QString path = t.Workbook("workbook-elements.xlsx", kOneCell);
             QByteArray workbook = ZipMember(path, "xl/workbook.xml").toUtf8();
             workbook.replace("</workbook>", QByteArray("<x/>").repeated(7 * kMB / 4) + "</workbook>");
             PutWorkbookMember(path, "xl/workbook.xml", workbook);
             return path;
         },
         "workbook",
         32 * kMB,
         0,
         0,
         {"xl/workbook.xml 항목은 읽는 데 8.0 MB 넘게 듭니다"}},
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
         {"xl/workbook.xml 항목이 8.0 MB를 넘습니다"}},
        RefusedWorkbook("a NUL between rows",
                        [](const SheetBounds& t) {
                            return t.Workbook("nul-between.xlsx", NumberRows(1) + kNul + NumberRows(2));
                        },
                        kNulRefusal),
        RefusedWorkbook("a NUL after 12,000 of 12,002 rows",
                        [](const SheetBounds& t) {
                            return t.Workbook("nul-late.xlsx", NumberRows(12000) + kNul + NumberRows(2));
                        },
                        kNulRefusal),
        RefusedWorkbook("a NUL before 12,000 rows",
                        [](const SheetBounds& t) { return t.Workbook("nul-before.xlsx", kNul + NumberRows(12000)); },
                        kNulRefusal),
        RefusedWorkbook("8 GiB of blanks before the rows",
                        [](const SheetBounds& t) { return Blanks(t, "blank-sheet.xlsx", BlankPart::Sheet); },
                        kSheetInflated),
        RefusedWorkbook("8 GiB of blanks in the styles",
                        [](const SheetBounds& t) { return Blanks(t, "blank-styles.xlsx", BlankPart::Styles); },
                        kStylesInflated),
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
    ExpectEachWithinItsBound(*this, cases);
}

// The files that take longest to refuse, in a test of their own so that
// they run beside the others: a part that hides its size is refused only
// once it has inflated to the bound, and a .csv of one field is decoded
// whole before it is measured.
TEST_F(SheetBounds, FilesRefusedOnlyOnceReadWholeStayWithinTheMemoryBound) {
    if (!kMemoryMeasurable)
        GTEST_SKIP() << kMemoryNotMeasurableReason;
    const BoundCase cases[] = {
        RefusedWorkbook("8 GiB of blanks before the rows, the archive not telling",
                        [](const SheetBounds& t) {
                            return Blanks(t, "blank-sheet-hidden.xlsx", BlankPart::Sheet,
                                          DeclaredSize::WithoutRepeats);
                        },
                        kSheetInflated),
        RefusedWorkbook("8 GiB of blanks in the styles, the archive not telling",
                        [](const SheetBounds& t) {
                            return Blanks(t, "blank-styles-hidden.xlsx", BlankPart::Styles,
                                          DeclaredSize::WithoutRepeats);
                        },
                        kStylesInflated),
        // No UTF-8, so decoded as the Korean code page; one field as long as the file.
        {"100 MB of byte 0xFF",
         [](const SheetBounds& t) { return t.WriteFile("ff.csv", QByteArray(100000000, '\xFF')); },
         "csv",
         320 * kMB,
         0,
         0,
         {"시트가 너무 커서 불러올 수 없습니다", "1행 × 1열"}},
        // One quoted field that is built character by character.
        {"100 MB of one quoted field of doubled quotes",
         [](const SheetBounds& t) {
             return t.WriteFile("quotes.csv", "\"" + QByteArray("a\"\"").repeated(33333333) + "\"");
         },
         "csv",
         320 * kMB,
         0,
         0,
         {"시트가 너무 커서 불러올 수 없습니다", "1행 × 1열"}},
    };
    ExpectEachWithinItsBound(*this, cases);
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

    const ProbeResult r = Probe(path, "csv", 0, {}, kNoHangBound);
    EXPECT_EQ(r.verdict, "loaded") << r.message.toStdString();
    EXPECT_EQ(r.rows, 1000001);
    EXPECT_EQ(r.cols, 15);
    std::printf("1,000,000 x 15 list of %lld MB: peak %lld MB\n", QFileInfo(path).size() / kMB,
                r.peakBytes / kMB);
}

struct FloodCase {
    const char* name;
    QByteArray script;
    QString message; // how it starts, %1 the file's name
    qint64 peakBound;
};

// A reader that writes without end costs the program that runs it no more
// than its bound: of its error output only the end, where its reason
// stands; of its answer no more than a table could hold.
TEST_F(SheetBounds, AnXlsReaderThatWritesWithoutEndIsHeldToTheBound) {
    if (!kMemoryMeasurable)
        GTEST_SKIP() << kMemoryNotMeasurableReason;
    const FloodCase cases[] = {
        {"error output",
         "head -c 134217728 /dev/zero | tr '\\000' x >&2\n"
         "printf '\\n손상된 통합 문서입니다 (오류 -20)\\n' >&2\n"
         "exit 1\n",
         "Incorrect XLS file: %1 (손상된 통합 문서입니다 (오류 -20))", kAllowance},
        {"answer", "head -c 134217728 /dev/zero\n", "시트가 너무 커서 불러올 수 없습니다: %1 (셀 내용 16",
         PeakBound(16 * kMB)},
    };
    const QString workbook = WriteFile("list.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    for (const FloodCase& c : cases) {
        const QString reader = Path("flood.sh");
        QFile script(reader);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n" + c.script);
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        const ProbeResult r = Probe(workbook, "workbook", 16 * kMB, reader);
        EXPECT_EQ(r.verdict, "refused") << c.name;
        EXPECT_TRUE(r.message.startsWith(c.message.arg(workbook)))
            << c.name << ": " << r.message.toStdString();
        // Against 128 MB written.
        EXPECT_LE(r.peakBytes, c.peakBound) << c.name << ": peak " << r.peakBytes / kMB << " MB";
    }
}

} // namespace
