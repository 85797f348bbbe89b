/*
 * Provides the shared test doubles: a log filter for the recording interface, settings installed
 * in a temporary program folder, scoped environment variables and a pinger that answers by script.
 * TestSettings and ScopedEnv each save what they replace in the constructor and put it back in the
 * destructor, so nested objects must be destroyed in reverse order of creation.
 */
#include "PrinterTestSupport.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

bool documentationAddressIsGateway() {
    QFile routes(QStringLiteral("/proc/net/route"));
    // If the routing table can't be read, the address is not reported as the gateway.
    if (!routes.open(QIODevice::ReadOnly))
        return false;
    // Gateways stand in the third column in network byte order, hexadecimal.
    return routes.readAll().contains("\t010200C0\t");
}

QStringList RecordingUi::logsStartingWith(const QString& prefix) const {
    QStringList found;
    for (const QString& line : logs)
        if (line.startsWith(prefix))
            found.append(line);
    return found;
}

TestSettings::TestSettings() : mPrevious(gIni) {
    // The EXE subfolder is created first, so the program path handed to TiniOption lies in an
    // existing folder.
    QDir(mDir.path()).mkpath(QStringLiteral("EXE"));
    mIni = std::make_unique<TiniOption>(mDir.filePath(QStringLiteral("EXE/PELKORA.exe")));
    gIni = mIni.get();
}

TestSettings::~TestSettings() { gIni = mPrevious; }

ScopedEnv::ScopedEnv(const char* name, const QString& value) : mName(name) {
    // An existing value is saved so the destructor can restore it; if there was none, the
    // destructor removes the variable.
    if (const char* old = std::getenv(name))
        mPrevious = QByteArray(old);
    ::setenv(name, value.toLocal8Bit().constData(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (mPrevious)
        ::setenv(mName.constData(), mPrevious->constData(), 1);
    else
        ::unsetenv(mName.constData());
}

bool ScriptedPinger::echo(const QString& host, int /*timeoutMs*/) {
    ++attempts;
    hosts.append(host);
    // Attempts count from 1, so with mAnswering 3 the first two echoes fail and the third and
    // every later one succeed.
    return attempts >= mAnswering;
}
