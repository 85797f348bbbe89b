#pragma once
// What the window tests share: a fresh test database behind the data module
// DM, a settings object gIni pointing at it, and the message boxes written to
// a file instead of the screen.
#include "AppDialogs.h"
#include "ModalWindow.h"
#include "TestDatabase.h"
#include "UCommon.h"
#include "UDM.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class ToolWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv(rfid::db::kDriverVariable, "QPSQL");
        qputenv(rfid::ui::kMessageLogVariable, QFile::encodeName(dir.filePath("boxes.log")));
        rfid::ui::SetApplicationTitle(QStringLiteral("RFID"));
        const auto& s = db.Server();
        dm.AD_Con.Params = rfid::db::ConnectionParams(s.host, s.port, db.Name(), s.user, s.password);
        DM = &dm;
        ini = std::make_unique<TiniOption>(dir.filePath("EXE/PELKORA.exe"));
        ini->FConnectInfo.DB_SID = db.Name();
        ini->FConnectInfo.DB_OWNER = QStringLiteral("VOVIV");
        ini->FConnectInfo.User_ID = QStringLiteral("kimrfid");
        ini->FConfigInfo.Serial_No = QStringLiteral("0042");
        gIni = ini.get();
    }
    void TearDown() override {
        gIni = nullptr;
        DM = nullptr;
        qunsetenv(rfid::ui::kMessageLogVariable);
    }

    // Every box shown so far, one "<kind>\t<title>\t<text>" line each.
    QStringList Boxes() const {
        QFile f(dir.filePath("boxes.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        lines.removeAll(QString());
        return lines;
    }
    static QString Notice(const QString& text) { return "notice\tRFID\t" + text; }

    QTemporaryDir dir;
    rfid::testdb::TestDatabase db;
    TDM dm;
    std::unique_ptr<TiniOption> ini;
};
