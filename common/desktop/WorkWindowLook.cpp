/*
 * Builds the work-window style sheet and applies it to a client widget instead of the window.
 * MakeWorkClient sets the window's font and creates the client as the window's child, named
 * workClient, carrying the sheet; placing it is left to the caller. MakeCaption names its labels
 * captionLabel so the sheet's #captionLabel rule reaches them.
 */
#include "WorkWindowLook.h"

#include <QFont>
#include <QLabel>
#include <QWidget>

namespace rfid::ui {

namespace {

// The %1 takes the background colour's name. A group box whose dynamic property frameless is true
// loses its frame and background.
const char* const kStyleSheet = R"(
#workClient { background: %1; }
QGroupBox { border: 1px solid #b7c3d3; border-radius: 4px; margin-top: 8px; background: #f8fafc; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: #23415f; font-weight: bold; }
QGroupBox[frameless="true"] { border: none; margin-top: 0; background: transparent; }
#captionLabel { color: #23415f; }
QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #dde5ef);
              border: 1px solid #8fa3bb; border-radius: 4px; padding: 3px 10px; color: #1d2f44; }
QPushButton:hover { background: #e8f0fa; }
QPushButton:pressed { background: #c9d7e8; }
QPushButton:disabled { color: #9aa7b5; }
QTableView { background: white; gridline-color: #d5dde7; selection-background-color: #cfe2f7;
             selection-color: black; }
QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f7fb, stop:1 #dfe6ef);
             border: none; border-right: 1px solid #c0ccd9; border-bottom: 1px solid #c0ccd9; padding: 3px;
             color: #1d2f44; font-weight: bold; }
QProgressBar { border: 1px solid #b7c3d3; border-radius: 3px; background: white; text-align: center; height: 14px; }
QProgressBar::chunk { background: #3d7cc9; }
)";

} // namespace

QString WorkWindowStyleSheet(const QString& extraRules) {
    // QColor::name gives "#rrggbb". The extra rules are appended after arg, so a "%1" in them
    // stays as written, and they follow the base rules.
    return QString::fromLatin1(kStyleSheet).arg(kWorkWindowBackground.name()) + extraRules;
}

QWidget* MakeWorkClient(QWidget* window, const QString& extraRules) {
    // The font goes on the window itself, while the style sheet goes only on the client.
    window->setFont(QFont(QStringLiteral("NanumGothic"), 9));
    auto* client = new QWidget(window);
    client->setObjectName(QStringLiteral("workClient"));
    client->setStyleSheet(WorkWindowStyleSheet(extraRules));
    return client;
}

QLabel* MakeCaption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("captionLabel"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace rfid::ui
