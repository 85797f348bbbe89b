#include "AppDialogs.h"

#include "Errors.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QWindow>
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

// Room a window manager's title bar takes beside the title: the window icon
// and three buttons with their gaps.
constexpr int kTitleBarDecoration = 120;

// The title as a window manager draws it: bold, and often larger than the
// text of the window.
int titleWidth(const QString& title) {
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    return QFontMetrics(font).horizontalAdvance(title);
}

// Keeps the box at least as wide as its title bar needs, so the window
// manager shows the whole title.
void reserveTitleWidth(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(titleWidth(box.windowTitle()) + kTitleBarDecoration, 0, QSizePolicy::Minimum,
                                  QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// A box that looks the same wherever it is opened: it belongs to no window, so
// it takes on no window's style sheet or font, and stays over parent's window
// as its transient child.
void execBox(QMessageBox::Icon icon, const QString& text, QWidget* parent) {
    QMessageBox box(icon, gTitle, text, QMessageBox::Ok);
    if (parent) {
        box.setWindowModality(Qt::ApplicationModal);
        box.winId();
        if (QWindow* owner = parent->window()->windowHandle())
            box.windowHandle()->setTransientParent(owner);
    }
    reserveTitleWidth(box);
    const WaitCursorLift operatorsTurn;
    box.exec();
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
    execBox(QMessageBox::Critical, text, parent);
}

void ShowMessage(const QString& text, QWidget* parent) {
    if (logInstead("notice", text))
        return;
    execBox(QMessageBox::NoIcon, text, parent);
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
