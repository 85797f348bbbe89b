#include <QApplication>
#include <gtest/gtest.h>

// The login window needs a widget application. Tests run it offscreen against
// the PostgreSQL test database unless the environment says otherwise.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("RFID_DB_DRIVER"))
        qputenv("RFID_DB_DRIVER", "QPSQL");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
