/*
 * Table-driven GoogleTest checks for the tag-issuing helpers, each pairing fixed inputs with exact
 * expected text. They cover four areas: packing an organisation code, serial and expand code into
 * a hex EPC; choosing a tag's serial from a grid cell by mode; formatting elapsed milliseconds;
 * and building label records. Parameterised suites run the same assertion once per table row.
 * Plain tests cover the inputs that must throw EConvertError. The EPC cases read the global
 * gTagHeader.
 */
#include "Errors.h"
#include "TagCodes.h"
#include "TagRecord.h"
#include "UCommon.h"

#include <gtest/gtest.h>

// One row: the three inputs to procMake_EPC and the exact hex string it must return.
struct EpcCase {
    const char* organ;
    const char* serial;
    const char* expand;
    const char* epc;
};

class EpcTable : public ::testing::TestWithParam<EpcCase> {};

// Every expected EPC begins with 05410D, the same text checked as Tag_HD in the label test below.
TEST_P(EpcTable, PacksSixAndFourBitCodes) {
    const EpcCase& c = GetParam();
    EXPECT_EQ(procMake_EPC(gTagHeader, c.organ, c.serial, c.expand), QString(c.epc));
}

// The expected output shortens with the organisation code: 32 hex characters for 8 characters, 30
// for 7 and 28 for 5.
INSTANTIATE_TEST_SUITE_P(
    OrganCodeLengths, EpcTable,
    ::testing::Values(
        // 8 characters: 104 bits, 26 digits; the serial and expand code show through.
        EpcCase{"ABC12345", "000000000123", "01", "05410D0420F1CB3D3500000000012301"},
        EpcCase{"ABC12345", "000000000042", "00", "05410D0420F1CB3D3500000000004200"},
        // small letters are upper-cased first
        EpcCase{"abc12345", "999999999999", "01", "05410D0420F1CB3D3599999999999901"},
        // 7 characters: 98 bits, 24.5 digits round to the even 24: the last two bits go.
        EpcCase{"ABC1234", "000000000123", "01", "05410D0420F1CB3D000000000048C0"},
        // 5 characters: 86 bits, 21.5 digits round to 22: the last digit is a 2-bit group.
        EpcCase{"AB123", "000000001000", "00", "05410D042C72CC00000000400000"}));

// A letter in either the serial ("12X") or the expand code ("0L") must throw rather than be
// packed.
TEST(Epc, RejectsANonDigitInTheSerial) {
    EXPECT_THROW(procMake_EPC(gTagHeader, "ABC12345", "00000000012X", "01"), EConvertError);
    EXPECT_THROW(procMake_EPC(gTagHeader, "ABC12345", "000000000123", "0L"), EConvertError);
}

// organ defaults to "ABC12345", so only rows testing other code lengths pass it.
struct SerialCase {
    int mode;
    int row;
    const char* cell;
    SerialChoice::Kind kind;
    const char* serial;
    bool clear;
    const char* organ = "ABC12345";
};

// GoogleTest uses this to name a failing row; it prints only the inputs, not the expected results.
void PrintTo(const SerialCase& c, std::ostream* os) {
    *os << "mode " << c.mode << ", row " << c.row << ", cell \"" << c.cell << "\", organisation " << c.organ;
}

class SerialTable : public ::testing::TestWithParam<SerialCase> {};

// All three outputs are checked, so a Draw row must also return an empty serial.
TEST_P(SerialTable, SettlesTheSerial) {
    const SerialCase& c = GetParam();
    const SerialChoice choice = chooseSerial(c.mode, c.row, c.cell, c.organ);
    EXPECT_EQ(choice.kind, c.kind);
    EXPECT_EQ(choice.serial, QString(c.serial));
    EXPECT_EQ(choice.clearTagId, c.clear);
}

// A cell holds the organisation code, a 12-digit serial and a 2-character expand code. For
// example, "ABC1234500000000004201" in mode 1 yields serial 42, which is below 100, so the result
// is Draw with clearTagId true. A blank cell also gives Draw, but with clearTagId false.
INSTANTIATE_TEST_SUITE_P(
    Cases, SerialTable,
    ::testing::Values(
        // test tags: the row number, or the serial the row already carries
        SerialCase{0, 7, "", SerialChoice::RowNumber, "000000000007", false},
        SerialCase{0, 150, "   ", SerialChoice::RowNumber, "000000000150", false},
        SerialCase{0, 3, "ABC1234500000000004201", SerialChoice::Kept, "000000000042", false},
        // real tags: a test serial (below 100) is never kept
        SerialCase{1, 3, "ABC1234500000000004201", SerialChoice::Draw, "", true},
        SerialCase{1, 3, "ABC1234500000000009900", SerialChoice::Draw, "", true},
        SerialCase{1, 3, "ABC1234500000000010000", SerialChoice::Kept, "000000000100", false},
        SerialCase{1, 150, "ABC1234500000000015001", SerialChoice::Kept, "000000000150", false},
        // past 2^31: still a number
        SerialCase{1, 3, "ABC1234599999999999901", SerialChoice::Kept, "999999999999", false},
        SerialCase{1, 3, "", SerialChoice::Draw, "", false},
        SerialCase{1, 3, "  ", SerialChoice::Draw, "", false},
        // organisation codes of other lengths: the kept serial is the 12
        // characters after the code, not characters 9 to 20
        SerialCase{1, 3, "ABC123400000000123401", SerialChoice::Kept, "000000001234", false, "ABC1234"},
        SerialCase{1, 3, "AB12300000000015001", SerialChoice::Kept, "000000000150", false, "AB123"},
        SerialCase{0, 3, "ABC123400000000000701", SerialChoice::Kept, "000000000007", false, "ABC1234"},
        SerialCase{0, 3, "AB12300000000000300", SerialChoice::Kept, "000000000003", false, "AB123"}));

// In mode 1, a non-digit serial throws instead of falling back to Draw.
TEST(Serial, RealTagWithGarbledSerialIsAConversionError) {
    EXPECT_THROW(chooseSerial(1, 1, "ABC12345XXXXXXXXXXXX01", "ABC12345"), EConvertError);
}

// The format is hours:minutes:seconds:milliseconds, zero-padded. For example, 3723045 ms gives
// 01:02:03:045.
TEST(GetTime, FormatsElapsedTime) {
    EXPECT_EQ(GetTime(0), "00:00:00:000");
    EXPECT_EQ(GetTime(1500), "00:00:01:500");
    EXPECT_EQ(GetTime(((1 * 60 + 2) * 60 + 3) * 1000 + 45), "01:02:03:045");
}

// For this label form with the identity's flag set, Notice groups the organisation code 3-3-2 and
// adds the serial, the expand code and " : " plus the first row text. The size separators ×, ∼ and
// ~ become "-". Locks come out as L36 and L52.
TEST(TagRecord, LabelFormManagementTextAndLockCodes) {
    const TagRowTexts row{"P-77", "1234-56", "책상", "10×20∼30~40", "1234567", "20150312"};
    const TagIdentity who{"ABC12345", "기관", "01", "000000000123", true};
    const RLabelInfo info = makeLabelInfo(row, who, TAG_FORM_LABEL);
    EXPECT_EQ(info.Notice, "ABC-123-45-000000000123-01 : P-77");
    EXPECT_EQ(info.Siz_Name, ToDoubleByteStr("10-20-30-40"));
    EXPECT_EQ(info.Cat_Name, ToDoubleByteStr("책상"));
    EXPECT_EQ(info.Chg_Amt, "1,234,567");
    EXPECT_EQ(info.Purc_Ymd, "2015-03-12");
    EXPECT_EQ(info.PC_Lock, "L36");
    EXPECT_EQ(info.USER_Lock, "L52");
    EXPECT_EQ(info.Tag_HD, "05410D");
    EXPECT_TRUE(info.Siz_No.isEmpty() && info.PC_DATA.isEmpty() && info.EPC_PW.isEmpty());
}

// With this form and identity, Notice omits the expand code and row text. Locks are L00, and a
// 30-character size name is cut to 26.
TEST(TagRecord, HangTagCutsTheSizeNameAt26Bytes) {
    const TagRowTexts row{"P-77", "1", "x", QString(30, QChar('S')), "1,000", "2015-03-12"};
    const TagIdentity who{"ABC12345", "기관", "00", "000000000150", false};
    const RLabelInfo info = makeLabelInfo(row, who, TAG_FORM_HANG_TAG);
    EXPECT_EQ(info.Notice, "ABC-123-45-000000000150");
    EXPECT_EQ(info.Siz_Name, ToDoubleByteStr(QString(26, QChar('S'))));
    EXPECT_EQ(info.PC_Lock, "L00");
    EXPECT_EQ(info.USER_Lock, "L00");
}

// An empty date gives "--", and surrounding spaces are trimmed. regroupAmount accepts text that is
// already grouped, but rejects empty, non-numeric, infinite, NaN and oversized values.
TEST(TagRecord, DatesAndAmounts) {
    EXPECT_EQ(formatPurchaseDate(""), "--");
    EXPECT_EQ(formatPurchaseDate(" 2015-03-12 "), "2015-03-12");
    EXPECT_EQ(regroupAmount("1,234,567"), "1,234,567");
    EXPECT_EQ(regroupAmount("0"), "0");
    EXPECT_THROW(regroupAmount(""), EConvertError);
    EXPECT_THROW(regroupAmount("12a"), EConvertError);
    EXPECT_THROW(regroupAmount("inf"), EConvertError);
    EXPECT_THROW(regroupAmount("nan"), EConvertError);
    EXPECT_THROW(regroupAmount("1e30"), EConvertError);
}
