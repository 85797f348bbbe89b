#include <QApplication>
#include <gtest/gtest.h>

// The window tests need a widget application. They run offscreen against the
// PostgreSQL test database unless the environment says otherwise; test
// discovery passes only one environment entry per test (the clock scale), so
// both are chosen here.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("RFID_DB_DRIVER"))
        qputenv("RFID_DB_DRIVER", "QPSQL");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
