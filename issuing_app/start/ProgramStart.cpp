/*
 * Runs the whole program from start to exit. It limits core dumps, enters the program folder,
 * takes the single-instance marker and checks the launch argument while argv is still untouched by
 * Qt. Then it builds the application, settings and data module, creates the windows and runs the
 * message loop only if the main window exists. At the end it tears everything down and always
 * returns 0.
 */
#include "ProgramStart.h"

#include "AppDialogs.h"
#include "KoreanDesktop.h"
#include "LaunchArgument.h"
#include "NamedMutex.h"
#include "ProcedureExe.h"
#include "ProcessProtection.h"
#include "ProgramFiles.h"
#include "TerminationWatch.h"
#include "UCommon.h"
#include "UDM.h"
#include "UMain.h"

#include <QApplication>
#include <QPointer>

namespace rfid::pelkora {

namespace {

// DM is assigned before the connect, so it exists even when the connect fails and the error box is
// shown.
void createDataModule() {
    DM = new TDM;
    try {
        DM->DataModuleCreate();
    } catch (const EAppError& e) {
        // The module stays without a connection; its next use connects again.
        rfid::ui::ShowErrorBox(e.message());
    }
}

} // namespace

int Run(int argc, char** argv) {
    KeepSecretsOutOfCoreDumps();
    EnterProgramFolder();

    NamedMutex single;
    if (!TakeStartMarker(single, QStringLiteral("RFID"), QStringLiteral("RFID"), argc, argv))
        return 0;
    // Only the login launcher starts the program, with this argument; Qt must
    // not see (and take away) anything before the check.
    if (argc < 2 || !IsLaunchArgument(argv[1])) {
        // The marker taken above is released before this silent exit.
        single.Close();
        return 0;
    }

    // QApplication takes argc by reference and may shrink it when it removes its own options, so
    // it gets a copy.
    int qtArgc = argc;
    rfid::ui::UseKoreanFormats();
    QApplication app(qtArgc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("RFID"));
    rfid::ui::SetApplicationTitle(QStringLiteral("RFID"));
    rfid::ui::SetUpKoreanDesktop(app);
    // Built after the application, because its socket notifier needs the Qt event loop.
    TerminationWatch termination;

    gIni = new TiniOption();
    // A refusal to load the settings is shown, and the start goes on with whatever gIni holds.
    if (!gIni->LoadRefusal().isEmpty())
        rfid::ui::ShowMessage(gIni->LoadRefusal());
    createDataModule();

    // QPointer clears itself when the window is deleted, for example by closing it; if the guarded
    // creation never stored the window, the message loop is skipped.
    QPointer<TFMain> mainWindow;
    rfid::ui::RunGuarded([&] {
        FMain = new TFMain;
        mainWindow = FMain;
        FMain->show();
    });
    QPointer<TProceureExeForm> procedureWindow;
    rfid::ui::RunGuarded([&] {
        ProceureExeForm = new TProceureExeForm;
        procedureWindow = ProceureExeForm;
    });

    if (mainWindow)
        app.exec();

    // delete on a cleared QPointer's null data does nothing; windows go first, then DM and gIni,
    // and the instance marker is released last.
    delete procedureWindow.data();
    delete mainWindow.data();
    delete DM;
    DM = nullptr;
    delete gIni;
    gIni = nullptr;
    single.Close();
    return 0;
}

} // namespace rfid::pelkora
