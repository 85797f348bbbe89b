/*
 * Grabs and saves window pictures and runs the look checks declared in Screenshot.h on a shown
 * window. Each check walks shownControls, which lists the window and its visible non-window
 * descendants, and measures every control in one way. fitOf gives the width a control's text
 * needs, shownRect what the control covers in its parent, and textArea where its text is drawn.
 * describe names the control in each finding. hardToReadTexts maps each text area into the grabbed
 * picture and measures it with textContrast, while inkIn and colourDistance read a picture on
 * their own.
 */
#include "Screenshot.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextDocument>
#include <QtCore/qtestsupport_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

namespace rfid::testing {

namespace {

// Below this, text is as faint as a disabled control's grey on white.
constexpr int kReadableContrast = 100;
// The distance in pixels between the two pixels of a row that textContrast compares. It is also
// how far in from the area's left edge the scan starts.
constexpr int kStrokeReach = 2;
// Room a push button, an edit or a list needs around its text.
constexpr int kButtonMargin = 8;
constexpr int kEditMargin = 8;
// Room for a list's drop-down arrow plus the margins around its text.
constexpr int kListArrowAndMargin = 28;

QString plainButtonText(const QAbstractButton* button) {
    QString text = button->text();
    // A single & marks the shortcut letter and is not drawn, while && draws one &. So "&Save"
    // gives "Save", and "A&&B" gives "A&B", since only the second & of the pair has no & after it.
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text;
}

// A label whose text is drawn as one line as it stands.
bool showsOnePlainLine(const QLabel* label) {
    // Rich or wrapped text cannot be measured by one line's width, so such labels are left out of
    // the fit check, and shownRect uses their whole rectangle.
    return !label->text().isEmpty() && !label->wordWrap() && !Qt::mightBeRichText(label->text());
}

// The edit inside a spin box or list, which that control draws and sizes.
bool isPartOfSpinBoxOrList(const QLineEdit* edit) {
    return qobject_cast<const QAbstractSpinBox*>(edit->parentWidget()) ||
           qobject_cast<const QComboBox*>(edit->parentWidget());
}

// The window comes first, so that misplacedControls checks its direct children against it.
// isVisibleTo is false for a control with a hidden ancestor below window, so the contents of
// hidden containers are skipped too.
QList<const QWidget*> shownControls(const QWidget& window) {
    QList<const QWidget*> shown{&window};
    for (const QWidget* w : window.findChildren<QWidget*>())
        if (!w->isWindow() && w->isVisibleTo(&window))
            shown << w;
    return shown;
}

struct Fit {
    QString text;
    int needed;
};

// Declared ahead of describe, which uses it.
std::optional<Fit> fitOf(const QWidget* w);

// The control's name and the text it shows, if any.
QString describe(const QWidget* w) {
    const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                   : w->objectName();
    const std::optional<Fit> fit = fitOf(w);
    // A control with no text, or whose text is not measured, is named alone.
    return fit && !fit->text.isEmpty() ? name + " \"" + fit->text + "\"" : name;
}

std::optional<Fit> fitOf(const QWidget* w) {
    const QFontMetrics fm(w->font());
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (!showsOnePlainLine(label))
            return std::nullopt;
        const QString text = label->text();
        // A label that does not wrap still breaks its lines where the text does.
        int widest = 0;
        // Each line is measured on its own and the widest counts, so "OK\nCancel" needs the width
        // of "Cancel".
        for (const QString& line : text.split(QChar('\n')))
            widest = std::max(widest, fm.horizontalAdvance(line));
        const QMargins m = label->contentsMargins();
        // The margin counts on both sides. indent is -1 when the label uses its default, so it is
        // floored at 0.
        return Fit{text, widest + m.left() + m.right() + 2 * label->margin() + std::max(label->indent(), 0)};
    }
    if (qobject_cast<const QRadioButton*>(w) || qobject_cast<const QCheckBox*>(w)) {
        const auto* button = static_cast<const QAbstractButton*>(w);
        // The size hint already includes the indicator and its spacing, so it is taken whole.
        return Fit{plainButtonText(button), button->sizeHint().width()};
    }
    if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        const QString text = plainButtonText(button);
        if (text.isEmpty())
            return std::nullopt;
        // A shown icon adds its width plus 4 pixels. A 16 px icon beside text 60 px wide needs 16
        // + 4 + 60 + 8 = 88 px.
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        return Fit{text, fm.horizontalAdvance(text) + icon + kButtonMargin};
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        // Password modes draw other characters than the text, and a spin box or list lays out its
        // own edit, so both cases are skipped.
        if (edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal || isPartOfSpinBoxOrList(edit))
            return std::nullopt;
        return Fit{edit->text(), fm.horizontalAdvance(edit->text()) + kEditMargin};
    }
    if (const auto* list = qobject_cast<const QComboBox*>(w)) {
        if (list->currentText().isEmpty())
            return std::nullopt;
        return Fit{list->currentText(), fm.horizontalAdvance(list->currentText()) + kListArrowAndMargin};
    }
    return std::nullopt;
}

// Widgets whose children are parts of one control, not controls of their own.
bool isCompound(const QWidget* w) {
    // The children of these controls are laid out by the control itself, so they are not compared
    // with each other or with their parent.
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const QProgressBar*>(w);
}

// What of a control a person sees, in its parent's coordinates: the text or
// picture of a label (a label's rectangle is often wider than what it
// shows), the whole of any other control.
QRect shownRect(const QWidget* w) {
    const auto* label = qobject_cast<const QLabel*>(w);
    if (!label)
        return w->geometry();
    QSize content;
    // A picture counts at its device-independent size: a pixmap of 64x64 pixels at ratio 2 counts
    // as 32x32.
    if (!label->pixmap().isNull())
        content = label->pixmap().deviceIndependentSize().toSize();
    else if (showsOnePlainLine(label))
        content = QSize(QFontMetrics(label->font()).horizontalAdvance(label->text()),
                        QFontMetrics(label->font()).height());
    // An empty, wrapped or rich-text label falls back to its whole rectangle.
    if (content.isEmpty())
        return w->geometry();
    // The content is placed in the contents rectangle as the label's alignment places it, then
    // moved from the label's coordinates into its parent's.
    const QRect inside = QStyle::alignedRect(label->layoutDirection(), label->alignment(), content,
                                             label->contentsRect());
    return inside.translated(label->pos());
}

// Where a control draws its text, in its own coordinates.
std::optional<QRect> textArea(const QWidget* w) {
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text().isEmpty() ? std::nullopt : std::optional<QRect>(label->rect());
    if (qobject_cast<const QRadioButton*>(w) || qobject_cast<const QCheckBox*>(w)) {
        const auto* button = static_cast<const QAbstractButton*>(w);
        if (button->text().isEmpty())
            return std::nullopt;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const auto element = qobject_cast<const QRadioButton*>(w) ? QStyle::SE_RadioButtonContents
                                                                    : QStyle::SE_CheckBoxContents;
        // The style gives the contents area beside the indicator, so the indicator's edge is not
        // taken for a text stroke.
        return button->style()->subElementRect(element, &option, button);
    }
    // Three pixels come off each side to leave the frame out of the measured area.
    if (const auto* button = qobject_cast<const QPushButton*>(w))
        return button->text().isEmpty() ? std::nullopt : std::optional<QRect>(button->rect().adjusted(3, 3, -3, -3));
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        // An empty edit shows its hint, which is light on purpose.
        if (edit->text().isEmpty() || isPartOfSpinBoxOrList(edit))
            return std::nullopt;
        return edit->rect().adjusted(3, 3, -3, -3);
    }
    // Besides the frame, 24 pixels on the right are left out for the arrow.
    if (const auto* list = qobject_cast<const QComboBox*>(w))
        return list->currentText().isEmpty() ? std::nullopt
                                             : std::optional<QRect>(list->rect().adjusted(3, 3, -24, -3));
    return std::nullopt;
}

} // namespace

QImage saveScreenshot(QWidget& window, const QString& fileName) {
    const QImage shot = window.grab().toImage();
    // A picture that could not be saved is returned empty, so a caller can check the save through
    // the image.
    return saveScreenshot(shot, fileName) ? shot : QImage();
}

bool saveScreenshot(const QImage& shot, const QString& fileName) {
    const QString folder = QStringLiteral(SCREENSHOT_DIR);
    // The folder is made before every save. SCREENSHOT_DIR comes from the build.
    QDir().mkpath(folder);
    // A null picture is not saved and gives false.
    return !shot.isNull() && shot.save(folder + "/" + fileName);
}

QImage settledPicture(const std::function<QImage()>& grab, int timeoutMs) {
    // Each round waits 100 ms, grabs again and compares the new picture with the one before. The
    // first match ends the wait, so a part that has already settled takes a single round.
    QImage last = grab();
    const bool settled = QTest::qWaitFor(
        [&] {
            QTest::qWait(100);
            QImage now = grab();
            const bool same = now == last;
            last = std::move(now);
            return same;
        },
        timeoutMs);
    // EXPECT rather than ASSERT, so the test goes on with the last picture grabbed.
    EXPECT_TRUE(settled) << "the window manager still draws after " << timeoutMs << " ms";
    return last;
}

QStringList cutTexts(const QWidget& window) {
    QStringList findings;
    for (const QWidget* w : shownControls(window)) {
        const std::optional<Fit> fit = fitOf(w);
        // A finding reads, for example, "okButton "Save" needs 88 px, has 80".
        if (fit && fit->needed > w->width())
            findings << QStringLiteral("%1 needs %2 px, has %3")
                            .arg(describe(w))
                            .arg(fit->needed)
                            .arg(w->width());
    }
    return findings;
}

QStringList misplacedControls(const QWidget& window, const QStringList& overlays) {
    QStringList findings;
    for (const QWidget* parent : shownControls(window)) {
        // Only this control's own children are skipped. The compound control is still checked as a
        // child of its own parent.
        if (isCompound(parent))
            continue;
        QList<const QWidget*> children;
        // Only direct children are compared here. Deeper levels are reached when shownControls
        // brings them up as parents in turn.
        for (const QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow() && child->isVisibleTo(&window) && !overlays.contains(child->objectName()))
                children << child;
        // j starts after i, so each overlapping pair is reported once.
        for (qsizetype i = 0; i < children.size(); ++i) {
            const QRect r = shownRect(children[i]);
            // Both rectangles are in the parent's coordinates: rect() starts at 0,0, and shownRect
            // gives the child's rectangle in its parent's coordinates.
            if (!parent->rect().contains(r))
                findings << describe(children[i]) + " sticks out of " + describe(parent);
            for (qsizetype j = i + 1; j < children.size(); ++j)
                if (r.intersects(shownRect(children[j])))
                    findings << describe(children[i]) + " overlaps " + describe(children[j]);
        }
    }
    return findings;
}

QStringList hardToReadTexts(const QWidget& window, const QImage& shot) {
    QStringList findings;
    const qreal scale = shot.devicePixelRatio();
    for (const QWidget* w : shownControls(window)) {
        const std::optional<QRect> area = textArea(w);
        if (!area)
            continue;
        // The area is moved into the window's coordinates, then scaled by the picture's pixel
        // ratio. At ratio 2, a 100x20 area at 10,5 becomes 200x40 at 20,10.
        const QRect inWindow(w->mapTo(&window, area->topLeft()), area->size());
        const QRect inShot =
            QRect((inWindow.topLeft() * scale), inWindow.size() * scale).intersected(shot.rect());
        // An area wholly outside the picture is not measured.
        if (inShot.isEmpty())
            continue;
        const int contrast = textContrast(shot, inShot);
        if (contrast < kReadableContrast)
            findings << QStringLiteral("%1 stands out from its background by %2 of 255")
                            .arg(describe(w))
                            .arg(contrast);
    }
    return findings;
}

int textContrast(const QImage& shot, const QRect& area) {
    // A glyph's stroke rises from its background within two pixels; a
    // gradient behind the text changes far more slowly.
    int contrast = 0;
    // area must lie inside shot, since this function does not clip it. The scan starts
    // kStrokeReach pixels in, so x - kStrokeReach stays inside area. A grey of 170 beside white
    // 255 gives 85, which is under kReadableContrast.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left() + kStrokeReach; x <= area.right(); ++x)
            contrast = std::max(contrast, std::abs(qGray(shot.pixel(x, y)) - qGray(shot.pixel(x - kStrokeReach, y))));
    return contrast;
}

int colourDistance(QRgb a, QRgb b) {
    // Alpha is not compared.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

Ink inkIn(const QImage& shot, const QRect& area) {
    // Below this a pixel is the background's own shading or a glyph's faint edge.
    constexpr int kStandsOut = 64;
    // Parts of area outside shot are dropped. An area wholly outside leaves counts empty and
    // returns an Ink with an empty extent and colour 0.
    const QRect inShot = area.intersected(shot.rect());
    std::map<QRgb, int> counts;
    for (int y = inShot.top(); y <= inShot.bottom(); ++y)
        for (int x = inShot.left(); x <= inShot.right(); ++x)
            ++counts[shot.pixel(x, y)];
    if (counts.empty())
        return {};
    // Of equally common colours, max_element keeps the first, which is the lowest QRgb in the
    // map's order.
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    Ink ink;
    int strongest = 0;
    for (int y = inShot.top(); y <= inShot.bottom(); ++y)
        for (int x = inShot.left(); x <= inShot.right(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            const int distance = colourDistance(pixel, background);
            // A pixel within 63 of the background on every channel is not ink.
            if (distance < kStandsOut)
                continue;
            // The extent grows to the bounding rectangle of every pixel that stands out.
            ink.extent |= QRect(x, y, 1, 1);
            // Strictly greater, so among equally strong pixels the first in row order sets the
            // colour.
            if (distance > strongest) {
                strongest = distance;
                ink.colour = pixel;
            }
        }
    return ink;
}

} // namespace rfid::testing
