#include <QCoreApplication>
#include <gtest/gtest.h>

// Tests run with a QCoreApplication so code that pumps events or reads the
// application's path works as in the programs.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
