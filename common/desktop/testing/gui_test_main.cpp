#include "KoreanDesktop.h"

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

// The window tests need a widget application, set up as the programs set it
// up. They run offscreen against the PostgreSQL test database unless the
// environment says otherwise; test discovery passes only one environment
// entry per test (the clock scale), so both are chosen here. What Qt
// remembers between runs (the file dialog's columns, for one) goes to a test
// folder, not the user's.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("RFID_DB_DRIVER"))
        qputenv("RFID_DB_DRIVER", "QPSQL");
    QStandardPaths::setTestModeEnabled(true);
    rfid::ui::UseKoreanFormats();
    QApplication app(argc, argv);
    rfid::ui::SetUpKoreanDesktop(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
