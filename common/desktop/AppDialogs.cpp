#include "AppDialogs.h"

#include "Errors.h"

#include <QFile>
#include <QMessageBox>
#include <exception>

namespace rfid::ui {

namespace {

QString gTitle;

// True when the box went to the log file instead of the screen.
bool logInstead(const char* kind, const QString& text) {
    const QString logFile = qEnvironmentVariable(kMessageLogVariable);
    if (logFile.isEmpty())
        return false;
    QString flat = text;
    flat.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    flat.replace(QChar('\n'), QStringLiteral("\\n"));
    flat.replace(QChar('\r'), QStringLiteral("\\n"));
    QFile file(logFile);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write((QLatin1String(kind) + "\t" + gTitle + "\t" + flat + "\n").toUtf8());
        file.close();
    }
    return true;
}

} // namespace

void SetApplicationTitle(const QString& title) {
    gTitle = title;
}

QString ApplicationTitle() {
    return gTitle;
}

void ShowErrorBox(const QString& text, QWidget* parent) {
    if (logInstead("error", text))
        return;
    QMessageBox::critical(parent, gTitle, text);
}

void ShowMessage(const QString& text, QWidget* parent) {
    if (logInstead("notice", text))
        return;
    QMessageBox box(QMessageBox::NoIcon, gTitle, text, QMessageBox::Ok, parent);
    box.exec();
}

bool RunGuarded(const std::function<void()>& work, QWidget* parent) {
    try {
        work();
        return true;
    } catch (const EAppError& error) {
        ShowErrorBox(error.message(), parent);
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromLocal8Bit(error.what()), parent);
    }
    return false;
}

} // namespace rfid::ui
