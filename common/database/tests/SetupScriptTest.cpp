// db/setup.sh against the real server, with a login role of its own.
#include "TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#ifndef RFID_DB_SOURCE_DIR
#error "RFID_DB_SOURCE_DIR must name the db/ folder"
#endif

namespace {

// Runs one statement as the server's administrator, as the script does.
bool runAsAdministrator(const QString& statement) {
    QProcess psql;
    psql.start("runuser", {"-u", "postgres", "--", "psql", "-X", "-q", "-d", "postgres", "-c", statement});
    return psql.waitForFinished(60000) && psql.exitCode() == 0;
}

TEST(SetupScript, PassesThePasswordOnNoCommandLine) {
    if (geteuid() != 0)
        GTEST_SKIP() << "the script reaches psql through runuser only when run by root";
    // With the template in place the script only starts the server and sets up the role.
    const rfid::testdb::TestDatabase existing;
    const rfid::testdb::ServerSettings server = existing.Server();

    // psql as the script finds it on the path: records its command line, then
    // runs the real one. psql runs as the server's user, who must reach both.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString realPsql = QStandardPaths::findExecutable("psql");
    ASSERT_FALSE(realPsql.isEmpty());
    const QString record = dir.filePath("psql-command-lines");
    QFile wrapper(dir.filePath("psql"));
    ASSERT_TRUE(wrapper.open(QIODevice::WriteOnly));
    wrapper.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + record.toUtf8() + "'\nexec '" + realPsql.toUtf8() +
                  "' \"$@\"\n");
    wrapper.close();
    QFile(record).open(QIODevice::WriteOnly);
    const auto all = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto exec = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    const auto write = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    QFile::setPermissions(dir.path(), all | exec | QFile::WriteOwner);
    QFile::setPermissions(wrapper.fileName(), all | exec | QFile::WriteOwner);
    QFile::setPermissions(record, all | write);

    const QString role = QStringLiteral("rfid_pw_test_%1").arg(getpid());
    // Quotes, a backslash and shell syntax all reach the role unchanged.
    const QString secret = QStringLiteral("Pw7'se\\cret \"x\" $HOME `id`");
    const auto dropRole = qScopeGuard([&] { runAsAdministrator("DROP ROLE IF EXISTS " + role); });
    QProcess setup;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", dir.path() + ":" + env.value("PATH"));
    env.insert("RFID_DB_USER", role);
    env.insert("RFID_DB_PASSWORD", secret);
    setup.setProcessEnvironment(env);
    setup.setProcessChannelMode(QProcess::MergedChannels);
    setup.start("bash", {QStringLiteral(RFID_DB_SOURCE_DIR "/setup.sh")});
    ASSERT_TRUE(setup.waitForFinished(180000));
    ASSERT_EQ(setup.exitCode(), 0) << setup.readAll().toStdString();

    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    const QString commandLines = QString::fromUtf8(recorded.readAll());
    EXPECT_TRUE(commandLines.contains(role)) << "the script's psql calls were not seen";
    EXPECT_FALSE(commandLines.contains("Pw7")) << commandLines.toStdString();

    {
        QSqlDatabase login = QSqlDatabase::addDatabase("QPSQL", "setup-script-login");
        login.setHostName(server.host);
        login.setPort(server.port.toInt());
        login.setDatabaseName("postgres");
        login.setUserName(role);
        login.setPassword(secret);
        EXPECT_TRUE(login.open()) << login.lastError().text().toStdString();
        login.close();
    }
    QSqlDatabase::removeDatabase("setup-script-login");
}

} // namespace
