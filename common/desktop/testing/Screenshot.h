#pragma once
// A window's picture for the look tests: grabbed, saved under the build's
// screenshots folder for a person to look at, and the checks a person makes
// when looking at it.
#include "QStringPrinter.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace rfid::testing {

// Grabs the window and saves it as <build>/screenshots/<fileName>; the
// image is returned empty when it could not be saved.
QImage saveScreenshot(QWidget& window, const QString& fileName);
// Saves a picture taken otherwise (a part of the screen).
bool saveScreenshot(const QImage& shot, const QString& fileName);

// A part of the screen (what grab returns) once the window manager has
// stopped drawing it: the same in two pictures a moment apart. A test fails
// when it still changes after timeoutMs.
QImage settledPicture(const std::function<QImage()>& grab, int timeoutMs);

// What a person would find wrong with a shown window, one line per finding
// naming the control; empty when there is nothing.
//   cutTexts: a text of a label, button, radio button, check box, edit or list
//     that does not fit its control.
//   misplacedControls: a visible control that overlaps a visible sibling or
//     sticks out of its parent (except the controls named in overlays, drawn
//     over others on purpose).
//   hardToReadTexts: a text whose strokes in shot (a grab of window) hardly
//     stand out from the background around them, as disabled grey text does.
QStringList cutTexts(const QWidget& window);
QStringList misplacedControls(const QWidget& window, const QStringList& overlays = {});
QStringList hardToReadTexts(const QWidget& window, const QImage& shot);

// How far text in area stands out: the largest difference in brightness (0
// to 255) between two pixels of a row two pixels apart.
int textContrast(const QImage& shot, const QRect& area);

// What is drawn in area of shot over its background (the area's commonest
// colour): where it lies, and the colour that stands out most, as a person
// tells the colour of a text. The extent is empty when nothing stands out.
struct Ink {
    QRect extent;
    QRgb colour = 0;
};
Ink inkIn(const QImage& shot, const QRect& area);
// How far two colours are apart: the largest difference of a channel (0 to 255).
int colourDistance(QRgb a, QRgb b);

} // namespace rfid::testing
