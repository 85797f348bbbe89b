#pragma once
// The look of the login window: the component kinds it is drawn with (title
// band, glass buttons, gradient label, labelled edits) and its style sheet.
// Only appearance lives here; the window's behaviour is in ULOGIN.
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace dranvel::look {

inline constexpr int kWindowWidth = 677;
inline constexpr int kWindowHeight = 349;

// "나눔고딕", the font of most texts.
QString FontFamily();
// The style sheet of the whole window (white, the edits' "*" password mask).
QString WindowStyleSheet();

// A thin line around the window, which has no frame of its own; raise it last.
QFrame* MakeWindowBorder(QWidget* parent);
QFrame* MakeTitleBand(QWidget* parent, const QString& caption);
QPushButton* MakeGlassButton(QWidget* parent, const QString& caption, int pointSize);
QLabel* MakeGradientLabel(QWidget* parent, const QString& text);
QRadioButton* MakeOfficeRadioButton(QWidget* parent, const QString& caption);
QLabel* MakePicture(QWidget* parent, const QString& resource);
// An edit with its caption at its left, the caption's right edge at labelRight.
QLineEdit* MakeLabeledEdit(QWidget* parent, const QString& caption, const QString& emptyText, int labelRight,
                           int top, int editWidth, int height);

} // namespace dranvel::look
