#pragma once
// What the operators know from Korean Windows: Qt's own dialogs and buttons
// (file dialogs, 확인, 취소, 예, 아니요) speak Korean, calendars and the file
// dialog's columns show Korean month, weekday, type and date texts, and every
// window and box that sets no font of its own uses the Korean font.
class QApplication;

namespace rfid::ui {

// The Korean formats of dates, times and numbers, whatever the environment
// says. Call before the QApplication is made: Qt reads the system's formats
// from the environment then. The C library's message language stays the
// environment's; its decimal point stays ".".
void UseKoreanFormats();

// Loads Qt's Korean translations (qtbase_ko from Qt's translations folder)
// into app and sets the application font. False when the translations could
// not be loaded; Qt's texts then stay English, everything else works.
bool SetUpKoreanDesktop(QApplication& app);

} // namespace rfid::ui
