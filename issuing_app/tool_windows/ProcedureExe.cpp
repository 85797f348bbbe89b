/*
 * Offers a dialog for running the tag-print and tag-remove stored procedures by hand and for
 * showing settings. Each button runs its handler through RunGuarded. The handler builds parameters
 * from some edits, the gIni settings and the local address, then calls CallStoredProc on DM's
 * AD_SProc under DB_OWNER plus a fixed procedure name. It writes the outcome and the parameters to
 * the memo. gIni and DM are dereferenced on every click, so both must exist by then.
 */
#include "ProcedureExe.h"

#include "AppDialogs.h"
#include "UCommon.h"
#include "UDM.h"
#include "WorkWindowLook.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

TProceureExeForm* ProceureExeForm = nullptr;

namespace {

// Each name starts with a dot because it is appended to DB_OWNER: an owner OWN gives
// OWN.SP_SLARFIDB_TAG_PRINT.
const QString kTagPrint = QStringLiteral(".SP_SLARFIDB_TAG_PRINT");
const QString kTagRemove = QStringLiteral(".SP_SLARFIDB_TAG_REMOVE");

} // namespace

TProceureExeForm::TProceureExeForm(QWidget* parent) : TFormDialog(parent) {
    setObjectName(QStringLiteral("ProceureExeForm"));
    setWindowTitle(QStringLiteral("프로시저실행"));
    resize(695, 563);
    QWidget* client = rfid::ui::MakeWorkClient(this);

    auto* fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Creates each edit in the client widget, stores it in the given member by reference and adds
    // a captioned row, so the members are set before any handler can read them.
    auto edit = [&](QLineEdit*& e, const char* name, const QString& caption, const QString& text) {
        e = new QLineEdit(text, client);
        e->setObjectName(QLatin1String(name));
        fields->addRow(rfid::ui::MakeCaption(caption, client), e);
    };
    edit(StoredProcNameEdit1, "StoredProcNameEdit1", QStringLiteral("StoredProcName"),
         QStringLiteral("SP_SLARFIDB_TAG_REMOVE"));
    edit(PDAIDEdit, "PDAIDEdit", QStringLiteral("PDAID"), QStringLiteral("0001"));
    // The sample tag ID and purchase serial name no item of the demo register:
    // a click with them changes no real item.
    edit(TAGIDEdit, "TAGIDEdit", QStringLiteral("TAGID"), QStringLiteral("05410DORGN0001000000001001"));
    edit(IPADDREdit, "IPADDREdit", QStringLiteral("IPADDR"), QStringLiteral("192.168.0.10"));
    edit(PSNOEdit, "PSNOEdit", QStringLiteral("PSNO"), QStringLiteral("200001010001"));
    edit(TFORMEdit, "TFORMEdit", QStringLiteral("TFORM"), QStringLiteral("01"));
    edit(TWHYEdit, "TWHYEdit", QStringLiteral("TWHY"), QStringLiteral("REPRINT"));
    edit(TUSEREdit, "TUSEREdit", QStringLiteral("TUSER"), QStringLiteral("admin"));

    auto* buttons = new QVBoxLayout;
    // Each click runs its member handler through RunGuarded with this window as parent;
    // autoDefault is off so no button turns into the dialog's default when it takes focus.
    auto button = [&](QPushButton*& b, const char* name, const QString& caption,
                      void (TProceureExeForm::*handler)()) {
        b = new QPushButton(caption, client);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this,
                [this, handler] { rfid::ui::RunGuarded([&] { (this->*handler)(); }, this); });
    };
    button(RemovePrintBtn, "RemovePrintBtn", QStringLiteral("삭제"), &TProceureExeForm::RemovePrintBtnClick);
    button(UpdateProcedureBtn, "UpdateProcedureBtn", QStringLiteral("업데이트"),
           &TProceureExeForm::UpdateProcedureBtnClick);
    button(INIInfoButton, "INIInfoButton", QStringLiteral("INI정보 출력"),
           &TProceureExeForm::INIInfoButtonClick);
    button(SetupInfoButton, "SetupInfoButton", QStringLiteral("설정정보확인"),
           &TProceureExeForm::SetupInfoButtonClick);
    buttons->addStretch();

    Memo1 = new QPlainTextEdit(client);
    Memo1->setObjectName(QStringLiteral("Memo1"));

    // Fields and buttons sit side by side in the top row; the memo below gets stretch factor 1, so
    // it takes the extra height.
    auto* top = new QGridLayout;
    top->addLayout(fields, 0, 0);
    top->addLayout(buttons, 0, 1);
    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->addWidget(client);
    auto* layout = new QVBoxLayout(client);
    layout->addLayout(top);
    layout->addWidget(Memo1, 1);
}

// Built afresh on each call from the edits and gIni as they are then; PDAID, IPADDR and TUSER come
// from the settings and the local address, not from the edits with those names.
std::vector<ProcParam> TProceureExeForm::TagPrintParams() const {
    const TiniOption& ini = *gIni;
    return {{QStringLiteral("PDAID"), ini.FConfigInfo.Serial_No},
            {QStringLiteral("TAGID"), TAGIDEdit->text()},
            {QStringLiteral("IPADDR"), GetLocalIPAddr()},
            {QStringLiteral("PSNO"), PSNOEdit->text()},
            {QStringLiteral("TFORM"), TFORMEdit->text()},
            {QStringLiteral("TUSER"), ini.FConnectInfo.User_ID}};
}

std::vector<ProcParam> TProceureExeForm::TagRemoveParams() const {
    const TiniOption& ini = *gIni;
    return {{QStringLiteral("PDAID"), ini.FConfigInfo.Serial_No},
            {QStringLiteral("TAGID"), TAGIDEdit->text()},
            {QStringLiteral("IPADDR"), GetLocalIPAddr()},
            {QStringLiteral("TWHY"), TWHYEdit->text()},
            {QStringLiteral("TUSER"), ini.FConnectInfo.User_ID}};
}

void TProceureExeForm::AddLine(const QString& line) {
    Memo1->appendPlainText(line);
}

// Each line is a space, the name, a colon and the value, for example " TFORM:01".
void TProceureExeForm::AddParamLines(const std::vector<ProcParam>& params) {
    for (const ProcParam& p : params)
        AddLine(u' ' + p.name + u':' + p.value);
}

void TProceureExeForm::UpdateProcedureBtnClick() {
    const RConnectInfo& c = gIni->FConnectInfo;
    // The memo is cleared once the call is prepared, so a failure before
    // that leaves the earlier lines.
    StoredProcHooks hooks;
    hooks.beforeExecute = [this] { Memo1->clear(); };
    // On failure the error line joins whatever the memo holds; the parameter lines follow either
    // way, from a second call to TagPrintParams.
    const bool done = CallStoredProc(DM->AD_SProc, c.DB_OWNER + kTagPrint, TagPrintParams(), hooks);
    if (!done)
        AddLine(QStringLiteral("DM.AD_SProc.Execute error!!!!!!"));
    AddParamLines(TagPrintParams());
}

void TProceureExeForm::RemovePrintBtnClick() {
    const RConnectInfo& c = gIni->FConnectInfo;
    // No hook clears the memo here, so each click appends below the earlier lines.
    if (!CallStoredProc(DM->AD_SProc, c.DB_OWNER + kTagRemove, TagRemoveParams()))
        AddLine(QStringLiteral("DM.AD_SProc.Execute SP_SLARFIDB_TAG_REMOVE error!!!!!!"));
    AddParamLines(TagRemoveParams());
}

void TProceureExeForm::INIInfoButtonClick() {
    const TiniOption& ini = *gIni;
    // Shows only the SID, owner and serial number from the settings.
    Memo1->clear();
    AddLine(QStringLiteral("gIni.FConnectInfo.DB_SID:") + ini.FConnectInfo.DB_SID);
    AddLine(QStringLiteral("gIni.FConnectInfo.DB_OWNER:") + ini.FConnectInfo.DB_OWNER);
    AddLine(QStringLiteral("gIni.FConfigInfo.Serial_No:") + ini.FConfigInfo.Serial_No);
}

void TProceureExeForm::SetupInfoButtonClick() {
    Memo1->clear();
    // Every edit is listed as objectName:text, in the order the form shows them.
    for (QLineEdit* e :
         {StoredProcNameEdit1, PDAIDEdit, TAGIDEdit, IPADDREdit, PSNOEdit, TFORMEdit, TWHYEdit, TUSEREdit})
        AddLine(e->objectName() + u':' + e->text());
}

void ShowProcedureWindow(QWidget* parent) {
    // The global names this window while it is shown and then the program
    // start's hidden instance again, never a freed window.
    TProceureExeForm* const hidden = ProceureExeForm;
    auto* form = new TProceureExeForm(parent);
    ProceureExeForm = form;
    // The guard runs when exec returns or throws: it restores the global first and then deletes
    // the form.
    const auto free = qScopeGuard([form, hidden] {
        ProceureExeForm = hidden;
        delete form;
    });
    form->exec();
}
