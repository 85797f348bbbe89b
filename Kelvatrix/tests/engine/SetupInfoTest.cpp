/*
 * Tests CSetupInfo, which keeps a 28-byte port block and a 316-byte form block and moves them to
 * and from files under C:\DODIRO\SET as raw byte images. Each test builds the expected bytes with
 * Le32 and Image, writes a file with PutFile, and compares the structs byte for byte through
 * BytesOf. The fixture deletes the whole folder before and after every test, so each test starts
 * with no files. Load returns 1 whenever a file was read, even a short or empty one, and 0 when it
 * was missing, after setting defaults. Save returns 1 or 0 and leaves no ".tmp" file behind either
 * way.
 */
#include "SetupInfo.h"

#include "WinFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Golden images, built from the field tables: 32-bit little-endian integers,
// then the text zero-padded to its field's width.
std::string Le32(int value) {
    // Emits the low byte first, so 8000 (0x1F40) gives 40 1F 00 00, and -5, taken as unsigned,
    // gives FB FF FF FF.
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>((static_cast<unsigned>(value) >> (8 * i)) & 0xFF);
    }
    return bytes;
}

std::string Image(const std::vector<int>& numbers, const std::string& text, size_t width) {
    std::string bytes;
    for (int number : numbers) {
        bytes += Le32(number);
    }
    return bytes + text + std::string(width - text.size(), '\0');
}

const std::string kDefaultPortImage = Image({3, 1, 8000}, "127.0.0.1", 16);
const std::string kDefaultFormImage = Image({0, 5, 510, 940, 460, 110, 5, -5, 0, 0, 0, 0, 20, 10, 3},
                                            "{Z2;3,42400200054000520+000100000000000|}{Z0|}", 256);

template <typename Block> std::string BytesOf(const Block& block) {
    // Copies the struct's raw memory, so these comparisons also check that the blocks have no
    // padding and keep their fields in file order.
    return std::string(reinterpret_cast<const char*>(&block), sizeof block);
}

class SetupInfoTest : public ::testing::Test {
protected:
    void SetUp() override { test::RemoveTree("C:\\DODIRO"); }
    void TearDown() override { test::RemoveTree("C:\\DODIRO"); }

    // Creates both folder levels first, ignoring the result when they already exist, because the
    // fixture removed them.
    static void PutFile(const char* path, const std::string& bytes) {
        CreateDirectoryA("C:\\DODIRO", nullptr);
        CreateDirectoryA("C:\\DODIRO\\SET", nullptr);
        ASSERT_TRUE(test::WriteBytes(path, bytes));
    }
};

TEST_F(SetupInfoTest, EachFieldIsReadFromItsPlaceInTheFile) {
    // The negative values at the stop-position and density places check that the sign survives the
    // read.
    const std::vector<int> values = {1, 8, 3, 4, 5, -6, 7, -8, 9, 10, 1, 4, 13, 14, 5};
    PutFile(kSetupFormPath, Image(values, "CMD", 256));
    PutFile(kSetupPortPath, Image({2, 5, 9100}, "10.1.2.3", 16));
    CSetupInfo setup;
    ASSERT_EQ(setup.LoadFormInfo(), 1);
    ASSERT_EQ(setup.LoadPortInfo(), 1);
    const SETUP_FORM& f = setup.m_FormInfo;
    const std::vector<int> fields = {f.nModel,   f.nTagForm,  f.nPitch,   f.nWidth, f.nHeight,
                                     f.nStopPos, f.nTimeOut,  f.nDensity, f.nPosX,  f.nPosY,
                                     f.nSensor,  f.nTagMaker, f.nRetry,   f.nPower, f.nSpeed};
    // The vectors compare in declaration order, so value i must come from byte offset 4*i of the
    // file.
    EXPECT_EQ(fields, values);
    EXPECT_EQ(FieldText(f.szModuleCmd), "CMD");
    EXPECT_EQ(setup.m_PortInfo.nKind, 2);
    EXPECT_EQ(setup.m_PortInfo.nComPort, 5);
    EXPECT_EQ(setup.m_PortInfo.nTcpPort, 9100);
    EXPECT_EQ(FieldText(setup.m_PortInfo.szIPAddress), "10.1.2.3");
}

TEST_F(SetupInfoTest, NewObjectHoldsZeros) {
    CSetupInfo setup;
    EXPECT_EQ(BytesOf(setup.m_PortInfo), std::string(28, '\0'));
    EXPECT_EQ(BytesOf(setup.m_FormInfo), std::string(316, '\0'));
}

TEST_F(SetupInfoTest, DefaultsMatchTheirImagesByteForByte) {
    CSetupInfo setup;
    // The 0x55 fill exposes any byte the Set functions skip, including the zero padding after each
    // text.
    std::memset(&setup.m_PortInfo, 0x55, sizeof setup.m_PortInfo);
    std::memset(&setup.m_FormInfo, 0x55, sizeof setup.m_FormInfo);
    setup.SetDefaultPort();
    setup.SetDefaultForm();
    EXPECT_EQ(BytesOf(setup.m_PortInfo), kDefaultPortImage);
    EXPECT_EQ(BytesOf(setup.m_FormInfo), kDefaultFormImage);
}

TEST_F(SetupInfoTest, MissingFilesGiveDefaultsAndZero) {
    CSetupInfo setup;
    EXPECT_EQ(setup.LoadFormInfo(), 0);
    EXPECT_EQ(setup.LoadPortInfo(), 0);
    EXPECT_EQ(BytesOf(setup.m_FormInfo), kDefaultFormImage);
    EXPECT_EQ(BytesOf(setup.m_PortInfo), kDefaultPortImage);
}

TEST_F(SetupInfoTest, SaveCreatesFoldersAndWritesExactImages) {
    CSetupInfo setup;
    setup.SetDefaultForm();
    setup.SetDefaultPort();
    EXPECT_EQ(setup.SaveFormInfo(), 1);
    EXPECT_EQ(setup.SavePortInfo(), 1);
    EXPECT_EQ(test::ReadBytes(kSetupFormPath), kDefaultFormImage);
    EXPECT_EQ(test::ReadBytes(kSetupPortPath), kDefaultPortImage);
    EXPECT_FALSE(test::FileExists(std::string(kSetupFormPath) + ".tmp"));
    EXPECT_FALSE(test::FileExists(std::string(kSetupPortPath) + ".tmp"));
}

TEST_F(SetupInfoTest, RoundTripKeepsEveryByte) {
    // Values outside the dialog's ranges are kept as they are: nothing corrects them.
    const std::string form = Image({7, 8, 1200, 1000, 800, -9999, 10, 10, -3, 4, 1, 9, 255, 18, 8},
                                   "{Z2;3,42400200054000520+000100000000000|}{Z0|}", 256);
    const std::string port = Image({2, 5, 9100}, "192.168.100.200", 16);
    PutFile(kSetupFormPath, form);
    PutFile(kSetupPortPath, port);

    CSetupInfo loaded;
    EXPECT_EQ(loaded.LoadFormInfo(), 1);
    EXPECT_EQ(loaded.LoadPortInfo(), 1);
    EXPECT_EQ(BytesOf(loaded.m_FormInfo), form);
    EXPECT_EQ(loaded.m_FormInfo.nModel, 7);
    EXPECT_EQ(loaded.m_FormInfo.nTagMaker, 9);
    EXPECT_EQ(loaded.m_FormInfo.nStopPos, -9999);
    EXPECT_EQ(FieldText(loaded.m_PortInfo.szIPAddress), "192.168.100.200");

    // Removing the tree between load and save checks that Save creates both folders itself.
    test::RemoveTree("C:\\DODIRO");
    EXPECT_EQ(loaded.SaveFormInfo(), 1);
    EXPECT_EQ(loaded.SavePortInfo(), 1);
    EXPECT_EQ(test::ReadBytes(kSetupFormPath), form);
    EXPECT_EQ(test::ReadBytes(kSetupPortPath), port);
}

TEST_F(SetupInfoTest, ShortPortFileFillsOnlyItsBytes) {
    PutFile(kSetupPortPath, Le32(2) + Le32(4) + Le32(9100));
    CSetupInfo setup;
    EXPECT_EQ(setup.LoadPortInfo(), 1);
    EXPECT_EQ(setup.m_PortInfo.nKind, 2);
    EXPECT_EQ(setup.m_PortInfo.nComPort, 4);
    EXPECT_EQ(setup.m_PortInfo.nTcpPort, 9100);
    // The file ends before the address, so those 16 bytes keep the zeros set by the constructor.
    EXPECT_EQ(std::string(setup.m_PortInfo.szIPAddress, 16), std::string(16, '\0'));
}

TEST_F(SetupInfoTest, ShortFormFileKeepsTheTailAsItWas) {
    CSetupInfo setup;
    setup.SetDefaultForm();
    // Only the first 8 bytes come from the file. Load does not reset the block first, so the rest
    // keeps the defaults set above.
    PutFile(kSetupFormPath, Le32(1) + Le32(8));
    EXPECT_EQ(setup.LoadFormInfo(), 1);
    EXPECT_EQ(BytesOf(setup.m_FormInfo), Le32(1) + Le32(8) + kDefaultFormImage.substr(8));
}

TEST_F(SetupInfoTest, EmptyFileChangesNothing) {
    // An empty file still counts as read (1) and leaves the constructed zeros untouched.
    PutFile(kSetupPortPath, "");
    CSetupInfo setup;
    EXPECT_EQ(setup.LoadPortInfo(), 1);
    EXPECT_EQ(BytesOf(setup.m_PortInfo), std::string(28, '\0'));
}

TEST_F(SetupInfoTest, LongFilesAreReadOnlyToTheBlockSize) {
    const std::string port = Image({1, 3, 8000}, "10.0.0.1", 16);
    const std::string form = kDefaultFormImage;
    // The 100 trailing 0x7F bytes must not reach the blocks: each read stops at the block's size.
    PutFile(kSetupPortPath, port + std::string(100, '\x7F'));
    PutFile(kSetupFormPath, form + std::string(100, '\x7F'));
    CSetupInfo setup;
    EXPECT_EQ(setup.LoadPortInfo(), 1);
    EXPECT_EQ(setup.LoadFormInfo(), 1);
    EXPECT_EQ(BytesOf(setup.m_PortInfo), port);
    EXPECT_EQ(BytesOf(setup.m_FormInfo), form);
}

TEST_F(SetupInfoTest, TextFieldsWithoutTerminatorEndAtTheirWidth) {
    // Sixteen '9' characters fill the address field with no terminator, so FieldText has to stop
    // at the field width.
    const std::string address(16, '9');
    const std::string command(256, 'Z');
    PutFile(kSetupPortPath, Le32(2) + Le32(1) + Le32(9100) + address);
    // The first 60 bytes are the fifteen integers, and the 256 'Z' bytes fill the command text
    // with no terminator.
    PutFile(kSetupFormPath, kDefaultFormImage.substr(0, 60) + command);
    CSetupInfo setup;
    EXPECT_EQ(setup.LoadPortInfo(), 1);
    EXPECT_EQ(setup.LoadFormInfo(), 1);
    EXPECT_EQ(FieldText(setup.m_PortInfo.szIPAddress), address);
    EXPECT_EQ(FieldText(setup.m_FormInfo.szModuleCmd), command);
    // And the image is still saved as it was read.
    EXPECT_EQ(setup.SavePortInfo(), 1);
    EXPECT_EQ(test::ReadBytes(kSetupPortPath), Le32(2) + Le32(1) + Le32(9100) + address);
}

TEST_F(SetupInfoTest, FailedSaveLeavesTheOldFileAndNoTemporary) {
    const std::string old = Image({1, 2, 3}, "1.2.3.4", 16);
    PutFile(kSetupPortPath, old);
    // Another process holds the file open without sharing.
    HANDLE held = CreateFileA(kSetupPortPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    CSetupInfo setup;
    setup.SetDefaultPort();
    EXPECT_EQ(setup.SavePortInfo(), 0);
    CloseHandle(held);
    // After the failed save, the old image is still there byte for byte.
    EXPECT_EQ(test::ReadBytes(kSetupPortPath), old);
    EXPECT_FALSE(test::FileExists(std::string(kSetupPortPath) + ".tmp"));
}

TEST_F(SetupInfoTest, SaveOverAFolderFails) {
    CreateDirectoryA("C:\\DODIRO", nullptr);
    CreateDirectoryA("C:\\DODIRO\\SET", nullptr);
    // A folder with the form file's name makes the save fail. No temporary file may be left beside
    // it.
    CreateDirectoryA(kSetupFormPath, nullptr);
    CSetupInfo setup;
    setup.SetDefaultForm();
    EXPECT_EQ(setup.SaveFormInfo(), 0);
    EXPECT_FALSE(test::FileExists(std::string(kSetupFormPath) + ".tmp"));
}

TEST_F(SetupInfoTest, SetInfoCopiesWholeBlocksAndIgnoresNull) {
    CSetupInfo source;
    source.SetDefaultForm();
    source.SetDefaultPort();
    CSetupInfo target;
    // Null pointers are ignored, so the target keeps its zeroed blocks.
    target.SetFormInfo(nullptr);
    target.SetPortInfo(nullptr);
    EXPECT_EQ(BytesOf(target.m_FormInfo), std::string(316, '\0'));
    target.SetFormInfo(&source.m_FormInfo);
    target.SetPortInfo(&source.m_PortInfo);
    EXPECT_EQ(BytesOf(target.m_FormInfo), kDefaultFormImage);
    EXPECT_EQ(BytesOf(target.m_PortInfo), kDefaultPortImage);
}

} // namespace
