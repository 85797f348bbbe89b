// The main window's spreadsheet operations: loading a tag list into the work
// grid, looking up a spreadsheet's purchase serials in the register, and
// saving the work grid as a workbook.
#include "UMain.h"

#include "AppDialogs.h"
#include "ExcelLookup.h"
#include "GridSpreadsheet.h"
#include "LogWriter.h"
#include "ProgressBar.h"
#include "SpreadsheetDialogs.h"
#include "UCommon.h"
#include "UDM.h"
#include "WorkGrid.h"
#include "WorkGridLayout.h"
#include "WorkGridView.h"
#include "XlsxWriter.h"

#include <QDate>
#include <QFileDialog>
#include <QLineEdit>
#include <QScopeGuard>

void TFMain::btn_LoadClick() {
    if (RunInProgress())
        return;
    const auto choice = ChooseSpreadsheetToOpen(this);
    if (!choice)
        return;
    loadTagList(choice->path, choice->kind);
}

void TFMain::loadTagList(const QString& path, SpreadsheetKind kind) {
    // A file that cannot be read leaves the grid as it was.
    const SheetTable table = ReadSpreadsheet(path, kind);
    LoadSheetIntoGrid(*SG_List, table, WorkGridCol::Count, 2);
    // The rows hold other items now; a file carries no mark of a test TAG ID.
    m_knownUnregistered.forgetTestRows();
    SG_ListView->setColumnHidden(WorkGridCol::Processed, true);

    const int mismatch = FirstHeaderMismatch(table);
    if (mismatch >= 0) {
        rfid::ui::ShowMessage(HeaderMismatchMessage(table, mismatch), this);
        rfid::ui::ShowMessage(QStringLiteral("업로드한 파일의 포맷이 잘못 되었습니다."), this);
        ResetWorkGridLayout(*SG_List);
        SG_ListView->setColumnHidden(WorkGridCol::Processed, true);
        SG_ListAutoSize();
        Ed_Total->setText(QStringLiteral("0"));
        return;
    }
    Ed_Total->setText(QString::number(MarkLoadedRows(*SG_List)));
    showNewList();
}

void TFMain::proExcelLoad() {
    if (RunInProgress())
        return;
    const auto choice = ChooseSpreadsheetToOpen(this);
    if (!choice)
        return;
    // Each serial's statement is logged: a log that cannot be written is told
    // once for the whole list, not in a box per row.
    tellingLostLogLines([&](LogFailureBatch&) {
        LoadSheetIntoGrid(*SG_Load, ReadSpreadsheet(choice->path, choice->kind), 1, 1);
        Progress_List->SetMax(SG_Load->RowCount());

        // The rows that go are dropped before the one that stays is cleared.
        SG_List->SetRowCount(2);
        SG_List->ClearDataCells(WorkGridCol::Check);
        m_knownUnregistered.forgetTestRows();
        TADQuery& q = DM->AD_Qry;
        RegisterRowWriter writer;
        RegisterRecord record;
        int k = 0;
        for (int r = 1; r < SG_Load->RowCount(); ++r) {
            Progress_List->SetPosition(r);
            const QString v = SG_Load->Cells(WorkGridCol::PurcSno, r);
            if (v.isEmpty())
                continue;
            q.Close();
            q.SQL.Clear();
            q.SQL.Add(SerialLookupStatement(v));
            procLog_Write(QStringLiteral("TFMain.proExcelLoad[") + q.SQL.Text() + QStringLiteral("]"));
            // A closed query reads as empty: such a serial is reported missing.
            if (SerialKeyCanExist(v))
                q.Open();
            if (q.Eof()) {
                rfid::ui::ShowMessage(MissingSerialMessage(v), this);
                continue;
            }
            const QString disposal = DisposalMessage(q.FieldByName(QStringLiteral("chg_code")).AsString(), v);
            if (!disposal.isEmpty()) {
                rfid::ui::ShowMessage(disposal, this);
                continue;
            }
            if (++k > 1)
                SG_List->AddRow();
            RegisterFields(q).read(q, record);
            writer.put(*SG_List, k, record);
        }
        showNewList();
        Ed_Total->setText(QString::number(k));
        q.Close();
        Progress_List->SetPosition(Progress_List->Max());
    });
}

void TFMain::Btn_SaveClick() {
    QFileDialog* dialog = SaveDialogOf(this);
    const QString folder = gIni->FPathInfo.PathDefault;
    const QString fileName = ResultFileName(QDate::currentDate());
    dialog->setDirectory(folder);
    dialog->selectFile(fileName);
    if (gDetailLog) {
        procLog_Write(QStringLiteral("SaveDialog.InitialDir:[") + folder + QStringLiteral("]"));
        procLog_Write(QStringLiteral("SaveDialog.FileName:[") + fileName + QStringLiteral("]"));
    }
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    // A workbook that cannot be written raises, so no success is reported.
    WriteXlsx(dialog->selectedFiles().first(), ResultSheetOf(*SG_List), IsResultTextCell);
    rfid::ui::ShowMessage(QStringLiteral("저장 되었습니다."), this);
}
