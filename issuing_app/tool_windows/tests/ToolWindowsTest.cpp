// The query window and the stored-procedure window against the real
// PostgreSQL server, and how they look (screenshots in the build's
// screenshots folder).
#include "ProcedureExe.h"
#include "ToolWindowFixture.h"
#include "UDBQuery.h"
#include "WorkWindowLook.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Reads the memo with the window's own MemoLines, so a trailing line break from appended lines
// adds no empty entry.
QStringList MemoOf(const QPlainTextEdit* memo) {
    return MemoLines(memo->toPlainText());
}

TEST(QueryText, MemoLinesFollowTheMemo) {
    EXPECT_EQ(MemoLines(""), QStringList());
    EXPECT_EQ(MemoLines("select"), QStringList({"select"}));
    EXPECT_EQ(MemoLines("a\nb\n"), QStringList({"a", "b"}));
    EXPECT_EQ(MemoLines("\nselect"), QStringList({"", "select"}));
}

// The first failing check's message wins. "delete from x" fails on select even though it contains
// "from", and "selection" passes select but has no "from".
TEST(QueryText, ChecksInOrderIgnoringCase) {
    const std::pair<QStringList, QString> cases[] = {
        {{}, "쿼리문을 입력하세요!!!"},
        {{"SELECT * FROM SLFANRFIDDEPT"}, ""},
        {{"", "select * from slfanrfiddept"}, "쿼리문이 잘못 되었습니다.(select)"},
        {{"select *", "  , 1", "from slfanrfiddept"}, ""},
        {{"selection", "x"}, "쿼리문이 잘못 되었습니다.(from)"},
        {{"delete from x"}, "쿼리문이 잘못 되었습니다.(select)"},
        {{"xselectx fromage"}, ""}, // no word test: "select" and "from" anywhere
    };
    for (const auto& [lines, message] : cases)
        EXPECT_EQ(QueryTextProblem(lines), message) << lines.join("|").toStdString();
}

// The form is a member, so it is built before SetUp sets DM and gIni. Run goes through the
// button's click, and so through the guarded handler, as the operator would.
class QueryWindow : public ToolWindowTest {
protected:
    void Run(const QString& text) {
        form.QueryCmdMemo->setPlainText(text);
        form.QueryExecute->click();
    }
    // Reads every column of one grid row; row 0 gives the header texts.
    QStringList Row(int row) const {
        QStringList cells;
        for (int c = 0; c < form.ColCount(); ++c)
            cells << form.Cell(c, row);
        return cells;
    }
    TFDBQuery form;
};

TEST_F(QueryWindow, StartsWithTheDesignTexts) {
    EXPECT_EQ(form.windowTitle(), "DB쿼리");
    EXPECT_EQ(form.QueryExecute->text(), "쿼리실행");
    EXPECT_EQ(form.QueryDelete->text(), "쿼리클리어");
    EXPECT_EQ(form.QueryCmdMemo->toPlainText(), "select * from slfanrfiddept");
    // The grid at design: 5 columns, 10 rows with the header row.
    EXPECT_EQ(form.ColCount(), 5);
    EXPECT_EQ(form.RowCount(), 10);
    // Header and last row are empty texts, not Qt's default column numbers.
    EXPECT_EQ(Row(0), QStringList(5, ""));
    EXPECT_EQ(Row(9), QStringList(5, ""));
}

// The colours in a picture, each with its number of pixels.
QMap<QRgb, int> ColoursOf(const QImage& shot) {
    // Alpha is forced to opaque so that a colour drawn with different alpha counts as one entry.
    QMap<QRgb, int> colours;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            ++colours[shot.pixel(x, y) | 0xff000000];
    return colours;
}

// The same checks apply to both windows. The pixels at (2, 2) and (width - 3, height - 3) must
// show the panel colour, and the look helpers must report no cut, misplaced or hard-to-read texts.
TEST_F(QueryWindow, BothWindowsLookLikeTheMainWindow) {
    TProceureExeForm procedures;
    const std::pair<QDialog*, const char*> windows[] = {{&form, "PELKORA-query-window.png"},
                                                        {&procedures, "PELKORA-procedure-window.png"}};
    for (const auto& [window, file] : windows) {
        SCOPED_TRACE(file);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const QImage shot = rfid::testing::saveScreenshot(*window, file);
        ASSERT_FALSE(shot.isNull());
        // The main window's panel colour around the controls.
        EXPECT_EQ(shot.pixelColor(2, 2), rfid::ui::kWorkWindowBackground);
        EXPECT_EQ(shot.pixelColor(shot.width() - 3, shot.height() - 3), rfid::ui::kWorkWindowBackground);
        EXPECT_EQ(rfid::testing::cutTexts(*window), QStringList());
        EXPECT_EQ(rfid::testing::misplacedControls(*window), QStringList());
        EXPECT_EQ(rfid::testing::hardToReadTexts(*window, shot), QStringList());
    }
}

TEST_F(QueryWindow, TheGridShowsItsDesignCellsBeforeTheFirstQueryAndTheFieldNamesAsItsHeaderAfter) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QImage before = form.QResultAdvStringGrid->viewport()->grab().toImage();
    // White cells divided by the look's grid lines, 9 rows under the header.
    const QMap<QRgb, int> colours = ColoursOf(before);
    EXPECT_TRUE(colours.contains(QColor(0xd5, 0xdd, 0xe7).rgb())) << "no grid lines are drawn";
    // Table row 8 is the ninth and last row under the header; one row height further down, rowAt
    // finds no row.
    EXPECT_EQ(form.QResultAdvStringGrid->rowAt(8 * rfid::ui::kGridRowHeight + 1), 8);
    EXPECT_EQ(form.QResultAdvStringGrid->rowAt(9 * rfid::ui::kGridRowHeight + 1), -1);
    EXPECT_TRUE(form.QResultAdvStringGrid->horizontalHeader()->isVisible());

    Run("select dept_code, dept_nm from slfanrfiddept order by dept_code");
    // The short wait lets the grid repaint before the screenshot is saved.
    QTest::qWait(50);
    rfid::testing::saveScreenshot(form, "PELKORA-query-window-result.png");
    const QHeaderView* header = form.QResultAdvStringGrid->horizontalHeader();
    ASSERT_TRUE(header->isVisible());
    QStringList shownHeader;
    for (int c = 0; c < header->count(); ++c)
        shownHeader << header->model()->headerData(c, Qt::Horizontal).toString();
    // Column 0 has an empty header text; the field names follow it.
    EXPECT_EQ(shownHeader, QStringList({"", "dept_code", "dept_nm"}));
    EXPECT_EQ(Row(1).mid(0, 2), QStringList({"1", "D001"}));
}

// Three fields give four columns, and three records plus the header give four rows.
TEST_F(QueryWindow, ThreeFieldsFillFourColumnsWithNamesAndRowNumbers) {
    Run("select dept_code, dept_nm, del_ymd\nfrom slfanrfiddept\nwhere dept_code <= 'D003' order by "
        "dept_code");
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join("\n").toStdString();
    EXPECT_EQ(form.ColCount(), 4);
    EXPECT_EQ(form.RowCount(), 4);
    EXPECT_EQ(Row(0), QStringList({"", "dept_code", "dept_nm", "del_ymd"}));
    // A null field shows as an empty text.
    EXPECT_EQ(Row(1), QStringList({"1", "D001", "총무과", ""}));
    EXPECT_EQ(Row(2), QStringList({"2", "D002", "재무과", ""}));
    EXPECT_EQ(Row(3), QStringList({"3", "D003", "정보통신과", "29991231"}));
    // The shared query must be closed after the grid is filled.
    EXPECT_FALSE(DM->AD_Qry.Active());
    // The fixed column cannot be edited (the fixed row is the header); the
    // others can.
    EXPECT_FALSE(form.QResultAdvStringGrid->item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(form.QResultAdvStringGrid->item(0, 1)->flags() & Qt::ItemIsEditable);
}

TEST_F(QueryWindow, TheWholeTextIsSentWhenSelectIsOnTheFirstLineAndFromOnTheThird) {
    Run("SELECT code_id,\n code\nFROM slfanrfidcommon order by code_id");
    // The memo's '\n' breaks reach the server as "\r\n".
    EXPECT_EQ(DM->AD_Qry.SentText(), "SELECT code_id,\r\n code\r\nFROM slfanrfidcommon order by code_id");
    EXPECT_EQ(Row(1), QStringList({"1", "SLF001", "GJA10450"}));
}

// Each refused text adds exactly one notice, in order, and nothing is ever sent to the query.
TEST_F(QueryWindow, RefusedTextsShowTheirMessageAndSendNothing) {
    const std::pair<QString, QString> cases[] = {
        {"", "쿼리문을 입력하세요!!!"},
        {"\nselect * from slfanrfiddept", "쿼리문이 잘못 되었습니다.(select)"},
        {"select 1", "쿼리문이 잘못 되었습니다.(from)"},
    };
    QStringList expected;
    for (const auto& [text, message] : cases) {
        Run(text);
        expected << Notice(message);
    }
    EXPECT_EQ(Boxes(), expected);
    EXPECT_EQ(DM->AD_Qry.SentText(), "");
}

// The empty result gives a notice and the unknown table gives the server's error. Neither one
// changes the grid, which still has the first query's single field plus the number column.
TEST_F(QueryWindow, NoRowsAndDatabaseErrorsLeaveTheLastResult) {
    Run("select code_id from slfanrfidcommon order by code_id");
    const QStringList before = Row(1);
    Run("select * from slfanrfiddept where dept_code = 'none'");
    Run("select * from no_such_table");
    const QStringList boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0], Notice("조회된 내역이 없습니다."));
    EXPECT_TRUE(boxes[1].startsWith("error\tRFID\t")) << boxes[1].toStdString();
    EXPECT_TRUE(boxes[1].contains("no_such_table")) << boxes[1].toStdString();
    EXPECT_EQ(Row(1), before);
    EXPECT_EQ(form.ColCount(), 2);
}

TEST_F(QueryWindow, SeveralStatementsInOneTextAreRefusedAndNoneRuns) {
    Run("select code_id from slfanrfidcommon order by code_id");
    const QStringList before = Row(1);
    const QString users = QStringLiteral("select count(*) from slfanrfidauth");
    const QString count = db.Scalar(users);
    // Each text joins a select with a second, changing statement. The log is removed before each
    // run so that only that run's box is counted, and the server's "multiple commands" error must
    // come before anything runs.
    for (const QString text : {"select usr_sid from slfanrfidauth limit 1; delete from slfanrfidauth",
                               "select 1 from dual;\ndelete from slfanrfidauth",
                               "select usr_sid from slfanrfidauth where usr_sid = 'x';update slfanrfidauth "
                               "set usr_nm = 'changed'"}) {
        QFile::remove(dir.filePath("boxes.log"));
        Run(text);
        const QStringList boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1) << text.toStdString();
        EXPECT_TRUE(boxes[0].startsWith("error\tRFID\t")) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains("multiple commands")) << boxes[0].toStdString();
        EXPECT_EQ(Row(1), before);
    }
    // The row count and the absence of changed names prove that neither the delete nor the update
    // ran.
    EXPECT_EQ(db.Scalar(users), count);
    EXPECT_EQ(db.Scalar("select count(*) from slfanrfidauth where usr_nm = 'changed'"), "0");
    // A semicolon inside a literal is part of the one statement.
    QFile::remove(dir.filePath("boxes.log"));
    // A semicolon inside a quoted literal does not split the statement, so this text returns one
    // row.
    Run("select 'a;b' as t from dual");
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join("\n").toStdString();
    EXPECT_EQ(Row(1), QStringList({"1", "a;b"}));
}

TEST_F(QueryWindow, ClearEmptiesTheMemoOnly) {
    Run("select code_id from slfanrfidcommon");
    form.QueryDelete->click();
    EXPECT_EQ(form.QueryCmdMemo->toPlainText(), "");
    // The grid's header still holds the field name from the earlier query.
    EXPECT_EQ(form.Cell(1, 0), "code_id");
}

void Press(QWidget* target, Qt::Key key) {
    // The key event goes straight to the given widget, without passing through the focus chain.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

void PressEscape(QWidget* target) {
    Press(target, Qt::Key_Escape);
}

TEST_F(QueryWindow, EscapeLeavesBothWindowsOpen) {
    TProceureExeForm procedures;
    for (QDialog* w : std::initializer_list<QDialog*>{&form, &procedures}) {
        w->show();
        // Escape is sent to each window itself and then to a child edit; both windows must stay
        // visible.
        PressEscape(w);
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    }
    PressEscape(form.QueryCmdMemo);
    PressEscape(procedures.TAGIDEdit);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(procedures.isVisible());
}

TEST_F(QueryWindow, EnterPressesTheFocusedButtonAndNoOther) {
    form.show();
    form.QueryDelete->setFocus();
    // Enter on the focused clear button acts as its click.
    Press(form.QueryDelete, Qt::Key_Return);
    EXPECT_EQ(form.QueryCmdMemo->toPlainText(), "");

    TProceureExeForm procedures;
    procedures.show();
    procedures.TAGIDEdit->setFocus();
    Press(procedures.TAGIDEdit, Qt::Key_Return);
    // Enter in an edit must not reach any procedure button.
    EXPECT_TRUE(db.ProcedureCalls().isEmpty()) << "Enter in an edit called a procedure";
    procedures.SetupInfoButton->setFocus();
    Press(procedures.SetupInfoButton, Qt::Key_Return);
    // The first line of the edit listing shows that Enter clicked the setup info button.
    EXPECT_EQ(MemoOf(procedures.Memo1).value(0), "StoredProcNameEdit1:SP_SLARFIDB_TAG_REMOVE");
}

TEST_F(QueryWindow, OpenedModalAndFreedWhenClosed) {
    // WithModal runs the first callable, which blocks in exec, and hands the shown window to the
    // second one.
    WithModal([] { ShowDBQueryWindow(nullptr); },
              [](QWidget* w) {
                  EXPECT_EQ(w, FDBQuery);
                  EXPECT_EQ(w->windowTitle(), "DB쿼리");
              });
    // The global is reset once the modal window has closed.
    EXPECT_EQ(FDBQuery, nullptr);
}

class ProcedureWindow : public ToolWindowTest {
protected:
    // The typed values are set after the base SetUp, so gIni and DM are already in place.
    void SetUp() override {
        ToolWindowTest::SetUp();
        form.TAGIDEdit->setText("05410DGJA1045000000000777701");
        form.PSNOEdit->setText("201503120001");
        form.TFORMEdit->setText("02");
        form.TWHYEdit->setText("DELETE");
    }
    // The expected print listing in the memo's order. PDAID comes from Serial_No "0042", IPADDR
    // from the local address looked up at each call, and TUSER from User_ID "kimrfid".
    QStringList PrintLines() const {
        return {" PDAID:0042",
                " TAGID:05410DGJA1045000000000777701",
                " IPADDR:" + GetLocalIPAddr(),
                " PSNO:201503120001",
                " TFORM:02",
                " TUSER:kimrfid"};
    }
    QStringList RemoveLines() const {
        return {" PDAID:0042", " TAGID:05410DGJA1045000000000777701", " IPADDR:" + GetLocalIPAddr(),
                " TWHY:DELETE", " TUSER:kimrfid"};
    }
    TProceureExeForm form;
};

TEST_F(ProcedureWindow, UpdateCallsThePrintProcedureWithTypedAndSettingsValues) {
    // The edits marked for listing only change nothing that is sent.
    form.PDAIDEdit->setText("9999");
    form.IPADDREdit->setText("10.9.9.9");
    form.TUSEREdit->setText("nobody");
    form.StoredProcNameEdit1->setText("SOMETHING_ELSE");
    form.Memo1->setPlainText("old line");
    form.UpdateProcedureBtn->click();

    const auto calls = db.ProcedureCalls();
    ASSERT_EQ(calls.size(), 1);
    const auto& c = calls[0];
    // The owner comes from DB_OWNER in the fixture's settings.
    EXPECT_EQ(c.owner, "VOVIV");
    EXPECT_EQ(c.procName, "SP_SLARFIDB_TAG_PRINT");
    EXPECT_EQ(QStringList({c.pdaid, c.tagid, c.ipaddr, c.psno, c.tform, c.tuser}),
              QStringList({"0042", "05410DGJA1045000000000777701", GetLocalIPAddr(), "201503120001", "02",
                           "kimrfid"}));
    // The old memo line is gone, so the print listing replaces the memo.
    EXPECT_EQ(MemoOf(form.Memo1), PrintLines());
    EXPECT_FALSE(DM->AD_SProc.Prepared());
    EXPECT_TRUE(Boxes().isEmpty());
}

// A fresh window's own starting values are sent; the register's rows must compare equal before and
// after both calls.
TEST_F(ProcedureWindow, ItsSampleValuesLeaveTheRegisterAsItWas) {
    // The demo register is the test register: a click with the values the
    // window opens with must not issue or withdraw a tag of a real item.
    const QString register_ = "select * from voviv.slfanrfidmaster order by purc_sno";
    const auto before = db.Rows(register_);
    TProceureExeForm fresh;
    fresh.UpdateProcedureBtn->click();
    fresh.RemovePrintBtn->click();
    ASSERT_EQ(db.ProcedureCalls().size(), 2);
    EXPECT_EQ(db.Rows(register_), before);
}

TEST_F(ProcedureWindow, RemoveTwiceKeepsBothListingsAndUpdateStartsAFreshMemo) {
    form.RemovePrintBtn->click();
    form.RemovePrintBtn->click();
    // Each remove appends its listing after the one before it.
    EXPECT_EQ(MemoOf(form.Memo1), RemoveLines() + RemoveLines());
    const auto calls = db.ProcedureCalls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].procName, "SP_SLARFIDB_TAG_REMOVE");
    EXPECT_EQ(QStringList({calls[1].pdaid, calls[1].tagid, calls[1].ipaddr, calls[1].twhy, calls[1].tuser}),
              QStringList({"0042", "05410DGJA1045000000000777701", GetLocalIPAddr(), "DELETE", "kimrfid"}));

    form.UpdateProcedureBtn->click();
    // A print click replaces both remove listings with its own.
    EXPECT_EQ(MemoOf(form.Memo1), PrintLines());
}

TEST_F(ProcedureWindow, AFailedExecutionBecomesTheButtonsMemoLine) {
    // "*" makes every procedure call fail.
    db.FailProcedure("*", "rejected by test");
    form.Memo1->setPlainText("earlier");
    form.RemovePrintBtn->click();
    // A failed remove keeps the earlier memo line and adds a line naming the procedure before its
    // listing.
    EXPECT_EQ(MemoOf(form.Memo1),
              QStringList({"earlier", "DM.AD_SProc.Execute SP_SLARFIDB_TAG_REMOVE error!!!!!!"}) +
                  RemoveLines());
    form.UpdateProcedureBtn->click();
    // A failed print clears the memo, and its failure line does not name the procedure.
    EXPECT_EQ(MemoOf(form.Memo1), QStringList({"DM.AD_SProc.Execute error!!!!!!"}) + PrintLines());
    EXPECT_TRUE(db.ProcedureCalls().isEmpty());
    EXPECT_TRUE(Boxes().isEmpty());
    EXPECT_FALSE(DM->AD_SProc.Prepared());
}

TEST_F(ProcedureWindow, AnUnknownProcedureShowsTheErrorBoxAndAddsNoLine) {
    // An empty owner names no schema: the login's own must not stand in.
    for (const QString owner : {"NOSUCHOWNER", "", " "}) {
        QFile::remove(dir.filePath("boxes.log"));
        gIni->FConnectInfo.DB_OWNER = owner;
        form.Memo1->setPlainText("kept");
        form.UpdateProcedureBtn->click();
        form.RemovePrintBtn->click();
        // Neither button adds a line when the procedure cannot be found.
        EXPECT_EQ(MemoOf(form.Memo1), QStringList({"kept"}));
        const QStringList boxes = Boxes();
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_TRUE(boxes[0].startsWith("error\tRFID\t")) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains(owner + ".SP_SLARFIDB_TAG_PRINT")) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[1].contains(owner + ".SP_SLARFIDB_TAG_REMOVE")) << boxes[1].toStdString();
        EXPECT_FALSE(DM->AD_SProc.Prepared());
        EXPECT_TRUE(db.ProcedureCalls().isEmpty());
    }
}

TEST_F(ProcedureWindow, ListsTheSettingsAndTheEdits) {
    form.Memo1->setPlainText("gone");
    form.INIInfoButton->click();
    // The settings listing replaces the memo's earlier text.
    EXPECT_EQ(MemoOf(form.Memo1),
              QStringList({"gIni.FConnectInfo.DB_SID:" + db.Name(), "gIni.FConnectInfo.DB_OWNER:VOVIV",
                           "gIni.FConfigInfo.Serial_No:0042"}));
    form.SetupInfoButton->click();
    EXPECT_EQ(MemoOf(form.Memo1),
              QStringList({"StoredProcNameEdit1:SP_SLARFIDB_TAG_REMOVE",
                           "PDAIDEdit:" + form.PDAIDEdit->text(), "TAGIDEdit:05410DGJA1045000000000777701",
                           "IPADDREdit:" + form.IPADDREdit->text(), "PSNOEdit:201503120001", "TFORMEdit:02",
                           "TWHYEdit:DELETE", "TUSEREdit:" + form.TUSEREdit->text()}));
}

TEST_F(ProcedureWindow, ShownModalWhileTheStartsHiddenInstanceStaysNamedAfterwards) {
    // The fixture's form stands in for the hidden instance created at program start.
    TProceureExeForm* const hidden = &form;
    ProceureExeForm = hidden;
    WithModal([] { ShowProcedureWindow(nullptr); },
              [hidden](QWidget* w) {
                  EXPECT_EQ(w, ProceureExeForm);
                  EXPECT_NE(w, hidden);
                  EXPECT_EQ(w->windowTitle(), "프로시저실행");
              });
    // After the modal window closes, the global names the hidden instance again, and the test then
    // clears it.
    EXPECT_EQ(ProceureExeForm, hidden);
    ProceureExeForm = nullptr;
}

} // namespace
