#include "MainWindowHarness.h"

#include "AppDialogs.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThread>

MainWindowHarness::MainWindowHarness(const BeforeWindow& beforeWindow) {
    QDir(mDir.path()).mkpath(QStringLiteral("EXE"));
    qputenv("RFID_DB_DRIVER", "QPSQL");
    qputenv(rfid::ui::kMessageLogVariable, boxFile().toLocal8Bit());
    rfid::ui::SetApplicationTitle(QStringLiteral("RFID"));

    mIni = std::make_unique<TiniOption>(mDir.path() + QStringLiteral("/EXE/PELKORA.exe"));
    RConnectInfo& c = mIni->FConnectInfo;
    const auto& server = mDb.Server();
    c.DB_IP = server.host;
    c.DB_PORT = server.port;
    c.DB_SID = mDb.Name();
    c.DB_User = server.user;
    c.DB_PW = server.password;
    c.DB_OWNER = QStringLiteral("VOVIV");
    RConfigInfo& cfg = mIni->FConfigInfo;
    cfg.Print_Out = 2;
    cfg.Tag_Form = 1;
    cfg.Tag_Kind = 3;
    cfg.Serial_No = QStringLiteral("SN-0042");
    gIni = mIni.get();

    mDm = std::make_unique<TDM>();
    DM = mDm.get();
    DM->DataModuleCreate();
    if (beforeWindow)
        beforeWindow(mDb);
    openWindow();
}

void MainWindowHarness::openWindow() {
    // The window's unit state as the program starts with it.
    gDetailLog = false;
    gOrganCode.clear();
    gOrganName.clear();
    mWindow = new TFMain;
    FMain = mWindow;
}

void MainWindowHarness::restartWindow() {
    delete mWindow.data();
    openWindow();
}

MainWindowHarness::~MainWindowHarness() {
    delete mWindow.data();
    DM = nullptr;
    mDm.reset();
    gIni = nullptr;
    qunsetenv(rfid::ui::kMessageLogVariable);
}

QString MainWindowHarness::boxFile() const {
    return mDir.path() + QStringLiteral("/boxes.txt");
}

QStringList MainWindowHarness::boxes() const {
    QFile f(boxFile());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString MainWindowHarness::logPath(const QDate& day) const {
    return mIni->FPathInfo.PathExe + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("Log.log");
}

QByteArray MainWindowHarness::rawLog() const {
    QFile f(logPath(QDate::currentDate()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList MainWindowHarness::logLines() const {
    QStringDecoder cp949("windows-949");
    const QString text = cp949(rawLog());
    QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Only a line the writer began carries the stamp; the rest of a message
    // that holds a line break is kept whole.
    static const QRegularExpression stamp(QStringLiteral("^\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d "));
    for (QString& line : lines)
        line.remove(stamp);
    return lines;
}

QString MainWindowHarness::lastLogged(const QString& prefix) const {
    const QStringList lines = logLines();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->startsWith(prefix))
            return *it;
    return {};
}

void MainWindowHarness::dropDatabaseConnection() {
    // Every client connection to the test database but this harness's own is
    // the window's. The server's autovacuum workers visit the database too, at
    // times of their own; they are no client, and this role may not end them.
    const QString others = QStringLiteral("from pg_stat_activity where datname = current_database() and "
                                          "backend_type = 'client backend' and pid <> pg_backend_pid()");
    mDb.Rows(QStringLiteral("select pg_terminate_backend(pid) ") + others);
    // The server ends a terminated backend within milliseconds, load or not.
    for (int wait = 0; wait < 1000 && mDb.Scalar(QStringLiteral("select count(*) ") + others) != "0"; ++wait)
        QThread::msleep(10);
}
