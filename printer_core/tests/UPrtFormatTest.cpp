/*
 * Checks the printer command builders (setup, RFID write and issue, label form and hang-tag form)
 * against command texts worked out by hand. A fixture installs a TiniOption as the global gIni,
 * fills its configuration and a label record, and each test changes a few config or record fields
 * before calling funMake_SetupCmd, funMake_RfidCmd, funMake_LabelCmd or funMake_HangTagCmd.
 * Expected forms are split into single commands with commands(), so a mismatch names the command
 * that differs. Korean captions are compared either through dbl(), which builds the two-byte font
 * form on its own, or as code-page bytes through cp949::encode. Later tests cover Print_Kind,
 * offsets, integer limits, length cuts and the EAppError thrown for command characters in raw
 * fields.
 */
#include "UPrtFormat.h"
#include "CodePage.h"
#include "Errors.h"
#include "UCommon.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// The printer's two-byte font form of a text, worked out here independently
// of the routine the builders use: a single-byte character b becomes the
// code-page pair C9, b + 0x81; Korean syllables stay.
QString dbl(const QString& text) {
    // Only code units below 0x80 are turned into pairs. For example, a space (0x20) becomes the
    // bytes C9, A1 and 'A' (0x41) becomes C9, C2, each decoded back through cp949 into one
    // character. Every other character, Korean or not, is copied unchanged.
    QString result;
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            result += cp949::decode(QByteArray("\xC9", 1) + char(c.unicode() + 0x81));
        else
            result += c;
    }
    return result;
}

using Commands = std::vector<std::string>;

// Splits a command text after every "|}" so a failure names the command.
Commands commands(const QString& text) {
    // An empty text gives an empty vector, and a text with no terminator gives one element.
    Commands result;
    qsizetype start = 0;
    // Each search starts just past the previous terminator, and the loop stops when indexOf
    // returns -1. "{C|}{D1|}x" yields "{C|}", "{D1|}" and then "x" from the tail step below.
    for (qsizetype end = text.indexOf("|}"); end >= 0; end = text.indexOf("|}", start)) {
        result.push_back(text.mid(start, end + 2 - start).toStdString());
        // The two characters of the terminator stay with the command they close.
        start = end + 2;
    }
    // Text after the last terminator is kept as a final element, so trailing garbage in builder
    // output still shows up in a comparison.
    if (start < text.size())
        result.push_back(text.mid(start).toStdString());
    return result;
}

// The EPC handed to every builder. It reappears verbatim in the {RB01;...|} command.
const QString kEpc = QStringLiteral("05410D04C1C38D1E1234567890120001");
// This equals the setup command for the fixture's configuration, the first SetupCommands case. It
// prefixes the output whenever a builder is called with its setup flag set.
const QString kSetup = QStringLiteral("{AX;+000,+000,+00|}{AY;+00,0|}{C|}{@003;+0200,0|}{D0510,0940,0320|}");

class PrtFormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp skips the test body, so no test runs against a missing
        // directory.
        ASSERT_TRUE(dir.isValid());
        // The executable path lies inside the temporary directory that the fixture owns.
        ini = std::make_unique<TiniOption>(dir.path() + "/EXE/PELKORA.exe");
        // The builders read their configuration through the global gIni. TearDown clears it before
        // ini is destroyed, so no dangling pointer is left behind.
        gIni = ini.get();
        RConfigInfo& cfg = gIni->FConfigInfo;
        cfg.Print_Kind = 0;
        cfg.Print_XPos = 0;
        cfg.Print_YPos = 0;
        cfg.Print_Density = 0;
        // These values produce kSetup: feeding 200 becomes +0200, and the three label sizes become
        // D0510,0940,0320.
        cfg.Feeding = 200;
        cfg.Label_TotalHeight = 510;
        cfg.Label_Width = 940;
        cfg.Label_Height = 320;
        cfg.Sensor_Type = 0;
        cfg.Print_Speed = "5";
        // Printed as field 001 in its two-byte font form.
        cfg.Print_TopLine = QStringLiteral("국가 자산");

        info.Seq_No = "123456789012";
        info.Tag_HD = "05410D";
        info.Organ_CD = "ABCD1234";
        info.Expand_CD = "01";
        info.Organ_Name = QStringLiteral("한국기관");
        info.Purc_SeqNo = "P2016-000123";
        info.Cat_No = "1234567-001";
        // Stored already in two-byte form, the way the builders receive it. The label prints only
        // its first 13 characters, up to "노트북컴퓨터(휴대용) 1".
        info.Cat_Name = dbl(QStringLiteral("노트북컴퓨터(휴대용) 15인치")); // 16 characters
        // Fifty syllables: the label keeps 43 and the hang tag keeps 13, as
        // ConvertedNamesAreCutToTheirByteLimits checks.
        info.Siz_Name = dbl(QString(50, u'가'));
        info.Chg_Amt = "1,234,567";
        info.Purc_Ymd = "2016-11-03";
        info.Notice = "ABC-D12-34 123456789012 01 P2016-000123";
        info.PC_Lock = "L36";
        info.USER_Lock = "L52";
    }
    // ini and dir are destroyed after this, in reverse order of declaration, so the TiniOption
    // goes before its directory.
    void TearDown() override { gIni = nullptr; }

    RConfigInfo& cfg() { return gIni->FConfigInfo; }

    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir dir;
    std::unique_ptr<TiniOption> ini;
    RLabelInfo info;
};

// --- label setup commands ---------------------------------------------------

struct SetupCase {
    // Copied into Print_Density, Feeding, Label_TotalHeight, Label_Width and Label_Height
    // respectively.
    int density, feeding, totalHeight, width, height;
    const char* expected;
};

// Density is written signed with at least two digits (+00, -03, +123). Feeding is signed with at
// least four (+0200, -0030, +12345). Sizes are zero-padded to four characters with a minus counted
// inside the width, so -5 becomes "00-5". Wider values are never cut: 10000 and the int extremes
// appear whole.
TEST_F(PrtFormatTest, SetupCommands) {
    const SetupCase cases[] = {
        {0, 200, 510, 940, 320, "{AX;+000,+000,+00|}{AY;+00,0|}{C|}{@003;+0200,0|}{D0510,0940,0320|}"},
        {-3, -30, 5, 940, 320, "{AX;+000,+000,+00|}{AY;-03,0|}{C|}{@003;-0030,0|}{D0005,0940,0320|}"},
        {10, 0, 510, 40, 300, "{AX;+000,+000,+00|}{AY;+10,0|}{C|}{@003;+0000,0|}{D0510,0040,0300|}"},
        {123, 12345, 510, 940, 320, "{AX;+000,+000,+00|}{AY;+123,0|}{C|}{@003;+12345,0|}{D0510,0940,0320|}"},
        {-10, -9999, -5, 0, 10000, "{AX;+000,+000,+00|}{AY;-10,0|}{C|}{@003;-9999,0|}{D00-5,0000,10000|}"},
        // CONFIG.INI may hold any int.
        {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), std::numeric_limits<int>::min(),
         std::numeric_limits<int>::max(), std::numeric_limits<int>::min(),
         "{AX;+000,+000,+00|}{AY;-2147483648,0|}{C|}{@003;+2147483647,0|}"
         "{D-2147483648,2147483647,-2147483648|}"},
    };
    // Each case overwrites only these five fields, so the AX part keeps the fixture's zero
    // positions.
    for (const auto& c : cases) {
        cfg().Print_Density = c.density;
        cfg().Feeding = c.feeding;
        cfg().Label_TotalHeight = c.totalHeight;
        cfg().Label_Width = c.width;
        cfg().Label_Height = c.height;
        // The streamed density and feeding identify which case failed.
        EXPECT_EQ(funMake_SetupCmd().toStdString(), c.expected) << c.density << " " << c.feeding;
    }
}

// --- RFID write and issue commands ------------------------------------------

struct RfidCase {
    int mode;
    const char* pcLock;
    int sensor;
    const char* speed;
    const char* epc;
    const char* expected;
};

// Only mode 1 writes the record's PC_Lock, while modes 0 and 2 write L00. Sensor 0 gives 0002 and
// sensor 1 gives 0004. Sensors 2 and -1 drop the XS issue command, while 256 acts like 0 and 257
// like 1. The speed is inserted verbatim between C and 101, so "" gives C101 and "AC" gives
// CAC101. An empty EPC or lock leaves its field empty.
TEST_F(PrtFormatTest, RfidAndIssueCommands) {
    const RfidCase cases[] = {
        {1, "L36", 0, "5", "05410DAB",
         "{XB01;0000,0000,r,T24,G2,L36,B01|}{RB01;05410DAB|}{XS;I,0001,0002C5101|}"},
        {1, "L00", 1, "4", "05410DAB",
         "{XB01;0000,0000,r,T24,G2,L00,B01|}{RB01;05410DAB|}{XS;I,0001,0004C4101|}"},
        {0, "L36", 0, "5", "05410DAB",
         "{XB01;0000,0000,r,T24,G2,L00,B01|}{RB01;05410DAB|}{XS;I,0001,0002C5101|}"},
        {2, "L36", 1, "E", "05410DAB",
         "{XB01;0000,0000,r,T24,G2,L00,B01|}{RB01;05410DAB|}{XS;I,0001,0004CE101|}"},
        {1, "", 0, "5", "05410DAB", "{XB01;0000,0000,r,T24,G2,,B01|}{RB01;05410DAB|}{XS;I,0001,0002C5101|}"},
        {1, "L36", 2, "5", "05410DAB", "{XB01;0000,0000,r,T24,G2,L36,B01|}{RB01;05410DAB|}"},
        {1, "L36", -1, "5", "05410DAB", "{XB01;0000,0000,r,T24,G2,L36,B01|}{RB01;05410DAB|}"},
        {1, "L36", 256, "5", "05410DAB",
         "{XB01;0000,0000,r,T24,G2,L36,B01|}{RB01;05410DAB|}{XS;I,0001,0002C5101|}"},
        {1, "L36", 257, "3", "05410DAB",
         "{XB01;0000,0000,r,T24,G2,L36,B01|}{RB01;05410DAB|}{XS;I,0001,0004C3101|}"},
        {1, "L36", 0, "", "05410DAB",
         "{XB01;0000,0000,r,T24,G2,L36,B01|}{RB01;05410DAB|}{XS;I,0001,0002C101|}"},
        {1, "L36", 0, "AC", "05410DAB",
         "{XB01;0000,0000,r,T24,G2,L36,B01|}{RB01;05410DAB|}{XS;I,0001,0002CAC101|}"},
        {0, "L00", 0, "5", "", "{XB01;0000,0000,r,T24,G2,L00,B01|}{RB01;|}{XS;I,0001,0002C5101|}"},
    };
    // PC_Lock is set on the fixture record each time, so it never carries over from the previous
    // case.
    for (const auto& c : cases) {
        cfg().Sensor_Type = c.sensor;
        cfg().Print_Speed = c.speed;
        info.PC_Lock = c.pcLock;
        EXPECT_EQ(funMake_RfidCmd(c.mode, info, c.epc).toStdString(), c.expected)
            << c.mode << " " << c.sensor;
    }
}

// The builders shorten Cat_Name and Siz_Name in their output. This checks that nothing they do is
// written back into the record passed in.
TEST_F(PrtFormatTest, BuildersLeaveTheCallersRecordAlone) {
    const RLabelInfo before = info;
    funMake_LabelCmd(1, info, kEpc, true);
    funMake_HangTagCmd(0, info, kEpc, true);
    EXPECT_EQ(info.Siz_Name, before.Siz_Name);
    EXPECT_EQ(info.Cat_Name, before.Cat_Name);
    EXPECT_EQ(info.PC_Lock, before.PC_Lock);
}

// --- label form ---------------------------------------------------------------

TEST_F(PrtFormatTest, FieldExampleOnBothModelVariants) {
    // With Print_Kind 0 a field command ends in ",+0000000000".
    cfg().Print_Kind = 0;
    EXPECT_TRUE(funMake_LabelCmd(1, info, kEpc, false)
                    .contains("{PC003;0190,0150,07,07,H,00,B,+0000000000|}{RC003;1234567-001|}"));
    // Print_Kind 1 inserts ",J0101" before that tail in each PC field.
    cfg().Print_Kind = 1;
    EXPECT_TRUE(funMake_LabelCmd(1, info, kEpc, false)
                    .contains("{PC003;0190,0150,07,07,H,00,B,J0101,+0000000000|}{RC003;1234567-001|}"));
}

TEST_F(PrtFormatTest, LabelFormOnB_SX5T) {
    // The tail shared by every PC field under Print_Kind 0.
    const QString T = ",+0000000000|}";
    // The 13-character Cat_Name cut and the 43-character Siz_Name cut of the fixture values.
    const QString catName = dbl(QStringLiteral("노트북컴퓨터(휴대용) 1"));
    const QString sizName = dbl(QString(43, u'가'));
    // Joining the list and splitting it again turns the expectation into the same
    // one-command-per-element shape as the builder output.
    const Commands expected = commands(QStringList{
        "{PC015;0070,0050,08,08,H,00,B" + T,
        "{RC015;" + info.Notice + "|}",
        "{PC001;0065,0092,2,2,51,-01,00,B" + T,
        "{RC001;" + dbl(QStringLiteral("국가 자산")) + "|}",
        "{LC;0060,0120,0880,0280,1,2,010|}",
        "{LC;0060,0160,0880,0160,0,2|}",
        "{LC;0060,0200,0880,0200,0,2|}",
        "{LC;0060,0240,0880,0240,0,2|}",
        "{LC;0180,0120,0180,0280,0,3|}",
        "{LC;0520,0120,0520,0200,0,2|}",
        "{LC;0700,0120,0700,0200,0,3|}",
        "{PC002;0070,0130,2,2,51,+01,00,B" + T,
        "{RC002;" + dbl(QStringLiteral("분류번호")) + "|}",
        "{PC003;0190,0150,07,07,H,00,B" + T,
        "{RC003;1234567-001|}",
        "{PC004;0530,0130,2,2,51,-03,00,B" + T,
        "{RC004;" + dbl(QStringLiteral("구입(납품)단가")) + "|}",
        "{PC005;0752,0150,07,07,H,00,B" + T,
        "{RC005;1,234,567|}",
        "{PC006;0070,0170,2,2,51,-01,00,B" + T,
        "{RC006;" + dbl(QStringLiteral("물 품 명")) + "|}",
        "{PC007;0190,0170,2,2,51,-04,00,B" + T,
        "{RC007;" + catName + "|}",
        "{PC008;0530,0170,2,2,51,-03,00,B" + T,
        "{RC008;" + dbl(QStringLiteral("구입(납품)일자")) + "|}",
        "{PC009;0742,0190,07,07,H,00,B" + T,
        "{RC009;2016-11-03|}",
        "{PC010;0070,0210,2,2,51,-01,00,B" + T,
        "{RC010;" + dbl(QStringLiteral("규 격 명")) + "|}",
        "{PC011;0190,0210,2,2,51,-03,00,B" + T,
        "{RC011;" + sizName + "|}",
        "{PC012;0070,0250,2,2,51,-01,00,B" + T,
        "{RC012;" + dbl(QStringLiteral("비    고")) + "|}",
        "{PC013;0190,0270,07,07,H,-02,00,B" + T,
        "{RC013;" + info.Notice + "|}",
        "{PC014;0665,0285,15,15,51,-06,00,B" + T,
        "{RC014;" + dbl(QStringLiteral("이 물품은 한국기관 자산 입니다 ")) + "|}",
        "{XB01;0000,0000,r,T24,G2,L36,B01|}",
        "{RB01;" + kEpc + "|}",
        "{XS;I,0001,0002C5101|}",
    }
                                           .join(QString()));
    // Mode 1 without setup: no {C|} and no test mark. The RFID part uses lock L36 and, with sensor
    // 0 and speed 5, the issue command 0002C5101.
    EXPECT_EQ(commands(funMake_LabelCmd(1, info, kEpc, false)), expected);
}

// Against the Print_Kind 0 form, every coordinate moves by X 100 and Y 20, so PC015 at 0070,0050
// lands at 0170,0070. Line widths grow from 2 and 3 to 3 and 4, and PC002 turns from +01 to -01.
// {C|} follows the setup, and mode 0 adds the PC016 test mark.
TEST_F(PrtFormatTest, LabelFormOnB_SA4TWithSetupTestMarkAndOffsets) {
    cfg().Print_Kind = 1;
    cfg().Print_XPos = 100;
    cfg().Print_YPos = 20;
    cfg().Sensor_Type = 1;
    cfg().Print_Speed = "4";
    // Print_Kind 1 tail with the extra J0101 parameter.
    const QString T = ",J0101,+0000000000|}";
    const Commands expected =
        commands(kSetup +
                 QStringList{
                     "{C|}",
                     "{PC015;0170,0070,08,08,H,00,B" + T,
                     "{RC015;" + info.Notice + "|}",
                     "{PC001;0165,0112,2,2,51,-01,00,B" + T,
                     "{RC001;" + dbl(QStringLiteral("국가 자산")) + "|}",
                     "{PC016;0725,0105,3,3,51,-01,00,B" + T,
                     "{RC016;" + dbl(QStringLiteral("[테스트 발행]")) + "|}",
                     "{LC;0160,0140,0980,0300,1,3,010|}",
                     "{LC;0160,0180,0980,0180,0,4|}",
                     "{LC;0160,0220,0980,0220,0,4|}",
                     "{LC;0160,0260,0980,0260,0,4|}",
                     "{LC;0280,0140,0280,0300,0,4|}",
                     "{LC;0620,0140,0620,0220,0,4|}",
                     "{LC;0800,0140,0800,0220,0,4|}",
                     "{PC002;0170,0150,2,2,51,-01,00,B" + T,
                     "{RC002;" + dbl(QStringLiteral("분류번호")) + "|}",
                     "{PC003;0290,0170,07,07,H,00,B" + T,
                     "{RC003;1234567-001|}",
                     "{PC004;0630,0150,2,2,51,-03,00,B" + T,
                     "{RC004;" + dbl(QStringLiteral("구입(납품)단가")) + "|}",
                     "{PC005;0852,0170,07,07,H,00,B" + T,
                     "{RC005;1,234,567|}",
                     "{PC006;0170,0190,2,2,51,-01,00,B" + T,
                     "{RC006;" + dbl(QStringLiteral("물 품 명")) + "|}",
                     "{PC007;0290,0190,2,2,51,-04,00,B" + T,
                     "{RC007;" + dbl(QStringLiteral("노트북컴퓨터(휴대용) 1")) + "|}",
                     "{PC008;0630,0190,2,2,51,-03,00,B" + T,
                     "{RC008;" + dbl(QStringLiteral("구입(납품)일자")) + "|}",
                     "{PC009;0842,0210,07,07,H,00,B" + T,
                     "{RC009;2016-11-03|}",
                     "{PC010;0170,0230,2,2,51,-01,00,B" + T,
                     "{RC010;" + dbl(QStringLiteral("규 격 명")) + "|}",
                     "{PC011;0290,0230,2,2,51,-03,00,B" + T,
                     "{RC011;" + dbl(QString(43, u'가')) + "|}",
                     "{PC012;0170,0270,2,2,51,-01,00,B" + T,
                     "{RC012;" + dbl(QStringLiteral("비    고")) + "|}",
                     "{PC013;0290,0290,07,07,H,-02,00,B" + T,
                     "{RC013;" + info.Notice + "|}",
                     "{PC014;0765,0305,15,15,51,-06,00,B" + T,
                     "{RC014;" + dbl(QStringLiteral("이 물품은 한국기관 자산 입니다 ")) + "|}",
                     "{XB01;0000,0000,r,T24,G2,L00,B01|}",
                     "{RB01;" + kEpc + "|}",
                     "{XS;I,0001,0004C4101|}",
                 }
                     .join(QString()));
    // Mode 0 writes L00 in place of PC_Lock. Sensor 1 with speed 4 gives 0004C4101.
    EXPECT_EQ(commands(funMake_LabelCmd(0, info, kEpc, true)), expected);
}

// --- hang-tag form ------------------------------------------------------------

TEST_F(PrtFormatTest, HangTagOnB_SX5TWithTestMark) {
    // The hang tag has no notice or top-line fields and begins with its box. The PC016 test mark
    // sits between fields 008 and 009, and mode 0 gives lock L00.
    const QString T = ",+0000000000|}";
    const Commands expected = commands(QStringList{
        "{LC;0235,0000,0685,0200,1,2,010|}",
        "{LC;0235,0040,0685,0040,0,2|}",
        "{LC;0235,0080,0685,0080,0,2|}",
        "{LC;0235,0120,0685,0120,0,2|}",
        "{LC;0235,0160,0685,0160,0,2|}",
        "{LC;0395,0000,0395,0200,0,3|}",
        "{PC002;0240,0010,2,2,51,+01,00,B" + T,
        "{RC002;" + dbl(QStringLiteral("분 류 번 호")) + "|}",
        "{PC003;0405,0030,07,07,H,00,B" + T,
        "{RC003;1234567-001|}",
        "{PC004;0240,0050,2,2,51,-06,00,B" + T,
        "{RC004;" + dbl(QStringLiteral("취 득 일 자")) + "|}",
        "{PC005;0407,0070,07,07,H,00,B" + T,
        "{RC005;2016-11-03|}",
        "{PC006;0240,0090,2,2,51,-01,00,B" + T,
        "{RC006;" + dbl(QStringLiteral("규  격  명")) + "|}",
        "{PC007;0405,0090,2,2,51,-03,00,B" + T,
        "{RC007;" + dbl(QString(13, u'가')) + "|}",
        "{PC008;0240,0130,2,2,51,-01,00,B" + T,
        "{RC008;" + dbl(QStringLiteral("비      고")) + "|}",
        "{PC016;0405,0130,2,2,51,-03,00,B" + T,
        "{RC016;" + QStringLiteral("테스트발행") + "|}",
        "{PC009;0405,0150,07,07,H,-02,00,B" + T,
        "{RC009;" + info.Notice + "|}",
        "{PC010;0240,0170,2,2,51,-01,00,B" + T,
        "{RC010;" + QStringLiteral("구입일련번호") + "|}",
        "{PC011;0405,0190,07,07,H,00,B" + T,
        "{RC011;P2016-000123|}",
        "{XB01;0000,0000,r,T24,G2,L00,B01|}",
        "{RB01;" + kEpc + "|}",
        "{XS;I,0001,0002C5101|}",
    }
                                           .join(QString()));
    // No setup and Print_Kind 0, so the output starts directly with the first {LC;...}.
    EXPECT_EQ(commands(funMake_HangTagCmd(0, info, kEpc, false)), expected);
}

// The same form shifted by 100 and 20 with thicker lines. Mode 1 drops the test mark and writes
// the record's L36 lock.
TEST_F(PrtFormatTest, HangTagOnB_SA4TWithSetupAndOffsets) {
    cfg().Print_Kind = 1;
    cfg().Print_XPos = 100;
    cfg().Print_YPos = 20;
    // Same tail as the Print_Kind 1 label form.
    const QString T = ",J0101,+0000000000|}";
    const Commands expected = commands(kSetup +
                                       QStringList{
                                           "{C|}",
                                           "{LC;0335,0020,0785,0220,1,3,010|}",
                                           "{LC;0335,0060,0785,0060,0,4|}",
                                           "{LC;0335,0100,0785,0100,0,4|}",
                                           "{LC;0335,0140,0785,0140,0,4|}",
                                           "{LC;0335,0180,0785,0180,0,4|}",
                                           "{LC;0495,0020,0495,0220,0,4|}",
                                           "{PC002;0340,0030,2,2,51,-01,00,B" + T,
                                           "{RC002;" + dbl(QStringLiteral("분 류 번 호")) + "|}",
                                           "{PC003;0505,0050,07,07,H,00,B" + T,
                                           "{RC003;1234567-001|}",
                                           "{PC004;0340,0070,2,2,51,-06,00,B" + T,
                                           "{RC004;" + dbl(QStringLiteral("취 득 일 자")) + "|}",
                                           "{PC005;0507,0090,07,07,H,00,B" + T,
                                           "{RC005;2016-11-03|}",
                                           "{PC006;0340,0110,2,2,51,-01,00,B" + T,
                                           "{RC006;" + dbl(QStringLiteral("규  격  명")) + "|}",
                                           "{PC007;0505,0110,2,2,51,-03,00,B" + T,
                                           "{RC007;" + dbl(QString(13, u'가')) + "|}",
                                           "{PC008;0340,0150,2,2,51,-01,00,B" + T,
                                           "{RC008;" + dbl(QStringLiteral("비      고")) + "|}",
                                           "{PC009;0505,0170,07,07,H,-02,00,B" + T,
                                           "{RC009;" + info.Notice + "|}",
                                           "{PC010;0340,0190,2,2,51,-01,00,B" + T,
                                           "{RC010;" + QStringLiteral("구입일련번호") + "|}",
                                           "{PC011;0505,0210,07,07,H,00,B" + T,
                                           "{RC011;P2016-000123|}",
                                           "{XB01;0000,0000,r,T24,G2,L36,B01|}",
                                           "{RB01;" + kEpc + "|}",
                                           "{XS;I,0001,0002C5101|}",
                                       }
                                           .join(QString()));
    // The setup flag puts kSetup first, then {C|}, because Print_Kind is 1.
    EXPECT_EQ(commands(funMake_HangTagCmd(1, info, kEpc, true)), expected);
}

// --- model variants, beginnings, offsets, limits -------------------------------

TEST_F(PrtFormatTest, ModelChoiceUsesTheLowByteOfPrintKind) {
    // Both builders share one signature, so they can be iterated as function pointers.
    for (auto build : {&funMake_LabelCmd, &funMake_HangTagCmd}) {
        cfg().Print_Kind = 0;
        const Commands sx5t = commands(build(0, info, kEpc, true));
        // Print_Kind 2 must give exactly the Print_Kind 0 commands.
        cfg().Print_Kind = 2; // B-EX4T draws like the B-SX5T
        EXPECT_EQ(commands(build(0, info, kEpc, true)), sx5t);
        cfg().Print_Kind = 1;
        const Commands sa4t = commands(build(0, info, kEpc, true));
        EXPECT_NE(sa4t, sx5t);
        // 257 shares its low byte with 1 and must give exactly the Print_Kind 1 commands.
        cfg().Print_Kind = 257;
        EXPECT_EQ(commands(build(0, info, kEpc, true)), sa4t);
    }
}

struct BeginningCase {
    int kind;
    bool setup;
    bool hangTag;
    QString start;
};

// Setup text comes first when requested, then {C|} only for Print_Kind 1. A label then starts at
// PC015 and a hang tag at its box line with x 0235.
TEST_F(PrtFormatTest, WhatATagTextBeginsWith) {
    const BeginningCase cases[] = {
        {0, false, false, "{PC015;"},         {0, false, true, "{LC;0235,"},
        {0, true, false, kSetup + "{PC015;"}, {1, false, false, "{C|}{PC015;"},
        {1, false, true, "{C|}{LC;0235,"},    {1, true, true, kSetup + "{C|}{LC;0235,"},
    };
    for (const auto& c : cases) {
        cfg().Print_Kind = c.kind;
        const QString text =
            c.hangTag ? funMake_HangTagCmd(1, info, kEpc, c.setup) : funMake_LabelCmd(1, info, kEpc, c.setup);
        // The first 120 characters of the output are printed so a failure shows where it diverged.
        EXPECT_TRUE(text.startsWith(c.start))
            << c.kind << c.setup << c.hangTag << " " << text.left(120).toStdString();
    }
}

// With offsets 100 and 20 the box has the same corners on both models. Only the line width, 2 or
// 3, differs.
TEST_F(PrtFormatTest, BoxWithOffsetsOnBothModels) {
    cfg().Print_XPos = 100;
    cfg().Print_YPos = 20;
    EXPECT_TRUE(funMake_LabelCmd(1, info, kEpc, false).contains("{LC;0160,0140,0980,0300,1,2,010|}"));
    cfg().Print_Kind = 1;
    EXPECT_TRUE(funMake_LabelCmd(1, info, kEpc, false).contains("{LC;0160,0140,0980,0300,1,3,010|}"));
}

// The label box starts at x 60 and spans to 880. With X -100, 60 - 100 = -40 is padded to "0-40"
// and 880 - 100 = 780. With X 9500 the right edge 10380 is written in five digits. With Y -200,
// 120 - 200 = -80 becomes "0-80".
TEST_F(PrtFormatTest, NegativeAndWideCoordinatesAreWrittenWhole) {
    cfg().Print_XPos = -100;
    EXPECT_TRUE(funMake_LabelCmd(1, info, kEpc, false).contains("{LC;0-40,0120,0780,0280,1,2,010|}"));
    cfg().Print_XPos = 9500;
    cfg().Print_YPos = -200;
    EXPECT_TRUE(funMake_LabelCmd(1, info, kEpc, false).contains("{LC;9560,0-80,10380,0080,1,2,010|}"));
    // Positions at the ends of the Integer range: the offset is added exactly.
    cfg().Print_XPos = std::numeric_limits<int>::max();
    // 2147483647 + 60 = 2147483707 and -2147483648 + 120 = -2147483528 both lie outside int, so
    // the expected text requires sums in a wider type.
    cfg().Print_YPos = std::numeric_limits<int>::min();
    EXPECT_TRUE(funMake_LabelCmd(1, info, kEpc, false)
                    .contains("{LC;2147483707,-2147483528,2147484527,-2147483368,1,2,010|}"));
    // The hang tag's PC011 at 405,190 shifts to 2147484052 and -2147483458 the same way.
    EXPECT_TRUE(funMake_HangTagCmd(1, info, kEpc, false)
                    .contains("{PC011;2147484052,-2147483458,07,07,H,00,B,+0000000000|}"));
}

struct AmountCase {
    const char* amount;
    const char* x;
};

// The x of field 005 is 860 minus 12 per character. "1,234,567" has 9 characters, so 860 - 108 =
// 752. "0" gives 848, "" stays at 860, and 18 characters give 644.
TEST_F(PrtFormatTest, AmountIsRightAligned) {
    const AmountCase cases[] = {
        {"1,234,567", "0752"}, {"", "0860"}, {"0", "0848"}, {"12,345,678,901,234", "0644"}};
    for (const auto& c : cases) {
        info.Chg_Amt = c.amount;
        EXPECT_TRUE(funMake_LabelCmd(1, info, kEpc, false)
                        .contains(QStringLiteral("{PC005;%1,0150,07,07,H,00,B,+0000000000|}{RC005;%2|}")
                                      .arg(c.x, c.amount)))
            << c.amount;
    }
}

TEST_F(PrtFormatTest, EmptyFieldsGiveEmptyDataCommands) {
    // A value-initialised record, so every string field is empty.
    info = RLabelInfo{};
    cfg().Print_TopLine.clear();
    // An empty EPC as well, so RB01 and the lock field come out empty.
    const QString label = funMake_LabelCmd(1, info, "", false);
    for (const char* empty : {"{RC001;|}", "{RC003;|}", "{RC005;|}", "{RC007;|}", "{RC009;|}", "{RC011;|}",
                              "{RC013;|}", "{RC015;|}", "{RB01;|}", "{XB01;0000,0000,r,T24,G2,,B01|}"})
        EXPECT_TRUE(label.contains(empty)) << empty;
    // Field 014 keeps its fixed sentence, with an empty organ name leaving two spaces together.
    EXPECT_TRUE(label.contains("{RC014;" + dbl(QStringLiteral("이 물품은  자산 입니다 ")) + "|}"));
    const QString hangTag = funMake_HangTagCmd(1, info, "", false);
    for (const char* empty : {"{RC003;|}", "{RC005;|}", "{RC007;|}", "{RC009;|}", "{RC011;|}"})
        EXPECT_TRUE(hangTag.contains(empty)) << empty;
}

struct LimitCase {
    int sourceCharacters;
    int labelCharacters;
    int hangTagCharacters;
};

// Each case gives the source length and the expected length of Siz_Name on the label and on the
// hang tag. Shorter values pass whole, and zero gives an empty field.
TEST_F(PrtFormatTest, ConvertedNamesAreCutToTheirByteLimits) {
    const LimitCase cases[] = {{50, 43, 13}, {43, 43, 13}, {13, 13, 13}, {12, 12, 12}, {1, 1, 1}, {0, 0, 0}};
    for (const auto& c : cases) {
        info.Cat_Name = dbl(QString(c.sourceCharacters, u'나'));
        info.Siz_Name = dbl(QString(c.sourceCharacters, u'가'));
        const QString label = funMake_LabelCmd(1, info, kEpc, false);
        // Cat_Name on the label is cut at 13 characters, the same as Siz_Name on the hang tag.
        EXPECT_TRUE(label.contains("{RC007;" + QString(std::min(c.sourceCharacters, 13), u'나') + "|}"));
        EXPECT_TRUE(label.contains("{RC011;" + QString(c.labelCharacters, u'가') + "|}"))
            << c.sourceCharacters;
        EXPECT_TRUE(funMake_HangTagCmd(1, info, kEpc, false)
                        .contains("{RC007;" + QString(c.hangTagCharacters, u'가') + "|}"))
            << c.sourceCharacters;
    }
}

// --- bytes of the Korean texts -----------------------------------------------

struct BytesCase {
    // Each case picks the builder, the mode and the field number, together with the bytes expected
    // after code-page encoding.
    bool hangTag;
    int mode;
    const char* field;
    const char* hex;
};

// The comparison is made on bytes, so it checks the exact encoding sent and not only the QString
// content. Field 016 is tested with mode 0 because only that mode prints it.
TEST_F(PrtFormatTest, KoreanTextsAreSentAsTheseCodePageBytes) {
    const BytesCase cases[] = {
        {false, 1, "002", "BAD0B7F9B9F8C8A3"},
        {false, 1, "004", "B1B8C0D4C9A9B3B3C7B0C9AAB4DCB0A1"},
        {false, 1, "006", "B9B0C9A1C7B0C9A1B8ED"},
        {false, 1, "008", "B1B8C0D4C9A9B3B3C7B0C9AAC0CFC0DA"},
        {false, 1, "010", "B1D4C9A1B0DDC9A1B8ED"},
        {false, 1, "012", "BAF1C9A1C9A1C9A1C9A1B0ED"},
        {false, 1, "014", "C0CCC9A1B9B0C7B0C0BAC9A1C7D1B1B9B1E2B0FCC9A1C0DABBEAC9A1C0D4B4CFB4D9C9A1"},
        {false, 0, "016", "C9DCC5D7BDBAC6AEC9A1B9DFC7E0C9DE"},
        {true, 1, "002", "BAD0C9A1B7F9C9A1B9F8C9A1C8A3"},
        {true, 1, "004", "C3EBC9A1B5E6C9A1C0CFC9A1C0DA"},
        {true, 1, "006", "B1D4C9A1C9A1B0DDC9A1C9A1B8ED"},
        {true, 1, "008", "BAF1C9A1C9A1C9A1C9A1C9A1C9A1B0ED"},
        {true, 0, "016", "C5D7BDBAC6AEB9DFC7E0"},
        {true, 1, "010", "B1B8C0D4C0CFB7C3B9F8C8A3"},
    };
    for (const auto& c : cases) {
        const QString text = c.hangTag ? funMake_HangTagCmd(c.mode, info, kEpc, false)
                                       : funMake_LabelCmd(c.mode, info, kEpc, false);
        // The hex is turned into raw bytes and wrapped in the field's command frame.
        const QByteArray wanted = "{RC" + QByteArray(c.field) + ";" + QByteArray::fromHex(c.hex) + "|}";
        // The whole command text is encoded, then searched for the framed bytes.
        EXPECT_TRUE(cp949::encode(text).contains(wanted)) << c.hangTag << " " << c.field;
    }
}

// Only mode 0 prints field 016. Modes 1 and 2 leave it out of both forms.
TEST_F(PrtFormatTest, TestMarkOnlyInTestIssues) {
    EXPECT_FALSE(funMake_LabelCmd(1, info, kEpc, false).contains("{PC016;"));
    EXPECT_FALSE(funMake_HangTagCmd(1, info, kEpc, false).contains("{PC016;"));
    EXPECT_FALSE(funMake_LabelCmd(2, info, kEpc, false).contains("{PC016;"));
    EXPECT_TRUE(funMake_LabelCmd(0, info, kEpc, false).contains("{PC016;"));
    EXPECT_TRUE(funMake_HangTagCmd(0, info, kEpc, false).contains("{PC016;"));
}

// --- input that would break the command --------------------------------------

struct BadInputCase {
    // Points at the QString member to corrupt. label and hangTag say whether that builder prints
    // the field: Chg_Amt only on the label and Purc_SeqNo only on the hang tag.
    QString RLabelInfo::*field;
    const char* name;
    bool label;
    bool hangTag;
};

TEST_F(PrtFormatTest, CommandCharactersInRawFieldsAreRefused) {
    const BadInputCase fields[] = {
        {&RLabelInfo::Notice, "Notice", true, true},          {&RLabelInfo::Cat_No, "Cat_No", true, true},
        {&RLabelInfo::Chg_Amt, "Chg_Amt", true, false},       {&RLabelInfo::Purc_Ymd, "Purc_Ymd", true, true},
        {&RLabelInfo::Purc_SeqNo, "Purc_SeqNo", false, true}, {&RLabelInfo::PC_Lock, "PC_Lock", true, true},
    };
    // QString(QChar(0)) is needed because a C string literal would end at the NUL. The last entry
    // is text that would close the field and open another command.
    const QString bad[] = {"{", "|", "}", "\x1b", "\r", "\n", QString(QChar(0)), "\x7f", "1|}{WS"};
    for (const auto& f : fields) {
        for (const QString& b : bad) {
            // A fresh copy of the fixture record for each bad value, so only one field is ever
            // wrong.
            RLabelInfo tag = info;
            // The bad character sits between ordinary characters, so a check of the ends alone
            // would miss it.
            tag.*f.field = "12" + b + "34";
            for (bool hangTag : {false, true}) {
                const bool used = hangTag ? f.hangTag : f.label;
                auto build = [&] {
                    return hangTag ? funMake_HangTagCmd(1, tag, kEpc, true)
                                   : funMake_LabelCmd(1, tag, kEpc, true);
                };
                // A builder that does not print the field must accept it unchanged.
                if (!used) {
                    EXPECT_NO_THROW(build()) << f.name;
                    continue;
                }
                try {
                    build();
                    // Reached only when the build returned without throwing.
                    ADD_FAILURE() << f.name << " accepted " << hangTag;
                } catch (const EAppError& e) {
                    // The error message must name the offending field.
                    EXPECT_TRUE(e.message().contains(f.name)) << e.message().toStdString();
                }
            }
        }
    }
}

TEST_F(PrtFormatTest, CommandCharactersInTheEpcAreRefused) {
    // Tab, CR and LF are refused along with the braces and bar, in every builder and in every mode
    // used here.
    for (const char* epc : {"05410D{", "05410D|1", "}", "05410D\t", "05410D\r\n"}) {
        EXPECT_THROW(funMake_RfidCmd(0, info, epc), EAppError) << epc;
        EXPECT_THROW(funMake_LabelCmd(0, info, epc, false), EAppError) << epc;
        EXPECT_THROW(funMake_HangTagCmd(1, info, epc, false), EAppError) << epc;
    }
}

TEST_F(PrtFormatTest, CommandCharactersInThePrintSpeedAreRefused) {
    for (const char* speed : {"|}{XX", "5{", "}", "5\r\n", "\t"}) {
        cfg().Print_Speed = speed;
        // The speed is checked for both issue-command sensors, including 256, which acts like 0.
        for (int sensor : {0, 1, 256}) {
            cfg().Sensor_Type = sensor;
            EXPECT_THROW(funMake_RfidCmd(1, info, kEpc), EAppError) << speed;
            EXPECT_THROW(funMake_LabelCmd(0, info, kEpc, true), EAppError) << speed;
            EXPECT_THROW(funMake_HangTagCmd(1, info, kEpc, false), EAppError) << speed;
        }
        // A sensor without an issue command does not use the speed.
        cfg().Sensor_Type = 2;
        // Sensor 2 writes no XS command, so a bad speed passes without an error.
        EXPECT_FALSE(funMake_RfidCmd(1, info, kEpc).contains("XS;"));
    }
    // The last bad speed, a lone tab, is still set when this block runs.
    try {
        cfg().Sensor_Type = 0;
        funMake_RfidCmd(1, info, kEpc);
        FAIL() << "no error";
    } catch (const EAppError& error) {
        // The message starts with the field's name followed by a space.
        EXPECT_TRUE(error.message().startsWith("Print_Speed "));
    }
}

// Mode 0 writes L00 instead of PC_Lock, so a bad lock goes unchecked there. Mode 1 prints the lock
// and throws.
TEST_F(PrtFormatTest, LockCodeOfATestIssueIsNotUsedSoNotChecked) {
    info.PC_Lock = "L36|}{XX";
    EXPECT_TRUE(funMake_RfidCmd(0, info, "AB").startsWith("{XB01;0000,0000,r,T24,G2,L00,B01|}{RB01;AB|}"));
    EXPECT_THROW(funMake_RfidCmd(1, info, "AB"), EAppError);
}

// Field 001 carries the top line and field 014 the organ name, and both pass through the two-byte
// conversion. The expectation rests on the conversion turning braces and bars into pairs before
// the text is framed.
TEST_F(PrtFormatTest, ConvertedFieldsMayHoldCommandCharacters) {
    // The two-byte font form of "{", "|" and "}" holds no command character.
    info.Organ_Name = "A{|}B";
    cfg().Print_TopLine = "{WS|}";
    const QString text = funMake_LabelCmd(1, info, kEpc, false);
    // The top line appears in its converted form inside field 001.
    EXPECT_TRUE(text.contains("{RC001;" + dbl("{WS|}") + "|}"));
    // No raw command opening from either converted value is left in the output.
    EXPECT_FALSE(text.contains("{WS"));
}

} // namespace
