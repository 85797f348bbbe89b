/*
 * Creates the captioned main window, which deletes itself when closed.
 */
#include "UMain.h"

TFMain* FMain = nullptr;

TFMain::TFMain(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("RFID 태그발행 시스템"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(957, 750);
}
