#include <QCoreApplication>
#include <gtest/gtest.h>

// Tests run with a QCoreApplication so code that pumps events or reads the
// application's path works as in the programs. Test discovery passes only
// one environment entry per test (the clock scale), so the platform plugin
// is chosen here.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
