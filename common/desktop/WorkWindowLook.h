#pragma once
// The look of the issuing program's work windows (the main window, the query
// and procedure windows): light blue-grey panels, framed groups, gradient
// buttons and grid headers, white grids, the Korean font.
#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace rfid::ui {

// The panels' colour, behind every control.
inline const QColor kWorkWindowBackground(0xee, 0xf2, 0xf7);
// The height of a grid row.
inline constexpr int kGridRowHeight = 22;

// The style sheet of a work window's client area; extra rules of one window
// follow it.
QString WorkWindowStyleSheet(const QString& extraRules = {});

// The area that holds all controls of window, carrying the look. The look
// stays off the window itself, so the message boxes it opens look like every
// other box.
QWidget* MakeWorkClient(QWidget* window, const QString& extraRules = {});

// A caption left of a control, right-aligned.
QLabel* MakeCaption(const QString& text, QWidget* parent);

} // namespace rfid::ui
