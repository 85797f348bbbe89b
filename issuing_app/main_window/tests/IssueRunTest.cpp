// The issuing runs end to end: the main window against a real PostgreSQL
// database and the simulated printer over TCP, a pseudo-terminal and a
// device node. Message boxes are answered at once and recorded.
#include "CodePage.h"
#include "MainWindowHarness.h"
#include "ModalWindow.h"
#include "PrinterSimProcess.h"
#include "PrinterTestSupport.h"
#include "ProgressBar.h"
#include "QStringPrinter.h"
#include "RadioGroup.h"
#include "RunCounters.h"
#include "SerialPort.h"
#include "Uusbdriver.h"
#include "WorkGrid.h"
#include "WorkGridLayout.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>

using namespace WorkGridCol;
using rfid::testing::PrinterSimOptions;
using rfid::testing::PrinterSimProcess;

namespace {

const QString kLocalIp = QStringLiteral("10.1.2.3");

// The register rows the default search finds (not tagged, not disposed), in
// the order of their purchase serials.
const QStringList kUntagged = {"201503120001", "201503120002", "201604050001",
                               "201808200001", "201808200002", "202001100001"};

// EPCs of organisation GJA10450 with LOCK, computed by hand from the 6-bit
// codes of G, J, A, 1, 0, 4, 5, 0 and the 4-bit digits of serial and "01".
const QString kEpc1000 = QStringLiteral("05410D1CA071C34D7000000000100001");
const QString kEpc1001 = QStringLiteral("05410D1CA071C34D7000000000100101");

// The printer's script: the first print job's reply has letters for status digits.
const QString kUnreadablePrintReply = QStringLiteral("print text:\\x01\\x02XX00000000\\x03\n");

// A whole timing line: the prefix, the elapsed time, "]".
bool isTimingLine(const QString& line, const QString& prefix) {
    static const QRegularExpression elapsed(QRegularExpression::anchoredPattern(R"(\d\d:\d\d:\d\d:\d\d\d\])"));
    return line.startsWith(prefix) && elapsed.match(line.mid(prefix.size())).hasMatch();
}

// A run's message with the line that counts its printed tags the register
// did not take (the recorded box shows a line break as "\\n").
QString withUnregistered(const QString& message, int count) {
    return message + "\\n출력되었으나 서버에 등록되지 않은 태그 " + QString::number(count) +
           "장 (태그 ID는 로그 파일에 있습니다)";
}

// The log line that names a printed tag the register did not take.
QString unregisteredLine(const QString& purcSno, const QString& tagId) {
    return "미등록 태그 - [" + purcSno + "] TAGID:05410D" + tagId + " : 출력되었으나 서버에 등록되지 않았습니다.";
}

} // namespace

class IssueRunTest : public ::testing::Test {
protected:
    void SetUp() override { openWindow(); }
    // Makes the main window on a fresh database, set up for the runs.
    void openWindow(const MainWindowHarness::BeforeWindow& beforeWindow = {}) {
        harness = std::make_unique<MainWindowHarness>(beforeWindow);
        window = &harness->window();
        gLocalIP = kLocalIp;
        RConfigInfo& cfg = harness->settings().FConfigInfo;
        cfg.Print_Kind = 0;
        cfg.Tag_Form = 0;
        cfg.Sensor_Type = 0;
        cfg.Print_Speed = "5";
        cfg.Label_TotalHeight = 510;
        cfg.Label_Width = 940;
        cfg.Label_Height = 320;
        cfg.Feeding = 200;
        harness->settings().FConnectInfo.User_ID = "kimrfid";
        window->procShow_Config();
    }
    void TearDown() override {
        harness.reset();
        usbDir.reset();
        serialPattern.reset();
    }

    // Starts the printer and points the settings at the channel asked for
    // (0 TCP/IP, 1 serial, 2 USB).
    void startPrinter(const QString& script = {}, int printOut = 0) {
        PrinterSimOptions options;
        options.script = script;
        options.serial = printOut == 1;
        options.usb = printOut == 2;
        ASSERT_TRUE(printer.start(options)) << printer.errorText().toStdString();
        RConfigInfo& cfg = harness->settings().FConfigInfo;
        cfg.Print_Out = printOut;
        cfg.Print_IP = printer.tcpHost();
        cfg.Print_Port = QString::number(printer.tcpPort());
        cfg.Print_Cport = 1;
        if (printOut == 1)
            serialPattern = std::make_unique<ScopedEnv>(kComDevicePatternVariable, printer.serialPath());
        if (printOut == 2)
            usbDir = std::make_unique<ScopedEnv>(kUsbDeviceDirVariable, printer.usbDir());
        window->procShow_Config();
    }

    // Searches with the target item (0 to tag, 1 tagged) and ticks the first n rows.
    void searchAndTick(int n, int target = 0) {
        window->RG_Target->SetItemIndex(target);
        QTest::mouseClick(window->Btn_Sreach, Qt::LeftButton);
        for (int row = 1; row <= n; ++row)
            grid().SetChecked(row, true);
    }
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    TStringGrid& grid() { return *window->SG_List; }
    QStringList boxes() const { return harness->boxes(); }
    QString lastBox() const {
        const QStringList all = boxes();
        return all.isEmpty() ? QString() : all.last().section('\t', 2);
    }
    QList<rfid::testdb::ProcedureCall> calls() { return harness->database().ProcedureCalls(); }
    // The print jobs the printer received, as text.
    QStringList printJobs(const QString& channel = {}) const {
        QStringList jobs;
        const QStringList kinds = printer.requests(channel);
        const QList<QByteArray> bytes = printer.requestBytes(channel);
        for (qsizetype i = 0; i < kinds.size(); ++i)
            if (kinds[i] == "print")
                jobs << cp949::decode(bytes[i]);
        return jobs;
    }

    // The prefixes of the timing lines logged so far, in order; a line that
    // is not a prefix followed by exactly the elapsed time and "]" shows whole.
    QStringList timingLines() const {
        QStringList prefixes;
        for (const QString& line : harness->logLines()) {
            const qsizetype end = line.indexOf("소요 시간_시분초.밀리초:[");
            if (end < 0)
                continue;
            const QString prefix = line.left(end + QStringLiteral("소요 시간_시분초.밀리초:[").size());
            prefixes << (isTimingLine(line, prefix) ? prefix : line);
        }
        return prefixes;
    }

    // The first tagged row (200912150001, GJA1045000000000010001) was re-issued
    // with the first serial of the sequence: its old tag withdrawn, the new
    // one reported and shown.
    void expectReissuedWithNewTag() {
        EXPECT_EQ(lastBox(), "전체 1장 재발행요청에 1장 성공");
        const auto reported = calls();
        ASSERT_EQ(reported.size(), 2);
        EXPECT_EQ(reported[0].procName, "SP_SLARFIDB_TAG_REMOVE");
        EXPECT_EQ(reported[0].tagid, "05410DGJA1045000000000010001");
        EXPECT_EQ(reported[0].twhy, "REPRINT");
        EXPECT_EQ(reported[1].procName, "SP_SLARFIDB_TAG_PRINT");
        EXPECT_EQ(reported[1].tagid, "05410DGJA1045000000000100001");
        EXPECT_EQ(grid().Cells(TagId, 1), "GJA1045000000000100001");
        EXPECT_EQ(grid().Cells(Issued, 1), "O");
    }

    // Issues the first untagged row with a printer whose answer to the job
    // cannot be read: the whole job was written, so the row keeps the printed
    // TAG ID, which the register never took.
    void issueLeavingTheTagUnregistered() {
        startPrinter(kUnreadablePrintReply);
        searchAndTick(1);
        click(window->Btn_Print);
        ASSERT_EQ(grid().Cells(TagId, 1), "GJA1045000000000100001");
        ASSERT_TRUE(calls().isEmpty());
    }

    // Adds items to tag after the six of the sample register and searches
    // them: a list of rows rows, row r > 6 holding item "2021" + r - 6 in 8 digits.
    void searchListOf(int rows) {
        harness->database().Exec(
            "insert into slfanrfidmaster (purc_sno, atcl_cat_no, atcl_siz_no, dept_code, purc_ymd, chg_amt, "
            "depo_plc, chg_ymd, update_date, chg_code) "
            "select '2021' || lpad(g::text, 8, '0'), '4321150101', '0001', 'D001', '20210105', 1000, '창고', "
            "'20210110', '20210110090000', '01' from generate_series(1, " +
            QString::number(rows - kUntagged.size()) + ") g");
        searchAndTick(0);
        ASSERT_EQ(grid().RowCount(), rows + 1);
    }
    void runOn(int row, QPushButton* button) { runOn(QList<int>{row}, button); }
    void runOn(const QList<int>& rows, QPushButton* button) {
        for (int row : rows)
            grid().SetChecked(row, true);
        click(button);
    }
    QString sequenceValue() {
        return harness->database().Scalar("select last_value || ' ' || is_called from seq_slfrfid_serialno");
    }

    std::unique_ptr<MainWindowHarness> harness;
    TFMain* window = nullptr;
    PrinterSimProcess printer;
    std::unique_ptr<ScopedEnv> serialPattern;
    std::unique_ptr<ScopedEnv> usbDir;
};

TEST_F(IssueRunTest, IssueOfThreeRowsPrintsReportsAndMarksEach) {
    startPrinter();
    searchAndTick(3);
    click(window->Btn_Print);

    EXPECT_EQ(lastBox(), "전체 3장 발행요청에 3장 성공");
    const auto reported = calls();
    ASSERT_EQ(reported.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto& c = reported[i];
        EXPECT_EQ(c.procName, "SP_SLARFIDB_TAG_PRINT");
        EXPECT_EQ(c.owner, "VOVIV");
        EXPECT_EQ(c.tagid, "05410DGJA10450" + QString("00000000100%1").arg(i) + "01");
        EXPECT_EQ(c.pdaid, "SN-0042");
        EXPECT_EQ(c.ipaddr, kLocalIp);
        EXPECT_EQ(c.psno, kUntagged[i]);
        EXPECT_EQ(c.tform, "01");
        EXPECT_EQ(c.tuser, "kimrfid");
        const int row = i + 1;
        EXPECT_FALSE(grid().IsChecked(row));
        EXPECT_EQ(grid().Cells(Issued, row), "O");
        EXPECT_EQ(grid().Cells(Processed, row), "O");
        EXPECT_EQ(grid().Cells(TagId, row), "GJA10450" + QString("00000000100%1").arg(i) + "01");
        EXPECT_EQ(SG_ListRowColor(grid().Cells(Processed, row)), QColor(255, 255, 0));
    }
    EXPECT_FALSE(grid().IsChecked(4));
    EXPECT_EQ(window->Progress_List->value(), 3);

    // The register took the tag IDs without their header.
    EXPECT_EQ(harness->database().Scalar("select tag_id from slfanrfidmaster where purc_sno = '201503120001'"),
              "GJA1045000000000100001");

    const QStringList jobs = printJobs();
    ASSERT_EQ(jobs.size(), 3);
    EXPECT_TRUE(jobs[0].startsWith("{AX;+000,+000,+00|}{AY;+00,0|}{C|}{@003;+0200,0|}{D0510,0940,0320|}"));
    EXPECT_TRUE(jobs[0].contains("{XB01;0000,0000,r,T24,G2,L36,B01|}{RB01;" + kEpc1000 + "|}"));
    EXPECT_TRUE(jobs[0].endsWith("{XS;I,0001,0002C5101|}"));
    EXPECT_FALSE(jobs[1].contains("{AX;"));
    EXPECT_TRUE(jobs[1].contains("{RB01;" + kEpc1001 + "|}"));
    EXPECT_TRUE(jobs[1].contains("GJA-104-50-000000001001-01 : 201503120002"));
    // A status check before and after every tag.
    EXPECT_EQ(printer.requests().count("status"), 6);
}

TEST_F(IssueRunTest, RfidErrorsOfOneTagShowInTheLongMessage) {
    startPrinter("print 00\nprint 60 ; 60 ; 00\n");
    searchAndTick(3);
    click(window->Btn_Print);
    EXPECT_EQ(lastBox(), "전체 3장 발행요청에 3장 성공,2장 에러");
    EXPECT_EQ(gRfidErrCnt, 2);
}

TEST_F(IssueRunTest, PrinterErrorOnTheThirdTagStopsWithTheShortMessage) {
    startPrinter("print 00\nprint 60 ; 00\nstatus repeat=4 00\nstatus repeat=* 13\n");
    searchAndTick(5);
    click(window->Btn_Print);

    const QStringList shown = boxes();
    ASSERT_GE(shown.size(), 2);
    EXPECT_TRUE(shown[shown.size() - 2].contains("[용지 없음]"));
    EXPECT_EQ(lastBox(), "전체 5장 발행요청에 2장 성공");
    EXPECT_EQ(calls().size(), 2);
    EXPECT_EQ(window->Progress_List->value(), 2);
    EXPECT_TRUE(grid().IsChecked(3));
    EXPECT_TRUE(grid().Cells(TagId, 3).isEmpty());
}

TEST_F(IssueRunTest, DatabaseFailureOnTheSecondRowStopsTheRun) {
    startPrinter();
    harness->database().FailProcedure("SP_SLARFIDB_TAG_PRINT", "tag register is locked", 1);
    searchAndTick(4);
    click(window->Btn_Print);

    const QStringList shown = boxes();
    ASSERT_GE(shown.size(), 2);
    EXPECT_TRUE(shown[shown.size() - 2].endsWith("서버에 발행 완료 등록에 실패했습니다."));
    EXPECT_EQ(lastBox(), withUnregistered("전체 4장 발행요청에 1장 성공", 1));
    EXPECT_EQ(harness->lastLogged("미등록 태그 - ["), unregisteredLine("201503120002", "GJA1045000000000100101"));
    EXPECT_EQ(grid().Cells(Issued, 1), "O");
    for (int row = 2; row <= 4; ++row)
        EXPECT_TRUE(grid().IsChecked(row)) << row;
    EXPECT_TRUE(grid().Cells(TagId, 2).isEmpty());
    EXPECT_TRUE(grid().Cells(Issued, 2).isEmpty());
    // The operator's line as always, then the database's reason.
    EXPECT_EQ(harness->lastLogged("AFTER - [201503120002]"),
              "AFTER - [201503120002] PDAID:SN-0042 TAGID:05410DGJA1045000000000100101 IPADDR:10.1.2.3"
              " PSNO:201503120002 TFORM:01 TUSER:kimrfid");
    EXPECT_TRUE(harness->lastLogged("저장 프로시저 오류 - VOVIV.SP_SLARFIDB_TAG_PRINT").contains("tag register is locked"));
}

TEST_F(IssueRunTest, TheDatabasesReasonTakesOneLineOfTheLog) {
    startPrinter();
    // PostgreSQL adds the context on lines of its own; Oracle's stacks span lines too.
    harness->database().FailProcedure("SP_SLARFIDB_TAG_PRINT", "tag register is locked\r\nby the nightly job\n");
    // A tagged row: its TAG ID is printed again, without the serial query,
    // whose log line carries the statement's own line break.
    searchAndTick(1, 1);
    const qsizetype before = harness->rawLog().size();
    click(window->Btn_Print);
    ASSERT_TRUE(lastBox().startsWith("전체 1장 발행요청에 0장 성공"));

    // Every line of the run is one line of the writer: a time stamp, then CR LF at its end only.
    QList<QByteArray> written = harness->rawLog().mid(before).split('\n');
    ASSERT_TRUE(written.takeLast().isEmpty());
    static const QRegularExpression line(
        QRegularExpression::anchoredPattern(R"(\d{4}\.\d\d\.\d\d \d\d:\d\d:\d\d [^\r\n]*)"));
    for (const QByteArray& bytes : written) {
        ASSERT_TRUE(bytes.endsWith('\r')) << bytes.toStdString();
        EXPECT_TRUE(line.match(cp949::decode(bytes.chopped(1))).hasMatch()) << bytes.toStdString();
    }
    const QString reason = harness->lastLogged("저장 프로시저 오류 - VOVIV.SP_SLARFIDB_TAG_PRINT : ");
    EXPECT_TRUE(reason.contains("tag register is locked by the nightly job")) << reason.toStdString();
}

TEST_F(IssueRunTest, WithTheLogUnwritableARunNamesItsUnregisteredTagAndTellsTheLostLinesOnce) {
    startPrinter();
    harness->database().FailProcedure("SP_SLARFIDB_TAG_PRINT", "tag register is locked", 1);
    searchAndTick(3);
    // A folder takes the log's name, today's and (should the run pass midnight) tomorrow's.
    for (const QDate& day : {QDate::currentDate(), QDate::currentDate().addDays(1)}) {
        QFile::remove(harness->logPath(day));
        ASSERT_TRUE(QDir().mkpath(harness->logPath(day)));
    }
    const qsizetype before = boxes().size();
    click(window->Btn_Print);

    // The refusal, the lines the log lost, the run's message naming the tag.
    const QStringList shown = boxes().mid(before);
    ASSERT_EQ(shown.size(), 3) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown[0].endsWith("서버에 발행 완료 등록에 실패했습니다.")) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].contains("같은 이름의 폴더가 있습니다.\\n다음 ")) << shown[1].toStdString();
    EXPECT_TRUE(shown[1].contains("줄은 로그에 기록되지 않았습니다:")) << shown[1].toStdString();
    EXPECT_EQ(lastBox(), "전체 3장 발행요청에 1장 성공\\n출력되었으나 서버에 등록되지 않은 태그 1장 "
                         "(로그 파일에 기록하지 못한 태그 ID: 05410DGJA1045000000000100101)");

    // The deletion of the registered tag, too, tells its lost lines once.
    grid().SetChecked(1, true);
    click(window->Btn_Delete);
    const QStringList afterDelete = boxes().mid(before + shown.size());
    ASSERT_EQ(afterDelete.size(), 1) << afterDelete.join('\n').toStdString();
    EXPECT_TRUE(afterDelete[0].contains("DELETE - [201503120001]")) << afterDelete[0].toStdString();
    EXPECT_TRUE(grid().Cells(TagId, 1).isEmpty());
}

TEST_F(IssueRunTest, ReissueWithdrawsTheOldTagBeforeReportingTheNewOne) {
    startPrinter();
    searchAndTick(1, 1); // tagged items: 200912150001 carries GJA1045000000000010001
    ASSERT_EQ(grid().Cells(PurcSno, 1), "200912150001");
    gDetailLog = true;
    click(window->Btn_Reprint);

    expectReissuedWithNewTag();
    EXPECT_EQ(harness->lastLogged("StoredProcName : "), "StoredProcName : VOVIV.SP_SLARFIDB_TAG_REMOVE");
    EXPECT_EQ(harness->lastLogged("DELETE - [200912150001]"),
              "DELETE - [200912150001] PDAID:SN-0042 TAGID:05410DGJA1045000000000010001 IPADDR:10.1.2.3"
              " TWHY:REPRINT TUSER:kimrfid");
    gDetailLog = false;
}

TEST_F(IssueRunTest, IssueOfATaggedRowWhoseReportFailsStillShowsItsTag) {
    // The issue prints the row's registered TAG ID again; the register keeps it.
    startPrinter();
    harness->database().FailProcedure("SP_SLARFIDB_TAG_PRINT", "tag register is locked");
    searchAndTick(1, 1);
    click(window->Btn_Print);
    const QStringList shown = boxes();
    ASSERT_GE(shown.size(), 2);
    EXPECT_TRUE(shown[shown.size() - 2].endsWith("서버에 발행 완료 등록에 실패했습니다."));
    EXPECT_EQ(lastBox(), "전체 1장 발행요청에 0장 성공");
    EXPECT_EQ(grid().Cells(TagId, 1), "GJA1045000000000010001");
    EXPECT_EQ(grid().Cells(Issued, 1), "O");
    EXPECT_TRUE(grid().IsChecked(1));
    EXPECT_TRUE(harness->lastLogged("미등록 태그 - [").isEmpty());
}

TEST_F(IssueRunTest, ReissueWhoseOldTagCannotBeWithdrawnKeepsIt) {
    startPrinter();
    harness->database().FailProcedure("SP_SLARFIDB_TAG_REMOVE", "no such tag");
    searchAndTick(1, 1);
    click(window->Btn_Reprint);

    const QStringList shown = boxes();
    ASSERT_GE(shown.size(), 2);
    EXPECT_TRUE(shown[shown.size() - 2].endsWith("서버에 기존 태그 삭제 등록에 실패했습니다."));
    EXPECT_EQ(lastBox(), withUnregistered("전체 1장 재발행요청에 0장 성공", 1));
    EXPECT_EQ(harness->lastLogged("미등록 태그 - ["), unregisteredLine("200912150001", "GJA1045000000000100001"));
    EXPECT_EQ(grid().Cells(TagId, 1), "GJA1045000000000010001");
    EXPECT_EQ(grid().Cells(Issued, 1), "O");
    EXPECT_TRUE(grid().IsChecked(1));
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(IssueRunTest, TestIssueUsesTheRowNumberAndReportsNothing) {
    startPrinter();
    searchAndTick(2);
    click(window->Btn_Test);

    EXPECT_EQ(lastBox(), "전체 2장 발행요청에 2장 성공");
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(grid().Cells(TagId, 2), "GJA1045000000000000201");
    EXPECT_EQ(grid().Cells(Issued, 2), "O");
    const QStringList jobs = printJobs();
    ASSERT_EQ(jobs.size(), 2);
    // Written unlocked, whatever LOCK says.
    EXPECT_TRUE(jobs[1].contains("{XB01;0000,0000,r,T24,G2,L00,B01|}{RB01;05410D1CA071C34D7000000000000201|}"));
    // The timing line is written even with detail logging off.
    EXPECT_TRUE(isTimingLine(harness->lastLogged("테스트발행 소요 시간_시분초.밀리초:["),
                             "테스트발행 소요 시간_시분초.밀리초:["));
    EXPECT_EQ(harness->database().Scalar("select last_value from seq_slfrfid_serialno"), "1000");
}

TEST_F(IssueRunTest, TestIssueRefusesElevenRows) {
    startPrinter();
    while (grid().RowCount() < 12)
        grid().AddRow();
    for (int row = 1; row <= 11; ++row)
        grid().AddCheckBox(row, true);
    click(window->Btn_Test);
    EXPECT_EQ(lastBox(), "테스트 발행은 10건 이하만 가능합니다.");
    EXPECT_TRUE(printer.requests().isEmpty());

    // Ten rows are allowed: the run starts (and stops at the first empty row's amount).
    grid().SetChecked(11, false);
    click(window->Btn_Test);
    EXPECT_FALSE(printer.requests().isEmpty());
}

TEST_F(IssueRunTest, NothingTickedPrintsNothing) {
    startPrinter();
    click(window->Btn_Print);
    EXPECT_EQ(lastBox(), "출력 할 대상이 없습니다.");
    click(window->Btn_Delete);
    EXPECT_EQ(lastBox(), "삭제 할 대상이 없습니다.");
    EXPECT_TRUE(printer.requests().isEmpty());
}

TEST_F(IssueRunTest, DeleteSkipsRowsWithoutTagIdAndResetsTheCounters) {
    window->RG_Target->SetItemIndex(2); // everything: tagged and untagged
    QTest::mouseClick(window->Btn_Sreach, Qt::LeftButton);
    int tagged = 0;
    int untagged = 0;
    for (int row = 1; row < grid().RowCount() && (tagged < 2 || untagged < 1); ++row) {
        const bool hasTag = !grid().Cells(TagId, row).isEmpty();
        if ((hasTag && tagged < 2) || (!hasTag && untagged < 1)) {
            grid().SetChecked(row, true);
            (hasTag ? tagged : untagged)++;
        }
    }
    ASSERT_EQ(tagged, 2);
    // Left over from an earlier run: the deletion starts both afresh.
    gRfidErrCnt = 4;
    gIssueOkCnt = 9;
    click(window->Btn_Delete);
    EXPECT_EQ(gRfidErrCnt, 0);
    EXPECT_EQ(gIssueOkCnt, 0);

    const auto reported = calls();
    ASSERT_EQ(reported.size(), 2);
    for (const auto& c : reported)
        EXPECT_EQ(c.twhy, "DELETE");
    EXPECT_EQ(window->Progress_List->value(), 3);
    EXPECT_EQ(grid().CheckedCount(), 1); // the row without a tag stays ticked
}

TEST_F(IssueRunTest, UnknownTagFormStopsBeforeAnythingIsSent) {
    startPrinter();
    searchAndTick(1);
    harness->settings().FConfigInfo.Tag_Form = 5;
    window->procShow_Config();
    click(window->Btn_Print);
    EXPECT_TRUE(boxes().last().startsWith("error"));
    EXPECT_TRUE(printer.requests().isEmpty());
    EXPECT_EQ(harness->database().Scalar("select last_value from seq_slfrfid_serialno"), "1000");
    EXPECT_FALSE(window->RunInProgress());
}

TEST_F(IssueRunTest, IssueOverTheSerialPort) {
    startPrinter({}, 1);
    searchAndTick(1);
    click(window->Btn_Print);
    EXPECT_EQ(lastBox(), "전체 1장 발행요청에 1장 성공");
    EXPECT_EQ(printJobs("serial").size(), 1);
    EXPECT_EQ(calls().size(), 1);
}

TEST_F(IssueRunTest, IssueOverUsb) {
    startPrinter({}, 2);
    searchAndTick(1);
    click(window->Btn_Print);
    EXPECT_EQ(lastBox(), "전체 1장 발행요청에 1장 성공");
    EXPECT_EQ(printJobs("usb").size(), 1);
    EXPECT_EQ(calls().size(), 1);
}

TEST_F(IssueRunTest, ExPrinterRunsTheMultiRecordOperations) {
    // One reply of three records: a retry (60), a write error (61), ready.
    startPrinter("print 60 61 00\n");
    harness->settings().FConfigInfo.Print_Kind = 2;
    searchAndTick(1);
    const int retriesBefore = gRfidRetryCnt;
    click(window->Btn_Print);
    EXPECT_EQ(lastBox(), "전체 1장 발행요청에 1장 성공,2장 에러");
    EXPECT_EQ(calls().size(), 1);
    EXPECT_EQ(gRfidErrCnt, 2);
    EXPECT_EQ(gRfidRetryCnt, retriesBefore + 1);
    EXPECT_EQ(harness->lastLogged("1번째 데이타 RFID 쓰기 에러 : "),
              "1번째 데이타 RFID 쓰기 에러 : " + QString::number(gRfidRetryCnt) + "회");
}

TEST_F(IssueRunTest, ExPrinterOverUsbIssuesEveryRow) {
    // The multi-record print over USB answers 0 when done: the job went out.
    startPrinter({}, 2);
    harness->settings().FConfigInfo.Print_Kind = 2;
    searchAndTick(2);
    click(window->Btn_Print);
    EXPECT_EQ(lastBox(), "전체 2장 발행요청에 2장 성공");
    EXPECT_EQ(calls().size(), 2);

    grid().SetChecked(3, true);
    click(window->Btn_Test);
    EXPECT_EQ(lastBox(), "전체 1장 발행요청에 1장 성공");
}

TEST_F(IssueRunTest, ReissueWhoseSecondCheckFailsWithdrewTheOldTagAndClearsTheRow) {
    startPrinter("status 00\nstatus repeat=* 13\n");
    searchAndTick(1, 1);
    click(window->Btn_Reprint);
    const auto reported = calls();
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0].procName, "SP_SLARFIDB_TAG_REMOVE");
    EXPECT_TRUE(grid().Cells(TagId, 1).isEmpty());
    EXPECT_TRUE(grid().Cells(Issued, 1).isEmpty());
    EXPECT_TRUE(grid().IsChecked(1));
    EXPECT_EQ(lastBox(), withUnregistered("전체 1장 재발행요청에 0장 성공", 1));
}

TEST_F(IssueRunTest, ReissueOfARowWithoutTagIdMakesNoRemoval) {
    startPrinter();
    searchAndTick(1);
    click(window->Btn_Reprint);
    const auto reported = calls();
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0].procName, "SP_SLARFIDB_TAG_PRINT");
    EXPECT_EQ(lastBox(), "전체 1장 재발행요청에 1장 성공");
}

TEST_F(IssueRunTest, SecondCheckFailureClearsOnlyRowsNotIssuedBefore) {
    // An issued row (column 9 "O") keeps the TAG ID the record builder left.
    startPrinter("status 00\nstatus repeat=* 13\n");
    searchAndTick(1, 1);
    click(window->Btn_Print);
    EXPECT_EQ(grid().Cells(TagId, 1), "GJA1045000000000010001");
    EXPECT_EQ(grid().Cells(Issued, 1), "O");
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(IssueRunTest, TestIssueSecondCheckFailureClearsTheNewTagIdOnly) {
    startPrinter("status 00\nstatus repeat=* 13\n");
    searchAndTick(1);
    click(window->Btn_Test);
    EXPECT_TRUE(grid().Cells(TagId, 1).isEmpty());
    EXPECT_TRUE(grid().IsChecked(1));
    EXPECT_EQ(lastBox(), "전체 1장 발행요청에 0장 성공");
}

TEST_F(IssueRunTest, MissingProcedureEndsTheRunWithTheErrorBox) {
    // An owner without the procedures: found only once the first tag is printed.
    startPrinter();
    harness->settings().FConnectInfo.DB_OWNER = "NOSUCH";
    searchAndTick(2);
    click(window->Btn_Print);
    const QStringList shown = boxes();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.last().startsWith("error\tRFID\t"));
    EXPECT_TRUE(shown.last().contains("NOSUCH.SP_SLARFIDB_TAG_PRINT")) << shown.last().toStdString();
    EXPECT_FALSE(lastBox().startsWith("전체"));
    EXPECT_TRUE(harness->lastLogged("AFTER - [").isEmpty());
    EXPECT_TRUE(calls().isEmpty());
    // The printed tag stays in its row, and the log and the box name it.
    EXPECT_EQ(grid().Cells(TagId, 1), "GJA1045000000000100001");
    EXPECT_EQ(harness->lastLogged("미등록 태그 - ["), unregisteredLine("201503120001", "GJA1045000000000100001"));
    EXPECT_TRUE(lastBox().endsWith(withUnregistered("", 1))) << lastBox().toStdString();
    EXPECT_FALSE(window->RunInProgress());
    EXPECT_TRUE(window->Btn_Sreach->isEnabled());
}

TEST_F(IssueRunTest, DetailLogSwitchesTheTimingAndCommandLines) {
    startPrinter();
    searchAndTick(1);
    click(window->Btn_Print);
    for (const QString& line : harness->logLines()) {
        EXPECT_FALSE(line.contains("소요 시간")) << line.toStdString();
        EXPECT_FALSE(line.startsWith("Print Command[")) << line.toStdString();
    }
    // The serial's entry spans two lines whatever the switch says.
    const QStringList lines = harness->logLines();
    const qsizetype entry = lines.indexOf("TFMain.funGet_SeqNo[select SEQ_SLFRFID_SERIALNO.nextval As SeqNo from dual");
    ASSERT_GE(entry, 0);
    ASSERT_LT(entry + 1, lines.size());
    EXPECT_EQ(lines[entry + 1], "] : result = 000000001000");

    gDetailLog = true;
    grid().SetChecked(2, true);
    click(window->Btn_Print);
    gDetailLog = false;
    const QString command = harness->lastLogged("Print Command[");
    EXPECT_TRUE(command.endsWith("{RB01;05410D1CA071C34D7000000000100101|}{XS;I,0001,0002C5101|}]"))
        << command.toStdString();
    EXPECT_EQ(timingLines(), QStringList({"발행 소요 시간_시분초.밀리초:[", "디비 서버에 업데이트 소요 시간_시분초.밀리초:["}));
}

TEST_F(IssueRunTest, DeleteGoesOnPastARejectedRemoval) {
    harness->database().FailProcedure("SP_SLARFIDB_TAG_REMOVE", "locked", 1);
    searchAndTick(3, 1); // three tagged rows
    click(window->Btn_Delete);
    EXPECT_EQ(calls().size(), 1);
    EXPECT_TRUE(grid().Cells(TagId, 1).isEmpty());
    EXPECT_TRUE(grid().Cells(Issued, 1).isEmpty());
    EXPECT_EQ(grid().Cells(Processed, 1), "O");
    EXPECT_FALSE(grid().IsChecked(1));
    for (int row = 2; row <= 3; ++row) {
        EXPECT_TRUE(grid().IsChecked(row)) << row;
        EXPECT_FALSE(grid().Cells(TagId, row).isEmpty()) << row;
    }
    EXPECT_EQ(window->Progress_List->value(), 3);
    EXPECT_FALSE(harness->lastLogged("DELETE - [").isEmpty());
}

TEST_F(IssueRunTest, DeleteWithdrawsNoTagThatARunLeftUnregistered) {
    issueLeavingTheTagUnregistered();
    click(window->Btn_Delete);
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_TRUE(grid().Cells(TagId, 1).isEmpty());
    EXPECT_EQ(grid().Cells(Processed, 1), "O");
    EXPECT_FALSE(grid().IsChecked(1));
}

TEST_F(IssueRunTest, ATagLeftUnregisteredIsWithdrawnOnceAnIssueRegistersIt) {
    issueLeavingTheTagUnregistered();
    click(window->Btn_Print);
    ASSERT_EQ(lastBox(), "전체 1장 발행요청에 1장 성공");

    grid().SetChecked(1, true);
    click(window->Btn_Delete);
    const auto reported = calls();
    ASSERT_EQ(reported.size(), 2);
    EXPECT_EQ(reported[0].procName, "SP_SLARFIDB_TAG_PRINT");
    EXPECT_EQ(reported[1].procName, "SP_SLARFIDB_TAG_REMOVE");
    EXPECT_EQ(reported[1].tagid, "05410DGJA1045000000000100001");
}

TEST_F(IssueRunTest, ASearchShowsTheRegisterInsteadOfWhatARunLeftUnregistered) {
    issueLeavingTheTagUnregistered();
    // Registered afterwards from outside the run, as the log line lets an
    // administrator do; the next search shows it as the register holds it.
    harness->database().Exec("update slfanrfidmaster set tag_id = 'GJA1045000000000100001' "
                             "where purc_sno = '201503120001'");
    searchAndTick(0, 2);
    int row = 1;
    while (row < grid().RowCount() && grid().Cells(PurcSno, row) != "201503120001")
        ++row;
    ASSERT_EQ(grid().Cells(TagId, row), "GJA1045000000000100001");
    grid().SetChecked(row, true);

    click(window->Btn_Reprint);
    const auto reported = calls();
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_EQ(reported[0].procName, "SP_SLARFIDB_TAG_REMOVE");
    EXPECT_EQ(reported[0].tagid, "05410DGJA1045000000000100001");
}

TEST_F(IssueRunTest, HangTagIsReportedWithItsForm) {
    startPrinter();
    harness->settings().FConfigInfo.Tag_Form = 1;
    window->procShow_Config();
    searchAndTick(1);
    click(window->Btn_Print);
    const auto reported = calls();
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0].tform, "02");
    ASSERT_EQ(printJobs().size(), 1);
    EXPECT_TRUE(printJobs()[0].contains("GJA-104-50-000000001000"));
    EXPECT_FALSE(printJobs()[0].contains("GJA-104-50-000000001000-01 : "));
}

TEST_F(IssueRunTest, ReissueWhosePrintJobNeverLeftKeepsTheOldTag) {
    // The printer goes away once it has answered the first status check:
    // the print job finds no printer to connect to.
    startPrinter();
    harness->settings().FConfigInfo.Print_Kind = 2;
    searchAndTick(1, 1);
    QTimer::singleShot(0, window, [this] { printer.stop(); });
    click(window->Btn_Reprint);
    EXPECT_EQ(printer.requests(), QStringList({"status"}));
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(grid().Cells(TagId, 1), "GJA1045000000000010001");
    EXPECT_EQ(grid().Cells(Issued, 1), "O");
    EXPECT_TRUE(grid().IsChecked(1));
    const QStringList shown = boxes();
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown[shown.size() - 2], "notice\tRFID\t프린터가 OFF 상태이거나 프린터에 연결되어 있지 않습니다.");
    EXPECT_EQ(lastBox(), "전체 1장 재발행요청에 0장 성공");
}

// A reply to a print job that is too short to read says nothing about the
// job, which had reached the printer: the second status check judges it.
class ShortPrintReplyTest : public IssueRunTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShortPrintReplyTest, ExPrintJobStillRegistersTheTag) {
    const int printOut = GetParam();
    startPrinter(printOut == 2 ? "usb print text:\\x01abc\n" : "tcp print text:abc\n", printOut);
    harness->settings().FConfigInfo.Print_Kind = 2;
    searchAndTick(1);
    click(window->Btn_Print);
    EXPECT_EQ(lastBox(), "전체 1장 발행요청에 1장 성공");
    const auto reported = calls();
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0].tagid, "05410DGJA1045000000000100001");
    EXPECT_EQ(grid().Cells(TagId, 1), "GJA1045000000000100001");
    EXPECT_EQ(grid().Cells(Issued, 1), "O");
    EXPECT_FALSE(grid().IsChecked(1));
}

INSTANTIATE_TEST_SUITE_P(Channels, ShortPrintReplyTest, ::testing::Values(0, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 2 ? "Usb" : "Tcp");
                         });

TEST_F(IssueRunTest, ReissueWithAShortPrintReplyWithdrawsTheOldTag) {
    startPrinter("print text:abc\n");
    harness->settings().FConfigInfo.Print_Kind = 2;
    searchAndTick(1, 1);
    click(window->Btn_Reprint);
    expectReissuedWithNewTag();
}

// A status reply far longer than any real one would read as ready; it is
// refused as an invalid reply and nothing is printed.
class OverlongReplyTest : public IssueRunTest, public ::testing::WithParamInterface<int> {};

TEST_P(OverlongReplyTest, StatusCheckRefusesIt) {
    startPrinter("status repeat=* text:" + QString(5000, u'0') + "\n");
    harness->settings().FConfigInfo.Print_Kind = GetParam();
    searchAndTick(1);
    click(window->Btn_Print);
    const QStringList shown = boxes();
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown[shown.size() - 2], "notice\tRFID\t잘못된 정보가 수신되었습니다. []");
    EXPECT_EQ(lastBox(), "전체 1장 발행요청에 0장 성공");
    EXPECT_TRUE(printJobs().isEmpty());
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_FALSE(harness->lastLogged("프린터 응답 거부: ").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(PrinterKinds, OverlongReplyTest, ::testing::Values(0, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 2 ? "MultiRecord" : "SingleReply");
                         });

TEST_F(IssueRunTest, RealIssueReplacesATestSerialWithANewOne) {
    // The test issue leaves row 1 with the serial of its row number.
    startPrinter();
    searchAndTick(1);
    click(window->Btn_Test);
    ASSERT_EQ(grid().Cells(TagId, 1), "GJA1045000000000000101");

    grid().SetChecked(1, true);
    click(window->Btn_Print);
    EXPECT_EQ(lastBox(), "전체 1장 발행요청에 1장 성공");
    EXPECT_EQ(grid().Cells(TagId, 1), "GJA1045000000000100001");
    EXPECT_EQ(harness->database().Scalar("select last_value from seq_slfrfid_serialno"), "1000");
    const auto reported = calls();
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0].tagid, "05410DGJA1045000000000100001");
    const QStringList jobs = printJobs();
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_TRUE(jobs[1].contains("{RB01;" + kEpc1000 + "|}"));
    EXPECT_TRUE(jobs[1].contains("GJA-104-50-000000001000-01 : 201503120001"));
}

// A list longer than 99 rows: a test issue's serial, the row number, is then
// one that the sequence gives real tags too.
class LongListTest : public IssueRunTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        IssueRunTest::SetUp();
        startPrinter();
        harness->settings().FConfigInfo.Print_Kind = GetParam();
        searchListOf(150);
    }
};

TEST_P(LongListTest, ARealIssueDrawsANewSerialForATestTagAndKeepsARegisteredOne) {
    runOn(150, window->Btn_Test);
    ASSERT_EQ(grid().Cells(TagId, 150), "GJA1045000000000015001");
    ASSERT_EQ(sequenceValue(), "1000 false");

    runOn(150, window->Btn_Print);
    EXPECT_EQ(lastBox(), "전체 1장 발행요청에 1장 성공");
    EXPECT_EQ(sequenceValue(), "1000 true");
    auto reported = calls();
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0].procName, "SP_SLARFIDB_TAG_PRINT");
    EXPECT_EQ(reported[0].tagid, "05410DGJA1045000000000100001");
    EXPECT_EQ(reported[0].psno, "202100000144");
    EXPECT_EQ(grid().Cells(TagId, 150), "GJA1045000000000100001");

    // The register holds that TAG ID now: a real issue keeps it.
    runOn(150, window->Btn_Print);
    EXPECT_EQ(lastBox(), "전체 1장 발행요청에 1장 성공");
    EXPECT_EQ(sequenceValue(), "1000 true");
    reported = calls();
    ASSERT_EQ(reported.size(), 2);
    EXPECT_EQ(reported[1].tagid, "05410DGJA1045000000000100001");

    // A re-issue and a deletion of a row showing a test TAG ID withdraw nothing.
    runOn(149, window->Btn_Test);
    runOn(149, window->Btn_Reprint);
    EXPECT_EQ(lastBox(), "전체 1장 재발행요청에 1장 성공");
    runOn(148, window->Btn_Test);
    ASSERT_EQ(grid().Cells(TagId, 148), "GJA1045000000000014801");
    runOn(148, window->Btn_Delete);
    EXPECT_TRUE(grid().Cells(TagId, 148).isEmpty());
    reported = calls();
    ASSERT_EQ(reported.size(), 3);
    EXPECT_EQ(reported[2].procName, "SP_SLARFIDB_TAG_PRINT");
    EXPECT_EQ(reported[2].tagid, "05410DGJA1045000000000100101");
}

TEST_P(LongListTest, ATestTagWhoseSerialTheSequenceGaveAnotherItemIsStillNotKept) {
    runOn(150, window->Btn_Test);
    // The sequence's next value is the test tag's serial: row 1 registers the
    // very TAG ID that row 150 shows.
    harness->database().Exec("alter sequence seq_slfrfid_serialno minvalue 1 restart with 150");
    runOn(1, window->Btn_Print);
    ASSERT_EQ(grid().Cells(TagId, 1), "GJA1045000000000015001");

    runOn(150, window->Btn_Print);
    EXPECT_EQ(lastBox(), "전체 1장 발행요청에 1장 성공");
    EXPECT_EQ(grid().Cells(TagId, 150), "GJA1045000000000015101");
    EXPECT_EQ(harness->database().Scalar("select count(*) from slfanrfidmaster where tag_id is not null "
                                         "group by tag_id order by count(*) desc limit 1"),
              "1");

    // Row 1's TAG ID is registered, so its deletion withdraws it.
    runOn(1, window->Btn_Delete);
    const auto reported = calls();
    ASSERT_EQ(reported.size(), 3);
    EXPECT_EQ(reported[2].procName, "SP_SLARFIDB_TAG_REMOVE");
    EXPECT_EQ(reported[2].tagid, "05410DGJA1045000000000015001");
    EXPECT_EQ(harness->database().Scalar("select tag_id from slfanrfidmaster where purc_sno = '202100000144'"),
              "GJA1045000000000015101");
}

INSTANTIATE_TEST_SUITE_P(PrinterKinds, LongListTest, ::testing::Values(0, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 2 ? "MultiRecord" : "SingleReply");
                         });

// A work list saved with "엑셀저장" and loaded again, in the same window or
// after a restart: the file carries no mark of a test TAG ID nor of the item
// the register gave a TAG ID, so the runs ask the register.
struct SavedListStep {
    enum Kind { Test, Issue, Reissue, Delete, Save, Restart, Load, SearchTagged, Unlock };
    Kind kind;
    QList<int> rows = {};
};

struct SavedListCase {
    const char* name;
    QList<SavedListStep> steps;
    // Purchase serial -> the TAG ID the register holds for it at the end.
    QList<std::pair<QString, QString>> registered;
    // Row -> the TAG ID it shows at the end.
    QList<std::pair<int, QString>> shown;
    QString sequence; // last value and whether it was drawn
    QString printerScript = {};
};

void PrintTo(const SavedListCase& c, std::ostream* os) {
    *os << c.name;
}

using Step = SavedListStep;
const QString kItem1003 = QStringLiteral("202100000997"); // row 1003 of the list
const QString kItem4 = kUntagged[3];

const SavedListCase kSavedListCases[] = {
    {"RealIssueOfAReloadedTestTagDrawsANewSerial",
     {{Step::Test, {1003}}, {Step::Save}, {Step::Load}, {Step::Issue, {1003}}, {Step::Issue, {1, 2, 3, 4, 5}}},
     {{kItem1003, "GJA1045000000000100001"}, {kItem4, "GJA1045000000000100401"}},
     {{1003, "GJA1045000000000100001"}},
     "1005 true"},
    {"RealIssueOfATestTagReloadedAfterARestartDrawsANewSerial",
     {{Step::Test, {1003}},
      {Step::Save},
      {Step::Restart},
      {Step::Load},
      {Step::Issue, {1003}},
      {Step::Issue, {1, 2, 3, 4, 5}}},
     {{kItem1003, "GJA1045000000000100001"}, {kItem4, "GJA1045000000000100401"}},
     {{1003, "GJA1045000000000100001"}},
     "1005 true"},
    {"ReissueOfAReloadedTestTagLeavesTheItemThatTookItsIdAlone",
     {{Step::Test, {1003}}, {Step::Issue, {1, 2, 3, 4}}, {Step::Save}, {Step::Load}, {Step::Reissue, {1003}}},
     {{kItem4, "GJA1045000000000100301"}, {kItem1003, "GJA1045000000000100401"}},
     {{4, "GJA1045000000000100301"}, {1003, "GJA1045000000000100401"}},
     "1004 true"},
    {"DeleteOfATestTagReloadedAfterARestartLeavesTheItemThatTookItsIdAlone",
     {{Step::Test, {1003}},
      {Step::Issue, {1, 2, 3, 4}},
      {Step::Save},
      {Step::Restart},
      {Step::Load},
      {Step::Delete, {1003}}},
     {{kItem4, "GJA1045000000000100301"}, {kItem1003, ""}},
     {{4, "GJA1045000000000100301"}, {1003, ""}},
     "1003 true"},
    {"DeleteOfAReloadedTestTagShowsTheTagTheRegisterHoldsInstead",
     {{Step::Test, {1003}}, {Step::Save}, {Step::Issue, {1003}}, {Step::Load}, {Step::Delete, {1003}}},
     {{kItem1003, "GJA1045000000000100001"}},
     {{1003, "GJA1045000000000100001"}},
     "1000 true"},
    {"ReloadedTestSerialsBelow100AreNeverWithdrawn",
     {{Step::Test, {3, 5}}, {Step::Save}, {Step::Load}, {Step::Reissue, {3}}, {Step::Delete, {5}}},
     {{kUntagged[2], "GJA1045000000000100001"}, {kUntagged[4], ""}},
     {{3, "GJA1045000000000100001"}, {5, ""}},
     "1000 true"},
    {"AReloadedRegisteredTagIsKept",
     {{Step::Issue, {1}}, {Step::Save}, {Step::Restart}, {Step::Load}, {Step::Issue, {1}}},
     {{kUntagged[0], "GJA1045000000000100001"}},
     {{1, "GJA1045000000000100001"}},
     "1000 true"},
    {"ASearchedRegisteredTagIsKept",
     {{Step::SearchTagged}, {Step::Issue, {1}}},
     {{"200912150001", "GJA1045000000000010001"}},
     {{1, "GJA1045000000000010001"}},
     "1000 false"},
    {"ASearchedRegisteredTagIsKeptWhenTheExpandCodeChanged",
     {{Step::SearchTagged}, {Step::Issue, {1}}, {Step::Unlock}, {Step::Issue, {1}}},
     {{"200912150001", "GJA1045000000000010001"}},
     {{1, "GJA1045000000000010001"}},
     "1000 false"},
    {"APrintedButUnregisteredTagIsPrintedAndRegisteredAsItIs",
     {{Step::Issue, {1}}, {Step::Issue, {1}}},
     {{kUntagged[0], "GJA1045000000000100001"}},
     {{1, "GJA1045000000000100001"}},
     "1000 true",
     kUnreadablePrintReply},
};

class SavedListTest : public IssueRunTest,
                      public ::testing::WithParamInterface<std::tuple<SavedListCase, int>> {
protected:
    const SavedListCase& listCase() const { return std::get<0>(GetParam()); }
    void SetUp() override {
        IssueRunTest::SetUp();
        ASSERT_TRUE(files.isValid());
        startPrinter(listCase().printerScript);
        harness->settings().FConfigInfo.Print_Kind = std::get<1>(GetParam());
        searchListOf(1010);
    }
    QString savedList() const { return files.filePath(QStringLiteral("list.xlsx")); }
    void save() {
        AnswerFileDialog([&] { window->Btn_Save->click(); }, QString(), savedList());
        ASSERT_TRUE(QFile::exists(savedList()));
    }
    void restart() {
        harness->restartWindow();
        window = &harness->window();
        window->procShow_Config();
    }
    void load() {
        AnswerFileDialog([&] { window->btn_Load->click(); }, QStringLiteral("엑셀파일(*.xlsx) (*.xlsx *.xls)"),
                         savedList());
        ASSERT_EQ(grid().RowCount(), 1011);
    }
    void take(const SavedListStep& step) {
        switch (step.kind) {
        case Step::Test: runOn(step.rows, window->Btn_Test); break;
        case Step::Issue: runOn(step.rows, window->Btn_Print); break;
        case Step::Reissue: runOn(step.rows, window->Btn_Reprint); break;
        case Step::Delete: runOn(step.rows, window->Btn_Delete); break;
        case Step::Save: save(); break;
        case Step::Restart: restart(); break;
        case Step::Load: load(); break;
        case Step::SearchTagged: searchAndTick(0, 1); break;
        case Step::Unlock: window->RG_TestPrint->SetItemIndex(1); break;
        }
    }

    QTemporaryDir files;
};

TEST_P(SavedListTest, NoTagIdIsHeldTwiceNorWithdrawnFromAnotherItem) {
    for (const SavedListStep& step : listCase().steps) {
        take(step);
        if (HasFatalFailure())
            return;
    }
    rfid::testdb::TestDatabase& db = harness->database();
    EXPECT_EQ(db.Scalar("select count(*) from (select tag_id from slfanrfidmaster where tag_id is not null "
                        "group by tag_id having count(*) > 1) twice"),
              QString("0"));
    for (const auto& [purcSno, tagId] : listCase().registered)
        EXPECT_EQ(db.Scalar("select coalesce(tag_id, '') from slfanrfidmaster where purc_sno = '" + purcSno + "'"),
                  tagId)
            << purcSno.toStdString();
    for (const auto& [row, tagId] : listCase().shown)
        EXPECT_EQ(grid().Cells(TagId, row), tagId) << "row " << row;
    // Only TAG IDs the register held for the row's item were withdrawn: none here.
    for (const auto& call : calls())
        EXPECT_NE(call.procName, "SP_SLARFIDB_TAG_REMOVE") << call.tagid.toStdString();
    EXPECT_EQ(sequenceValue(), listCase().sequence);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavedListTest, ::testing::Combine(::testing::ValuesIn(kSavedListCases), ::testing::Values(0, 2)),
    [](const ::testing::TestParamInfo<std::tuple<SavedListCase, int>>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == 2 ? "_MultiRecord" : "_SingleReply");
    });

// The detail timing lines of each run, in the order they are written.
struct TimingCase {
    const char* name;
    int printKind;
    int target; // 1: a tagged row, so that the re-issue withdraws its tag
    QPushButton* TFMain::*button;
    QStringList prefixes;
};

void PrintTo(const TimingCase& c, std::ostream* os) {
    *os << c.name;
}

class RunTimingTest : public IssueRunTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(RunTimingTest, WritesEachStepsTimingLine) {
    const TimingCase& c = GetParam();
    startPrinter();
    harness->settings().FConfigInfo.Print_Kind = c.printKind;
    searchAndTick(1, c.target);
    gDetailLog = true;
    click(window->*c.button);
    gDetailLog = false;
    EXPECT_TRUE(lastBox().contains("1장 성공")) << lastBox().toStdString();
    EXPECT_EQ(timingLines(), c.prefixes);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RunTimingTest,
    ::testing::Values(
        TimingCase{"Issue", 0, 0, &TFMain::Btn_Print,
                   {"발행 소요 시간_시분초.밀리초:[", "디비 서버에 업데이트 소요 시간_시분초.밀리초:["}},
        TimingCase{"IssueEx", 2, 0, &TFMain::Btn_Print,
                   {"EX 프린트 발행 소요 시간_시분초.밀리초:[",
                    "EX발행 디비 서버에 업데이트 소요 시간_시분초.밀리초:["}},
        TimingCase{"Reissue", 0, 1, &TFMain::Btn_Reprint,
                   {"디비 서버에 재발행 삭제 프로시저 호출 소요 시간_시분초.밀리초:[",
                    "재발행 소요 시간_시분초.밀리초:[", "디비 서버에 재발행 업데이트 소요 시간_시분초.밀리초:["}},
        TimingCase{"ReissueEx", 2, 1, &TFMain::Btn_Reprint,
                   {"EX)디비 서버에 재발행 삭제 프로시저 호출 소요 시간_시분초.밀리초:[",
                    "EX 재발행 소요 시간_시분초.밀리초:[",
                    "EX 디비 서버에 재발행 업데이트 소요 시간_시분초.밀리초:["}},
        TimingCase{"TestIssue", 0, 0, &TFMain::Btn_Test, {"테스트발행 소요 시간_시분초.밀리초:["}},
        TimingCase{"TestIssueEx", 2, 0, &TFMain::Btn_Test, {"EX)테스트발행 소요 시간_시분초.밀리초:["}}),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

// The organisation code could not be read when the window was made (the
// common-code table was out of reach).
class OrganCodeUnreadableAtStartTest : public IssueRunTest {
protected:
    void SetUp() override {
        openWindow([](rfid::testdb::TestDatabase& db) {
            db.Exec("alter table slfanrfidcommon rename to slfanrfidcommon_away");
        });
    }
};

TEST_F(OrganCodeUnreadableAtStartTest, TheRunReadsItAgain) {
    ASSERT_FALSE(boxes().isEmpty());
    EXPECT_TRUE(boxes().first().startsWith("error\tRFID\t")); // the start's own box
    startPrinter();
    searchAndTick(1);

    // Still out of reach: the run ends at the database's error, sending nothing.
    click(window->Btn_Print);
    EXPECT_TRUE(boxes().last().startsWith("error\tRFID\t"));
    EXPECT_TRUE(printer.requests().isEmpty());
    EXPECT_TRUE(grid().Cells(TagId, 1).isEmpty());

    harness->database().Exec("alter table slfanrfidcommon_away rename to slfanrfidcommon");
    click(window->Btn_Print);
    EXPECT_EQ(lastBox(), "전체 1장 발행요청에 1장 성공");
    const auto reported = calls();
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0].tagid, "05410DGJA1045000000000100001");
    EXPECT_EQ(gOrganName, "가람시청");
}

// The common-code table holds no organisation code at all.
class NoOrganCodeTest : public IssueRunTest {
protected:
    void SetUp() override {
        openWindow([](rfid::testdb::TestDatabase& db) { db.Exec("delete from slfanrfidcommon"); });
    }
};

TEST_F(NoOrganCodeTest, NoRunStartsAndEachSaysWhy) {
    startPrinter();
    searchAndTick(1, 1); // a tagged row, which a re-issue would withdraw
    for (QPushButton* button : {window->Btn_Print, window->Btn_Reprint, window->Btn_Test}) {
        click(button);
        EXPECT_EQ(lastBox(), "기관코드를 읽지 못해 태그를 발행할 수 없습니다. 공통코드(SLF001)를 확인하세요.")
            << button->text().toStdString();
    }
    EXPECT_TRUE(printer.requests().isEmpty());
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(harness->database().Scalar("select is_called from seq_slfrfid_serialno"), "false");
    EXPECT_EQ(grid().Cells(TagId, 1), "GJA1045000000000010001");
    EXPECT_TRUE(grid().IsChecked(1));
}

// A register value that the printer command cannot carry, in the second of
// three ticked rows.
struct RefusedValueCase {
    const char* name;
    QPushButton* TFMain::*button;
    int target; // 0 rows to tag, 1 tagged rows
    int column;
    const char* text;
    const char* caption;
    const char* finalMessage;
    int reports; // database calls for the first row
};

void PrintTo(const RefusedValueCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedValueTest : public IssueRunTest, public ::testing::WithParamInterface<RefusedValueCase> {};

TEST_P(RefusedValueTest, NamesColumnAndRowAndLeavesTheRowAsItWas) {
    const RefusedValueCase& c = GetParam();
    startPrinter();
    searchAndTick(3, c.target);
    grid().SetCells(c.column, 2, QString::fromUtf8(c.text));
    const QString tagIdBefore = grid().Cells(TagId, 2);
    const QString issuedBefore = grid().Cells(Issued, 2);
    click(window->*c.button);

    const QStringList shown = boxes();
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown[shown.size() - 2], "notice\tRFID\t2번째 데이타의 " + QString::fromUtf8(c.caption) +
                                           " 값에 프린터 명령에 쓸 수 없는 문자({, |, } 또는 제어 문자)가 있어 "
                                           "태그를 만들 수 없습니다.");
    EXPECT_EQ(lastBox(), QString::fromUtf8(c.finalMessage));
    EXPECT_EQ(grid().Cells(TagId, 2), tagIdBefore);
    EXPECT_EQ(grid().Cells(Issued, 2), issuedBefore);
    EXPECT_TRUE(grid().IsChecked(2));
    EXPECT_TRUE(grid().IsChecked(3));
    EXPECT_EQ(printJobs().size(), 1);
    EXPECT_EQ(calls().size(), c.reports);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RefusedValueTest,
    ::testing::Values(RefusedValueCase{"IssueClassificationNumber", &TFMain::Btn_Print, 0, CatSizNo, "12|}{WS-0001",
                                       "물품분류번호", "전체 3장 발행요청에 1장 성공", 1},
                      RefusedValueCase{"ReissuePurchaseDate", &TFMain::Btn_Reprint, 1, PurcYmd, "{0091215",
                                       "구입일자", "전체 3장 재발행요청에 1장 성공", 2},
                      RefusedValueCase{"TestIssuePurchaseSerial", &TFMain::Btn_Test, 0, PurcSno, "2015\x01" "001",
                                       "구입일련번호", "전체 3장 발행요청에 1장 성공", 0}),
    [](const ::testing::TestParamInfo<RefusedValueCase>& info) { return std::string(info.param.name); });

namespace {

// Whether bytes are whole commands only: each opens with "{" and ends at its
// first "|}", holding no other frame character, control byte or byte above
// 0x7E that is not part of a code page 949 double-byte character.
bool onlyWholeFrames(const QByteArray& bytes) {
    const auto at = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const auto isLead = [](unsigned char b) { return b >= 0x81 && b <= 0xFE; };
    const auto isTrail = [&isLead](unsigned char b) {
        return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || isLead(b);
    };
    qsizetype i = 0;
    while (i < bytes.size()) {
        if (at(i++) != '{')
            return false;
        while (true) {
            if (i + 1 >= bytes.size())
                return false;
            if (at(i) == '|' && at(i + 1) == '}') {
                i += 2;
                break;
            }
            if (isLead(at(i)) && isTrail(at(i + 1))) {
                i += 2;
                continue;
            }
            const unsigned char b = at(i++);
            if (b == '{' || b == '|' || b == '}' || b < 0x20 || b > 0x7E)
                return false;
        }
    }
    return true;
}

} // namespace

// A text that the two-byte font conversion prints, with a character before
// each frame character and a control character that code page 949 turns into
// a single byte above 0x80: U+F8F7 into 0xFF, U+0080 into 0x80.
enum class ConvertedField { ArticleName, SizeName, HangTagSizeName, OrganName, TopLine };

struct ConvertedFieldCase {
    const char* name;
    ConvertedField field;
    const char* caption; // the name a refusal gives the value
};

void PrintTo(const ConvertedFieldCase& c, std::ostream* os) {
    *os << c.name;
}

class ConvertedFieldTest : public IssueRunTest,
                           public ::testing::WithParamInterface<std::tuple<ConvertedFieldCase, char16_t>> {
protected:
    QString hostileText() const {
        const QChar single(std::get<1>(GetParam()));
        return QString(single) + "}" + single + "|" + single + "{" + single + "}" + single + "\x01" + single;
    }
    void putText(ConvertedField field, const QString& text) {
        switch (field) {
        case ConvertedField::ArticleName: grid().SetCells(CatName, 1, text); break;
        case ConvertedField::SizeName:
        case ConvertedField::HangTagSizeName: grid().SetCells(SizName, 1, text); break;
        case ConvertedField::OrganName: gOrganName = text; break;
        case ConvertedField::TopLine: harness->settings().FConfigInfo.Print_TopLine = text; break;
        }
    }
};

TEST_P(ConvertedFieldTest, EveryCommandStaysWholeOrTheRowIsRefusedBeforeASerialIsDrawn) {
    const ConvertedFieldCase& c = std::get<0>(GetParam());
    startPrinter();
    if (c.field == ConvertedField::HangTagSizeName) {
        harness->settings().FConfigInfo.Tag_Form = 1;
        window->procShow_Config();
    }
    searchAndTick(1);
    putText(c.field, hostileText());
    click(window->Btn_Print);

    const QString refusal = "notice\tRFID\t1번째 데이타의 " + QString::fromUtf8(c.caption) +
                            " 값에 프린터 명령에 쓸 수 없는 문자({, |, } 또는 제어 문자)가 있어 태그를 만들 수 "
                            "없습니다.";
    if (boxes().contains(refusal)) {
        EXPECT_TRUE(printJobs().isEmpty());
        EXPECT_EQ(harness->database().Scalar("select is_called from seq_slfrfid_serialno"), "false");
        EXPECT_EQ(lastBox(), "전체 1장 발행요청에 0장 성공");
    } else {
        EXPECT_EQ(lastBox(), "전체 1장 발행요청에 1장 성공");
        ASSERT_EQ(printJobs().size(), 1);
    }
    const QByteArray received = printer.received();
    EXPECT_TRUE(onlyWholeFrames(received)) << received.toHex(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ConvertedFieldTest,
    ::testing::Combine(::testing::Values(ConvertedFieldCase{"ArticleName", ConvertedField::ArticleName, "물품명"},
                                         ConvertedFieldCase{"SizeName", ConvertedField::SizeName, "규격명"},
                                         ConvertedFieldCase{"HangTagSizeName", ConvertedField::HangTagSizeName,
                                                            "규격명"},
                                         ConvertedFieldCase{"OrganName", ConvertedField::OrganName, "기관명"},
                                         ConvertedFieldCase{"TopLine", ConvertedField::TopLine, "라벨상단표어"}),
                       ::testing::Values(char16_t(0xF8F7), char16_t(0x0080))),
    [](const ::testing::TestParamInfo<std::tuple<ConvertedFieldCase, char16_t>>& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == 0xF8F7 ? "_F8F7" : "_0080");
    });

TEST_F(IssueRunTest, ClosingTheWindowDuringARunWaitsForItsEnd) {
    // The multi-record checks let window events run while they wait.
    startPrinter();
    harness->settings().FConfigInfo.Print_Kind = 2;
    searchAndTick(3);
    QPointer<TFMain> alive(window);
    QTimer::singleShot(0, window, [this] { window->close(); });
    click(window->Btn_Print);

    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(lastBox(), "전체 3장 발행요청에 3장 성공");
    EXPECT_EQ(printJobs().size(), 3);
    EXPECT_EQ(calls().size(), 3);
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(grid().Cells(Issued, row), "O") << row;
        EXPECT_FALSE(grid().IsChecked(row)) << row;
    }
    // The close that was asked for comes once the run is over.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(IssueRunTest, ReissueWhoseConnectionDroppedKeepsTheOldTag) {
    startPrinter();
    searchAndTick(1, 1);
    // The serial is the run's first use of the dropped connection.
    harness->dropDatabaseConnection();
    click(window->Btn_Reprint);

    ASSERT_FALSE(boxes().isEmpty());
    EXPECT_TRUE(boxes().last().startsWith("error\tRFID\t"));
    EXPECT_TRUE(printJobs().isEmpty());
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(grid().Cells(TagId, 1), "GJA1045000000000010001");
    EXPECT_EQ(grid().Cells(Issued, 1), "O");
    EXPECT_TRUE(grid().IsChecked(1));
    EXPECT_FALSE(window->RunInProgress());

    // The connection comes back at the next use, and the old tag is withdrawn.
    click(window->Btn_Reprint);
    expectReissuedWithNewTag();
}

// A fault in the middle of an issue or re-issue run of two rows. After the
// run, (a) every row whose item the register holds a TAG ID for shows it, and
// (b) every TAG ID the printer received in a whole job is registered, shown
// in its row or named in the log as not registered; the run's message counts
// the latter. With the fault cleared the same rows run again (after an
// issue, also by a re-issue, which must not withdraw a TAG ID the faulty run
// printed but did not register), and (c) the register holds one TAG ID per
// item: every replaced TAG ID was withdrawn, and no removal named a TAG ID the
// register did not hold.
enum class Fault {
    UnreadableReplyAfterWrittenJob,
    DropBeforeJob,
    DropAfterJobBeforeRemoval,     // in an issue: before the registration
    DropAfterRemovalBeforeRegistration,
    EmptyOwner,
    FrameCharInOrganCode,
};

struct FaultCase {
    const char* name;
    Fault fault;
    int unregistered; // printed tags the first run leaves unregistered
    const char* refusal; // the run refuses to start with this notice; null: it ends on the error box
};

struct RunCase {
    const char* name;
    bool reissue;
    bool ex;
    bool reissueOnRetry; // the retry re-issues the rows the faulty run left
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

class RunFaultTest : public IssueRunTest, public ::testing::WithParamInterface<std::tuple<RunCase, FaultCase>> {
protected:
    void SetUp() override {
        if (faultCase().fault != Fault::FrameCharInOrganCode)
            return openWindow();
        // The window reads the organisation code when it is made.
        openWindow([](rfid::testdb::TestDatabase& db) {
            db.Exec("update slfanrfidcommon set code = 'GJA{0450' where code_id = 'SLF001'");
        });
    }
    const RunCase& runCase() const { return std::get<0>(GetParam()); }
    const FaultCase& faultCase() const { return std::get<1>(GetParam()); }

    void clickRun() { click(runCase().reissue ? window->Btn_Reprint : window->Btn_Print); }
    bool retryReissues() const { return runCase().reissue || runCase().reissueOnRetry; }
    void clickRetry() { click(retryReissues() ? window->Btn_Reprint : window->Btn_Print); }

    // The register's TAG ID of each purchase serial that has one.
    QMap<QString, QString> registerTags() {
        QMap<QString, QString> tags;
        for (const QStringList& row :
             harness->database().Rows("select purc_sno, tag_id from slfanrfidmaster where tag_id is not null"))
            tags[row[0]] = row[1];
        return tags;
    }

    // Ends the window's database connection at the first database call that
    // begins once `due` holds; the window learns of it from that call.
    void dropConnectionWhen(std::function<bool()> due) {
        const auto show = DM->AD_Con.OnBusy;
        DM->AD_Con.OnBusy = [this, show, due, dropped = false](bool busy) mutable {
            if (busy && !dropped && due()) {
                dropped = true;
                harness->dropDatabaseConnection();
            }
            if (show)
                show(busy);
        };
    }
    // The job's last command is in; the printer records what it receives
    // before it answers, so this holds before the window reads the reply.
    bool jobReceived() const { return printer.received().contains("{XS;"); }

    void injectFault() {
        switch (faultCase().fault) {
        case Fault::UnreadableReplyAfterWrittenJob:
            break; // in the printer's script
        case Fault::DropBeforeJob:
            dropConnectionWhen([] { return true; });
            break;
        case Fault::DropAfterJobBeforeRemoval:
            dropConnectionWhen([this] { return jobReceived(); });
            break;
        case Fault::DropAfterRemovalBeforeRegistration:
            dropConnectionWhen([this] {
                return jobReceived() && calls().size() == (runCase().reissue ? 1 : 0);
            });
            break;
        case Fault::EmptyOwner:
            harness->settings().FConnectInfo.DB_OWNER = "";
            break;
        case Fault::FrameCharInOrganCode:
            break; // in the database before the window read it
        }
    }
    void clearFault() {
        DM->AD_Con.OnBusy = mShowBusy;
        harness->settings().FConnectInfo.DB_OWNER = "VOVIV";
        if (faultCase().fault == Fault::FrameCharInOrganCode) {
            harness->database().Exec("update slfanrfidcommon set code = 'GJA10450' where code_id = 'SLF001'");
            window->procGet_CommonCode();
        }
    }

    // TAG IDs of the jobs the printer received whole (a job is cut at its
    // issue command), read from the management number each label carries.
    QStringList printedTagIds() const {
        static const QRegularExpression number(R"((\w{3})-(\w{3})-(\w{2})-(\d{12})-(\d{2}) : )");
        QStringList ids;
        for (const QString& job : printJobs()) {
            const QRegularExpressionMatch m = number.match(job);
            EXPECT_TRUE(m.hasMatch()) << job.toStdString();
            ids << m.captured(1) + m.captured(2) + m.captured(3) + m.captured(4) + m.captured(5);
        }
        return ids;
    }
    QStringList unregisteredLogLines() const {
        QStringList lines;
        for (const QString& line : harness->logLines())
            if (line.startsWith("미등록 태그 - ["))
                lines << line;
        return lines;
    }

    // (a) and (b).
    void expectRegisterAndGridAgree(const char* when) {
        SCOPED_TRACE(when);
        const QMap<QString, QString> registered = registerTags();
        QStringList shown;
        for (int row = 1; row < grid().RowCount(); ++row) {
            shown << grid().Cells(TagId, row);
            const QString psno = grid().Cells(PurcSno, row);
            if (registered.contains(psno)) {
                EXPECT_EQ(grid().Cells(TagId, row), registered[psno]) << "row " << row << " " << psno.toStdString();
            }
        }
        const QStringList logged = unregisteredLogLines();
        for (const QString& id : printedTagIds()) {
            const bool named = std::any_of(logged.begin(), logged.end(), [&](const QString& line) {
                return line.contains("TAGID:05410D" + id + " : ");
            });
            EXPECT_TRUE(registered.values().contains(id) || shown.contains(id) || named)
                << id.toStdString() << " was printed and is neither registered, shown nor named";
        }
    }

    // (c), from what the register held at the start and every call since.
    void expectOneTagPerItem(const QMap<QString, QString>& atStart, const QStringList& items) {
        QMap<QString, QString> held; // TAG ID -> purchase serial
        for (auto it = atStart.begin(); it != atStart.end(); ++it)
            held[it.value()] = it.key();
        for (const auto& c : calls()) {
            const QString id = c.tagid.mid(6);
            if (c.procName == "SP_SLARFIDB_TAG_PRINT") {
                held[id] = c.psno;
            } else {
                EXPECT_TRUE(held.contains(id)) << "removal of " << id.toStdString() << ", never registered";
                held.remove(id);
            }
        }
        const QMap<QString, QString> registered = registerTags();
        for (const QString& item : items) {
            const QStringList ids = held.keys(item);
            EXPECT_EQ(ids.size(), 1) << item.toStdString() << ": " << ids.join(' ').toStdString();
            EXPECT_EQ(registered.value(item), ids.value(0)) << item.toStdString();
        }
    }

    std::function<void(bool)> mShowBusy;
};

TEST_P(RunFaultTest, RegisterAndGridAgreeAfterTheFaultAndAfterTheRetry) {
    const RunCase& run = runCase();
    const FaultCase& fault = faultCase();
    startPrinter(fault.fault == Fault::UnreadableReplyAfterWrittenJob ? kUnreadablePrintReply : QString());
    harness->settings().FConfigInfo.Print_Kind = run.ex ? 2 : 0;
    searchAndTick(2, run.reissue ? 1 : 0);
    const QStringList items = {grid().Cells(PurcSno, 1), grid().Cells(PurcSno, 2)};
    const QMap<QString, QString> atStart = registerTags();
    mShowBusy = DM->AD_Con.OnBusy;

    injectFault();
    clickRun();
    ASSERT_FALSE(window->RunInProgress());
    if (fault.refusal) {
        EXPECT_EQ(lastBox(), QString::fromUtf8(fault.refusal));
        EXPECT_TRUE(printer.requests().isEmpty());
        EXPECT_EQ(harness->database().Scalar("select is_called from seq_slfrfid_serialno"), "false");
    } else {
        EXPECT_TRUE(boxes().last().startsWith("error\tRFID\t")) << boxes().last().toStdString();
        if (fault.unregistered > 0) {
            EXPECT_TRUE(lastBox().endsWith(withUnregistered("", fault.unregistered))) << lastBox().toStdString();
        } else {
            EXPECT_FALSE(lastBox().contains("등록되지 않은")) << lastBox().toStdString();
        }
    }
    EXPECT_EQ(unregisteredLogLines().size(), fault.unregistered);
    EXPECT_TRUE(grid().IsChecked(2));
    expectRegisterAndGridAgree("after the fault");

    clearFault();
    grid().SetChecked(1, true);
    grid().SetChecked(2, true);
    clickRetry();
    EXPECT_EQ(lastBox(), retryReissues() ? "전체 2장 재발행요청에 2장 성공" : "전체 2장 발행요청에 2장 성공");
    expectRegisterAndGridAgree("after the retry");
    expectOneTagPerItem(atStart, items);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RunFaultTest,
    ::testing::Combine(
        ::testing::Values(RunCase{"Issue", false, false, false}, RunCase{"IssueEx", false, true, false},
                          RunCase{"Reissue", true, false, false}, RunCase{"ReissueEx", true, true, false},
                          RunCase{"IssueThenReissue", false, false, true}),
        ::testing::Values(
            FaultCase{"UnreadableReplyAfterWrittenJob", Fault::UnreadableReplyAfterWrittenJob, 1, nullptr},
            FaultCase{"DropBeforeJob", Fault::DropBeforeJob, 0, nullptr},
            FaultCase{"DropAfterJobBeforeRemoval", Fault::DropAfterJobBeforeRemoval, 1, nullptr},
            FaultCase{"DropAfterRemovalBeforeRegistration", Fault::DropAfterRemovalBeforeRegistration, 1, nullptr},
            FaultCase{"EmptyOwner", Fault::EmptyOwner, 0,
                      "스키마 소유자(DB_OWNER)가 비어 있어 태그를 발행할 수 없습니다. CONFIG.INI의 CONNECTINFO를 "
                      "확인하세요."},
            FaultCase{"FrameCharInOrganCode", Fault::FrameCharInOrganCode, 0,
                      "기관코드에 프린터 명령에 쓸 수 없는 문자({, |, } 또는 제어 문자)가 있어 태그를 발행할 수 "
                      "없습니다. 공통코드(SLF001)를 확인하세요."})),
    [](const ::testing::TestParamInfo<std::tuple<RunCase, FaultCase>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });
