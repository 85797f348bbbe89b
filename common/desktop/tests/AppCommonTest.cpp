// The message boxes' unattended log and the single-instance marker.
#include "AppDialogs.h"
#include "Errors.h"
#include "NamedMutex.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class MessageLog : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv(rfid::ui::kMessageLogVariable, file().toLocal8Bit());
        rfid::ui::SetApplicationTitle("RFID");
    }
    void TearDown() override { qunsetenv(rfid::ui::kMessageLogVariable); }
    QString file() const { return dir.path() + "/boxes.log"; }
    QString contents() const {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(MessageLog, BoxesAreLoggedWithKindTitleAndText) {
    rfid::ui::ShowErrorBox(QStringLiteral("ORA-12545: 연결 실패"));
    rfid::ui::ShowMessage(QStringLiteral("첫 줄\r\n둘째 줄"));
    EXPECT_EQ(contents(),
              QStringLiteral("error\tRFID\tORA-12545: 연결 실패\nnotice\tRFID\t첫 줄\\n둘째 줄\n"));
}

TEST_F(MessageLog, GuardedWorkShowsWhatLeavesIt) {
    EXPECT_TRUE(rfid::ui::RunGuarded([] {}));
    EXPECT_FALSE(rfid::ui::RunGuarded([] { throw EConvertError("'' is not a valid integer value"); }));
    EXPECT_FALSE(rfid::ui::RunGuarded([] { throw std::runtime_error("plain failure"); }));
    rfid::ui::SetApplicationTitle("DRANVEL");
    EXPECT_FALSE(rfid::ui::RunGuarded([] { throw EAppError("launcher failure"); }));
    EXPECT_EQ(contents(), QStringLiteral("error\tRFID\t'' is not a valid integer value\n"
                                         "error\tRFID\tplain failure\n"
                                         "error\tDRANVEL\tlauncher failure\n"));
}

TEST(NamedMutexTest, OneHolderPerName) {
    QTemporaryDir runtime;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    EXPECT_EQ(NamedMutex::LockFile("RFID"), runtime.path() + "/RFID.lock");
    NamedMutex first, second, other;
    EXPECT_TRUE(first.Acquire("RFID"));
    EXPECT_FALSE(second.Acquire("RFID"));
    EXPECT_TRUE(other.Acquire("DRANVEL"));
    first.Close();
    EXPECT_TRUE(second.Acquire("RFID"));
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(NamedMutex::LockFile("RFID").endsWith("/RFID.lock"));
    EXPECT_TRUE(NamedMutex::LockFile("RFID").startsWith("/tmp/rfid-locks-"));
    qputenv("XDG_RUNTIME_DIR", saved);
}
