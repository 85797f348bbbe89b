#pragma once
// A window's picture for the "looks like a finished program" tests: grabbed
// offscreen, saved under the build's screenshots folder for a person to look
// at, and a rough measure that it is more than an empty frame.
#include <QDir>
#include <QImage>
#include <QSet>
#include <QWidget>

namespace rfid::testing {

// Grabs the window and saves it as <build>/screenshots/<fileName>; the
// image is returned empty when it could not be saved.
inline QImage saveScreenshot(QWidget& window, const QString& fileName) {
    const QImage shot = window.grab().toImage();
    const QString folder = QStringLiteral(SCREENSHOT_DIR);
    QDir().mkpath(folder);
    return shot.save(folder + "/" + fileName) ? shot : QImage();
}

// How many colours a sample of every third pixel holds.
inline qsizetype sampledColourCount(const QImage& shot) {
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            colours.insert(shot.pixel(x, y));
    return colours.size();
}

} // namespace rfid::testing
