/*
 * Starts the launcher and tears it down. The program first stays out of core dumps, enters its own
 * folder, and ends quietly unless that folder holds DRANVEL.Exe and the start marker can be taken.
 * Then it builds the Qt application and the settings object gIni, shows the login window, and runs
 * the loop until that window closes. gIni must exist before TFLOGIN is built, because the window's
 * constructor reads it.
 */
#include "ProgramStart.h"

#include "AppDialogs.h"
#include "KoreanDesktop.h"
#include "NamedMutex.h"
#include "ProcessProtection.h"
#include "ProgramFiles.h"
#include "UCOMMON.h"
#include "ULOGIN.h"

#include <QApplication>
#include <QDir>
#include <QPointer>

namespace dranvel {

// Hidden and system files count as well. An empty or unreadable folder gives an empty list, so the
// result is false.
bool HoldsLauncherFile(const QString& folder) {
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    return std::any_of(files.begin(), files.end(), [](const QString& name) {
        return name.compare(QLatin1String("DRANVEL.Exe"), Qt::CaseInsensitive) == 0;
    });
}

int Run(int argc, char** argv) {
    KeepSecretsOutOfCoreDumps();
    EnterProgramFolder();
    // The program exits with 0 and shows nothing, since no window exists yet.
    if (!HoldsLauncherFile(QDir::currentPath()))
        return 0;

    NamedMutex single;
    // If the marker cannot be taken, the program ends with 0 before any window is made.
    if (!TakeStartMarker(single, QStringLiteral("DRANVEL"), QStringLiteral("DRANVEL"), argc, argv))
        return 0;

    rfid::ui::UseKoreanFormats();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("DRANVEL"));
    rfid::ui::SetApplicationTitle(QStringLiteral("DRANVEL"));
    rfid::ui::SetUpKoreanDesktop(app);

    gIni = new TiniOption(QCoreApplication::applicationFilePath());
    // The program goes on after such a message, so the fields simply start empty.
    if (!gIni->LoadRefusal().isEmpty())
        rfid::ui::ShowMessage(gIni->LoadRefusal());

    // The window frees itself when it closes, which ends the loop.
    QPointer<TFLOGIN> FLOGIN = new TFLOGIN;
    FLOGIN->setWindowTitle(rfid::ui::ApplicationTitle());
    FLOGIN->show();
    app.exec();
    // The QPointer is already null if the window freed itself on closing, and deleting null does
    // nothing.
    delete FLOGIN.data();

    delete gIni;
    gIni = nullptr;
    single.Close();
    return 0;
}

} // namespace dranvel
