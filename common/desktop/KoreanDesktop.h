#pragma once
// What the operators know from Korean Windows: Qt's own dialogs and buttons
// (file dialogs, 확인, 취소, 예, 아니요) speak Korean, and every window and box
// that sets no font of its own uses the Korean font.
class QApplication;

namespace rfid::ui {

// Loads Qt's Korean translations (qtbase_ko from Qt's translations folder)
// into app and sets the application font. False when the translations could
// not be loaded; Qt's texts then stay English, everything else works.
bool SetUpKoreanDesktop(QApplication& app);

} // namespace rfid::ui
