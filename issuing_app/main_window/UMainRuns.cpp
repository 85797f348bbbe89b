// The main window's runs: the tag record of one row, the serial from the
// database sequence, the stored-procedure reports and the run buttons.
#include "UMain.h"

#include "DbAccess.h"
#include "Errors.h"
#include "LogWriter.h"
#include "ProgressBar.h"
#include "RadioGroup.h"
#include "StoredProcCall.h"
#include "TagCodes.h"
#include "TagRecord.h"
#include "TagRuns.h"
#include "UCommon.h"
#include "UDM.h"
#include "UPrtFormat.h"
#include "WaitCursor.h"
#include "WorkGrid.h"
#include "WorkGridLayout.h"
#include "WorkGridView.h"

#include <QComboBox>
#include <QList>
#include <QSqlError>
#include <QSqlQuery>

#include <utility>

using namespace WorkGridCol;

namespace {

const QString kTagPrintProc = QStringLiteral(".SP_SLARFIDB_TAG_PRINT");
const QString kTagRemoveProc = QStringLiteral(".SP_SLARFIDB_TAG_REMOVE");
constexpr int PRINT_KIND_EX4T = 2;

// The main window as the runs see it.
class MainRunHost final : public RunHost {
public:
    explicit MainRunHost(TFMain& w) : mW(w) {}

    TStringGrid& workGrid() override { return *mW.SG_List; }
    int progressMax() const override { return mW.Progress_List->Max(); }
    void setProgressMax(int max) override { mW.Progress_List->SetMax(max); }
    void setProgressPosition(int position) override { mW.Progress_List->SetPosition(position); }
    int progressPosition() const override { return mW.Progress_List->Position(); }
    void setCurrentRow(int row) override {
        // Grid row r is the view's row r - 1 (the header row is the view's header).
        const QModelIndex index = mW.SG_List->index(row - 1, 0);
        if (index.isValid())
            mW.SG_ListView->setCurrentIndex(index);
    }
    void autoSizeGrid() override { mW.SG_ListAutoSize(); }
    void showNotice(const QString& text) override { mW.showMessage(text); }
    bool detailLog() const override { return gDetailLog; }
    QString procMake_PrintCmd(int iMode, int iRow, bool bSetup) override {
        return mW.procMake_PrintCmd(iMode, iRow, bSetup);
    }
    bool funSP_TagPrint(int iRow) override { return mW.funSP_TagPrint(iRow); }
    bool funSP_TagRemove(int iRow, const QString& reason) override { return mW.funSP_TagRemove(iRow, reason); }
    bool funSP_TagRemoveId(const QString& tagIdWithHeader, const QString& purcSno, const QString& reason) override {
        return mW.funSP_TagRemoveId(tagIdWithHeader, purcSno, reason);
    }
    void checkTagForm() const override { mW.checkTagForm(); }
    bool organCodeReady() override { return mW.organCodeReady(); }
    QString organCode() const override { return gOrganCode; }
    QStringList registeredTagIds(const QString& purcSno) override { return mW.registeredTagIds(purcSno); }
    bool procedureOwnerSet() const override { return !Trim(gIni->FConnectInfo.DB_OWNER).isEmpty(); }
    bool runInProgress() const override { return mW.RunInProgress(); }
    void setRunInProgress(bool running) override { mW.SetRunInProgress(running); }
    KnownUnregisteredTagIds& knownUnregistered() override { return mW.KnownUnregistered(); }

private:
    TFMain& mW;
};

bool exPrinter() { return gIni->FConfigInfo.Print_Kind == PRINT_KIND_EX4T; }

void startRun(TFMain& w, RunKind kind) {
    // The whole run waits on the printer and the database.
    const rfid::ui::WaitCursor waiting;
    MainRunHost host(w);
    runTagIssue(host, kind, exPrinter());
}

// The texts a tag of the layout prints, each with the name the operator knows
// it by: the register texts printed as they are (the command builder refuses
// a command character in them, naming its own field), and the texts printed
// in the printer's two-byte font as they are sent once converted.
QList<std::pair<QString, QString>> printedTexts(const TStringGrid& grid, int row, int layout) {
    const auto caption = [&grid](int column) { return grid.Cells(column, 0); };
    QList<std::pair<QString, QString>> texts = {
        {caption(PurcSno), grid.Cells(PurcSno, row)},
        {caption(CatSizNo), grid.Cells(CatSizNo, row)},
        {caption(PurcYmd), formatPurchaseDate(grid.Cells(PurcYmd, row))},
        {caption(SizName), ToDoubleByteStr(grid.Cells(SizName, row))}};
    if (layout == TAG_FORM_LABEL) {
        texts.append({caption(CatName), ToDoubleByteStr(grid.Cells(CatName, row))});
        texts.append({QStringLiteral("기관명"), ToDoubleByteStr(gOrganName)});
        texts.append({QStringLiteral("라벨상단표어"), ToDoubleByteStr(gIni->FConfigInfo.Print_TopLine)});
    }
    return texts;
}

// Checked before the row is changed or a serial drawn, so that the refusal
// names the value and the row, and no serial is spent on a tag that cannot
// be printed: a frame or control character would end or split the command.
void requirePrintableRow(const TStringGrid& grid, int row, int layout) {
    for (const auto& [name, text] : printedTexts(grid, row, layout)) {
        if (!IsCommandSafe(text))
            throw ERefusedRowValue(QString::number(row) + QStringLiteral("번째 데이타의 ") +
                                   commandUnsafeMessage(name));
    }
}

// TFORM of the tag print: the tag-form box's item.
QString tagFormCode(int itemIndex) {
    switch (itemIndex) {
    case TAG_FORM_LABEL: return QStringLiteral("01");
    case TAG_FORM_HANG_TAG: return QStringLiteral("02");
    default: return QString();
    }
}

} // namespace

// --- run buttons -------------------------------------------------------------------

void TFMain::Btn_PrintClick() { startRun(*this, RunKind::Issue); }

void TFMain::Btn_ReprintClick() { startRun(*this, RunKind::Reissue); }

void TFMain::Btn_TestClick() { startRun(*this, RunKind::TestIssue); }

void TFMain::Btn_DeleteClick() {
    const rfid::ui::WaitCursor waiting;
    MainRunHost host(*this);
    runTagDelete(host);
}

// --- tag record ----------------------------------------------------------------------

void TFMain::checkTagForm() const {
    // The box picks the layout, the setting shapes the record: both must name one.
    if (!isKnownTagForm(Cb_Tag_Form->currentIndex() & 0xFF) || !isKnownTagForm(gIni->FConfigInfo.Tag_Form & 0xFF))
        throw EAppError(QStringLiteral("태그형태 설정이 올바르지 않습니다. [%1]").arg(gIni->FConfigInfo.Tag_Form));
}

bool TFMain::organCodeReady() {
    if (Trim(gOrganCode).isEmpty())
        procGet_CommonCode();
    return !Trim(gOrganCode).isEmpty();
}

QString TFMain::procMake_PrintCmd(int iMode, int iRow, bool bSetup) {
    // Only two layouts exist: refuse before a serial is drawn.
    checkTagForm();
    const int layout = Cb_Tag_Form->currentIndex() & 0xFF;
    requirePrintableRow(*SG_List, iRow, layout);
    const int recordForm = gIni->FConfigInfo.Tag_Form & 0xFF;

    SerialChoice choice = chooseSerial(iMode, iRow, SG_List->Cells(TagId, iRow), gOrganCode);
    if (choice.kind == SerialChoice::Kept && iMode == ISSUE_MODE_REAL && !keepsRegisteredSerial(iRow, choice.serial))
        choice = SerialChoice{SerialChoice::Draw, QString(), true};
    if (choice.clearTagId)
        SG_List->SetCells(TagId, iRow, QString());
    const QString serial = choice.kind == SerialChoice::Draw ? funGet_SeqNo() : choice.serial;
    if (Trim(SG_List->Cells(TagId, iRow)).isEmpty())
        SG_List->SetCells(TagId, iRow, gOrganCode + serial + gExpandCode);

    const TagRowTexts row{SG_List->Cells(PurcSno, iRow), SG_List->Cells(CatSizNo, iRow),
                          SG_List->Cells(CatName, iRow), SG_List->Cells(SizName, iRow),
                          SG_List->Cells(ChgAmt, iRow),  SG_List->Cells(PurcYmd, iRow)};
    const TagIdentity who{gOrganCode, gOrganName, gExpandCode, serial, RG_TestPrint->ItemIndex() == 0};
    const RLabelInfo info = makeLabelInfo(row, who, recordForm);
    const QString epc = procMake_EPC(info.Tag_HD, info.Organ_CD, info.Seq_No, info.Expand_CD);
    const QString text = layout == TAG_FORM_LABEL ? funMake_LabelCmd(iMode, info, epc, bSetup)
                                                  : funMake_HangTagCmd(iMode, info, epc, bSetup);
    if (gDetailLog)
        procLog_Write(QStringLiteral("Print Command[") + text + "]");
    return text;
}

bool TFMain::keepsRegisteredSerial(int iRow, const QString& serial) {
    // A TAG ID that a run of this window printed but could not register is
    // on its item already: printed and registered as it is, it becomes valid.
    const QString shown = SG_List->Cells(TagId, iRow);
    if (m_knownUnregistered.isPrinted(shown))
        return true;
    // A loaded list may show a test tag's serial, or one the register has
    // given another item since: only the register tells. The expand code of
    // the registered TAG ID may differ; the serial is what identifies it.
    const QString purcSno = SG_List->Cells(PurcSno, iRow);
    for (const QString& held : registeredTagIds(purcSno))
        if (held.mid(gOrganCode.size(), serial.size()) == serial)
            return true;
    procLog_Write(tagNotHeldLogLine(QStringLiteral("새 일련번호 발행"), purcSno, shown));
    return false;
}

QStringList TFMain::registeredTagIds(const QString& purcSno) {
    TADConnection& connection = DM->AD_Con;
    const TADBusyScope busy(connection);
    connection.EnsureConnected();
    QSqlQuery query(connection.Database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("select tag_id from slfanrfidmaster where purc_sno = ?"));
    query.addBindValue(purcSno);
    if (!query.exec())
        connection.RaiseStatementError(query.lastError());
    QStringList tagIds;
    while (query.next()) {
        const QString tagId = query.value(0).toString();
        if (!Trim(tagId).isEmpty())
            tagIds << tagId;
    }
    if (query.lastError().type() != QSqlError::NoError)
        connection.RaiseStatementError(query.lastError());
    return tagIds;
}

QString TFMain::funGet_SeqNo() {
    TADQuery& q = DM->AD_Qry;
    q.Close();
    q.SQL.SetText(QStringLiteral("select SEQ_SLFRFID_SERIALNO.nextval As SeqNo from dual"));
    q.Open();
    const QString serial = LPadStr(q.FieldByName(QStringLiteral("SeqNo")).AsString(), QChar('0'), 12);
    procLog_Write(QStringLiteral("TFMain.funGet_SeqNo[") + q.SQL.Text() + "] : result = " + serial);
    q.Close();
    return serial;
}

// --- stored-procedure reporting ---------------------------------------------------------

namespace {

// One report: the call, its log line, and the database's reason when the
// call failed (the operator's line says only which values were sent).
bool reportTag(TFMain& w, const QString& procName, const std::vector<ProcParam>& params, const QString& logLine,
               const std::function<void()>& afterNaming = {}) {
    const RConnectInfo& c = gIni->FConnectInfo;
    QString error;
    StoredProcHooks hooks;
    hooks.afterNaming = afterNaming;
    hooks.executeError = &error;
    const bool done = CallStoredProc(DM->AD_SProc, c.DB_OWNER + procName, params, hooks);
    w.procLog_Write(logLine);
    // PostgreSQL's detail and context, like Oracle's error stacks, come on
    // lines of their own.
    if (!done)
        w.procLog_Write(QStringLiteral("저장 프로시저 오류 - ") + c.DB_OWNER + procName + " : " + asOneLogLine(error));
    return done;
}

} // namespace

bool TFMain::funSP_TagPrint(int iRow) {
    const QString purcSno = SG_List->Cells(PurcSno, iRow);
    const QString tagId = gTagHeader + SG_List->Cells(TagId, iRow);
    const QString tform = tagFormCode(Cb_Tag_Form->currentIndex());
    const RConnectInfo& c = gIni->FConnectInfo;
    const QString pdaId = gIni->FConfigInfo.Serial_No;
    return reportTag(*this, kTagPrintProc,
                     {{"PDAID", pdaId},
                      {"TAGID", tagId},
                      {"IPADDR", gLocalIP},
                      {"PSNO", purcSno},
                      {"TFORM", tform},
                      {"TUSER", c.User_ID}},
                     "AFTER - [" + purcSno + "]" + " PDAID:" + pdaId + " TAGID:" + tagId + " IPADDR:" + gLocalIP +
                         " PSNO:" + purcSno + " TFORM:" + tform + " TUSER:" + c.User_ID);
}

bool TFMain::funSP_TagRemove(int iRow, const QString& reason) {
    return funSP_TagRemoveId(gTagHeader + SG_List->Cells(TagId, iRow), SG_List->Cells(PurcSno, iRow), reason,
                             false);
}

bool TFMain::funSP_TagRemoveId(const QString& tagIdWithHeader, const QString& purcSno, const QString& reason) {
    return funSP_TagRemoveId(tagIdWithHeader, purcSno, reason, true);
}

bool TFMain::funSP_TagRemoveId(const QString& tagIdWithHeader, const QString& purcSno, const QString& reason,
                               bool logProcName) {
    const RConnectInfo& c = gIni->FConnectInfo;
    const QString pdaId = gIni->FConfigInfo.Serial_No;
    std::function<void()> afterNaming;
    if (logProcName)
        afterNaming = [this] { procLog_Write(QStringLiteral("StoredProcName : ") + DM->AD_SProc.StoredProcName); };
    return reportTag(*this, kTagRemoveProc,
                     {{"PDAID", pdaId},
                      {"TAGID", tagIdWithHeader},
                      {"IPADDR", gLocalIP},
                      {"TWHY", reason},
                      {"TUSER", c.User_ID}},
                     "DELETE - [" + purcSno + "]" + " PDAID:" + pdaId + " TAGID:" + tagIdWithHeader +
                         " IPADDR:" + gLocalIP + " TWHY:" + reason + " TUSER:" + c.User_ID,
                     afterNaming);
}
