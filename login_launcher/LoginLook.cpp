/*
 * Builds the login window's look: one style sheet whose selectors match object names and a "class"
 * property, plus factory functions that create widgets carrying those names, properties, fonts and
 * positions. Each factory sets its name or class when it creates the widget, so the sheet can
 * match the widget when it is first styled. Fonts all use FontFamily at a size chosen per widget.
 * Frames use the fixed kWindowWidth and kWindowHeight size, and MakeLabeledEdit places a caption
 * and its edit from one right edge.
 */
#include "LoginLook.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

namespace dranvel::look {

namespace {

constexpr int kLabelGap = 8;
// Captions are right-aligned in a 90-pixel box that ends at labelRight, and the edit starts 8
// pixels after it.
constexpr int kLabelWidth = 90;

QFont windowFont(int pointSize, bool bold = false) {
    QFont font(FontFamily(), pointSize);
    font.setBold(bold);
    return font;
}

} // namespace

QString FontFamily() {
    return QStringLiteral("나눔고딕");
}

QString WindowStyleSheet() {
    return QStringLiteral(R"(
TFLOGIN { background: white; }
QFrame#TitleBand {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #dcecfb, stop:1 #b9d8f5);
    border-bottom: 1px solid #8db8e3;
}
QLabel#TitleBandCaption { color: #1d4f86; background: transparent; }
QLabel#GradientTitle {
    color: #14467a;
    background: qlineargradient(x1:0, y1:0, x2:1, y2:0,
                                stop:0 white, stop:0.5 #e6f1fc, stop:1 white);
    border-top: 1px solid #c6ddf3; border-bottom: 1px solid #c6ddf3;
}
QLabel.EditCaption { color: #33475b; }
QLineEdit {
    border: 1px solid #a9c4df; border-radius: 3px; padding: 1px 6px;
    background: white; color: #1a1a1a;
    lineedit-password-character: 42;
}
QLineEdit:focus { border: 1px solid #3a86d4; background: #f7fbff; }
QPushButton.Glass {
    color: white; font-weight: bold;
    border: 1px solid #1f5d9e; border-radius: 5px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1,
                                stop:0 #8cc2f2, stop:0.49 #4a93da, stop:0.5 #2f7bc8, stop:1 #3f8ddb);
}
QPushButton.Glass:hover {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1,
                                stop:0 #a6d2f7, stop:0.49 #62a6e6, stop:0.5 #3f8bd6, stop:1 #54a0e8);
}
QPushButton.Glass:pressed {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2f6fae, stop:1 #4a93da);
}
QPushButton.Glass:focus { border: 1px solid #0d3b6b; }
QRadioButton { color: #1d3550; background: transparent; spacing: 6px; }
QRadioButton::indicator {
    width: 13px; height: 13px; border-radius: 7px;
    border: 1px solid #6d9bcc; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 white, stop:1 #e3eefa);
}
QRadioButton::indicator:checked {
    border: 1px solid #2a6fb5;
    background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5,
                                stop:0 #1f66b3, stop:0.45 #2f7bc8, stop:0.55 white, stop:1 #e3eefa);
}
QFrame#WindowBorder { border: 1px solid #5f95cf; background: transparent; }
)");
}

QFrame* MakeWindowBorder(QWidget* parent) {
    auto* border = new QFrame(parent);
    border->setObjectName(QStringLiteral("WindowBorder"));
    border->setGeometry(0, 0, kWindowWidth, kWindowHeight);
    // The border spans the whole window and may lie above other controls, so it lets mouse events
    // pass to the widgets beneath.
    border->setAttribute(Qt::WA_TransparentForMouseEvents);
    return border;
}

QFrame* MakeTitleBand(QWidget* parent, const QString& caption) {
    auto* band = new QFrame(parent);
    band->setObjectName(QStringLiteral("TitleBand"));
    // A 30-pixel band across the full width; its caption starts 12 pixels from the left edge and
    // fills the band's height.
    band->setGeometry(0, 0, kWindowWidth, 30);
    auto* label = new QLabel(caption, band);
    label->setObjectName(QStringLiteral("TitleBandCaption"));
    label->setFont(windowFont(10, true));
    label->setGeometry(12, 0, 200, 30);
    return band;
}

QPushButton* MakeGlassButton(QWidget* parent, const QString& caption, int pointSize) {
    auto* button = new QPushButton(caption, parent);
    // The "class" property is what the sheet's QPushButton.Glass rules select on.
    button->setProperty("class", QStringLiteral("Glass"));
    button->setFont(windowFont(pointSize, true));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel* MakeGradientLabel(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("GradientTitle"));
    label->setAlignment(Qt::AlignCenter);
    label->setFont(windowFont(17, true));
    return label;
}

QRadioButton* MakeOfficeRadioButton(QWidget* parent, const QString& caption) {
    auto* radio = new QRadioButton(caption, parent);
    radio->setFont(windowFont(11, true));
    return radio;
}

QLabel* MakePicture(QWidget* parent, const QString& resource) {
    auto* picture = new QLabel(parent);
    // A resource that cannot be loaded gives a null pixmap, which makes the label 0 by 0.
    const QPixmap pixmap(resource);
    picture->setPixmap(pixmap);
    picture->resize(pixmap.size());
    return picture;
}

// For example, labelRight 100, top 50, editWidth 150 and height 24 put the caption at x 10 to 100
// and the edit at x 108, 150 wide, both 24 high at y 50.
QLineEdit* MakeLabeledEdit(QWidget* parent, const QString& caption, const QString& emptyText, int labelRight,
                           int top, int editWidth, int height) {
    auto* label = new QLabel(caption, parent);
    label->setProperty("class", QStringLiteral("EditCaption"));
    label->setFont(windowFont(10, true));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(labelRight - kLabelWidth, top, kLabelWidth, height);

    auto* edit = new QLineEdit(parent);
    edit->setPlaceholderText(emptyText);
    edit->setFont(windowFont(10));
    edit->setGeometry(labelRight + kLabelGap, top, editWidth, height);
    // The buddy link passes focus to the edit when the caption's mnemonic is used.
    label->setBuddy(edit);
    return edit;
}

} // namespace dranvel::look
