#pragma once
// A program tree of its own per test: <root>/EXE/ with CONFIG.INI, a stand-in
// PELKORA.exe that records how it was started, a lock folder for the
// single-instance markers and a log of the message boxes.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

class LauncherTree {
public:
    LauncherTree();

    QString Root() const { return mRoot.path() + "/"; }
    QString ExeDir() const { return Root() + "EXE/"; }
    QString ConfigIni() const { return ExeDir() + "CONFIG.INI"; }
    QString RuntimeDir() const { return Root() + "run"; }
    QString MessageLog() const { return Root() + "msgbox.log"; }
    // What the stand-in PELKORA.exe wrote: its argument count, each argument,
    // then its working folder, one per line.
    QString PelkoraRecord() const { return Root() + "pelkora-start.txt"; }

    // A PELKORA.exe that records its start and ends.
    void InstallPelkoraStandIn() const;

    // The message boxes shown so far, one "<kind>\t<title>\t<text>" each.
    QStringList Messages() const;

    static void WriteFile(const QString& path, const QByteArray& bytes);
    static QByteArray ReadFile(const QString& path);

private:
    QTemporaryDir mRoot;
};

// Polls condition (pumping events) until it holds or ms have passed.
bool WaitFor(const std::function<bool()>& condition, int ms = 15000);
