/*
 * Tests the builders that fill command lists with printer command text. MakeSetupCommand fills the
 * format list from a SETUP_FORM, MakeIssueCommand fills the issue list, MakeRFIDCommand fills the
 * RFID list, and MakeLayoutA and MakeLayoutE fill the data list. CTagCommand joins all four lists
 * into one text. Each command is a "{...|}" string. The tests read a list back through GetString
 * and split it at each "|}". Every builder replaces what the list held, which is why an "old"
 * command added first never appears. A command longer than 4095 bytes makes a builder return
 * kTextRefused and leave the list as it was. Expected texts are golden strings compared byte for
 * byte.
 */
#include "TagTemplates.h"
#include "TagCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string TextOf(const CCommandList& list) {
    // 16384 bytes is enough for any list built here. GetString must report success (1) for the
    // text to be trusted.
    std::vector<char> buffer(16384, '\0');
    EXPECT_EQ(list.GetString(buffer.data(), static_cast<int>(buffer.size())), 1);
    // Building from data() stops at the first NUL, which is the end of the written text.
    return std::string(buffer.data());
}

std::vector<std::string> CommandsOf(const CCommandList& list) {
    std::vector<std::string> commands;
    const std::string text = TextOf(list);
    for (size_t start = 0; start < text.size();) {
        // Every command ends in "|}", so each piece runs through the next "|}". For example,
        // "{C|}{D0510,0940,0460|}" splits into two commands.
        const size_t end = text.find("|}", start) + 2;
        commands.push_back(text.substr(start, end - start));
        start = end;
    }
    return commands;
}

// The default form's integers, in order: 0, 5, 510, 940, 460, 110, 5, -5, 0, 0, 0, 0, 20, 10, 3.
SETUP_FORM DefaultForm() {
    CSetupInfo setup;
    setup.SetDefaultForm();
    return setup.m_FormInfo;
}

// ---- label setup ----------------------------------------------------------

TEST(MakeSetupCommandTest, DefaultFormGivesTheFiveSetupCommands) {
    CFormatList list;
    list.AddCommand("old");
    // Density -5 becomes "{AY;-05,0|}", stop position 110 becomes "+0110", and pitch, width and
    // height become four-digit groups. "old" is gone, so the list was replaced.
    EXPECT_EQ(MakeSetupCommand(list, DefaultForm()), 1);
    EXPECT_EQ(CommandsOf(list), (std::vector<std::string>{"{AX;+000,+000,+00|}", "{AY;-05,0|}", "{C|}",
                                                          "{@003;+0110,0|}", "{D0510,0940,0460|}"}));
}

TEST(MakeSetupCommandTest, DensityStopPositionAndSizeByTheirSign) {
    struct Case {
        int density, stopPos, pitch, width, height;
        const char* densityCommand;
        const char* stopCommand;
        const char* sizeCommand;
    };
    // Density and stop position always carry a sign, with '+' for zero, padded to 2 and 4 digits.
    // The size takes no '+', and -1 pads to "-001", four characters counting the sign.
    const Case cases[] = {
        {0, 0, 510, 940, 460, "{AY;+00,0|}", "{@003;+0000,0|}", "{D0510,0940,0460|}"},
        {10, 9999, 1200, 1000, 800, "{AY;+10,0|}", "{@003;+9999,0|}", "{D1200,1000,0800|}"},
        {-1, -1, 5, 6, 7, "{AY;-01,0|}", "{@003;-0001,0|}", "{D0005,0006,0007|}"},
        {-10, -30, 510, 940, 460, "{AY;-10,0|}", "{@003;-0030,0|}", "{D0510,0940,0460|}"},
        {-5, -9999, 510, 940, 460, "{AY;-05,0|}", "{@003;-9999,0|}", "{D0510,0940,0460|}"},
        // Values beyond the widths are written whole, never cut.
        {123, 12345, 12345, -1, 0, "{AY;+123,0|}", "{@003;+12345,0|}", "{D12345,-001,0000|}"},
    };
    for (const Case& c : cases) {
        SETUP_FORM form = DefaultForm();
        form.nDensity = c.density;
        form.nStopPos = c.stopPos;
        form.nPitch = c.pitch;
        form.nWidth = c.width;
        form.nHeight = c.height;
        // The print position is not part of any command.
        form.nPosX = 77;
        form.nPosY = -77;
        CFormatList list;
        MakeSetupCommand(list, form);
        EXPECT_EQ(CommandsOf(list), (std::vector<std::string>{"{AX;+000,+000,+00|}", c.densityCommand, "{C|}",
                                                              c.stopCommand, c.sizeCommand}));
    }
}

TEST(MakeSetupCommandTest, PrinterModelAndTagFormChangeNoCommand) {
    // Only nModel (0 versus 1) and nTagForm (5 versus 8) differ between the two forms.
    SETUP_FORM b_sx5t = DefaultForm();
    SETUP_FORM b_sa4tp = DefaultForm();
    b_sa4tp.nModel = 1;
    b_sa4tp.nTagForm = 8;
    CFormatList setupOfSx5t, setupOfSa4tp;
    CIssueList issueOfSx5t, issueOfSa4tp;
    MakeSetupCommand(setupOfSx5t, b_sx5t);
    MakeSetupCommand(setupOfSa4tp, b_sa4tp);
    MakeIssueCommand(issueOfSx5t, b_sx5t);
    MakeIssueCommand(issueOfSa4tp, b_sa4tp);
    EXPECT_EQ(TextOf(setupOfSx5t), TextOf(setupOfSa4tp));
    EXPECT_EQ(TextOf(issueOfSx5t), TextOf(issueOfSa4tp));
}

// ---- issue ----------------------------------------------------------------

TEST(MakeIssueCommandTest, SensorAndSpeedChooseTheCommand) {
    struct Case {
        int sensor, speed;
        const char* command; // null: no issue command
    };
    // Sensor 0 writes "0002" and sensor 1 writes "0004". Speeds 3, 5 and 8 appear as their own
    // digit. Any other sensor or speed gives an empty list, but the call still returns 1.
    const Case cases[] = {
        {0, 3, "{XS;I,0001,0002C3101|}"},
        {0, 5, "{XS;I,0001,0002C5101|}"},
        {0, 8, "{XS;I,0001,0002C8101|}"},
        {1, 3, "{XS;I,0001,0004C3101|}"},
        {1, 5, "{XS;I,0001,0004C5101|}"},
        {1, 8, "{XS;I,0001,0004C8101|}"},
        {0, 4, nullptr},
        {1, 0, nullptr},
        {2, 3, nullptr},
        {-1, 5, nullptr},
    };
    for (const Case& c : cases) {
        SETUP_FORM form = DefaultForm();
        form.nSensor = c.sensor;
        form.nSpeed = c.speed;
        CIssueList list;
        list.AddCommand("old");
        EXPECT_EQ(MakeIssueCommand(list, form), 1);
        // Streaming sensor and speed names the failing case.
        EXPECT_EQ(CommandsOf(list),
                  c.command ? std::vector<std::string>{c.command} : std::vector<std::string>{})
            << c.sensor << "/" << c.speed;
    }
}

// ---- RFID write -----------------------------------------------------------

TEST(MakeRFIDCommandTest, LockedWriteCarriesTransformedPasswordAndLocks) {
    CRFIDList list;
    // With lock 1, the first command carries the transformed password ("09AFGHYZgy" becomes
    // "09AF000Zgy") with L04. The second command carries it unchanged with L20. PC and EPC are
    // joined after "U2=", and the user data goes into RB02.
    EXPECT_EQ(MakeRFIDCommand(list, "3000", "05410D0123", "USERDATA", "09AFGHYZgy", 1), 1);
    EXPECT_EQ(CommandsOf(list), (std::vector<std::string>{
                                    "{XB01;0000,0000,r,T24,G2,09AF000Zgy,L04,B01,U2=300005410D0123|}",
                                    "{XB02;0000,0000,r,T24,G2,09AFGHYZgy,L20,B03|}",
                                    "{RB02;USERDATA|}",
                                }));
}

TEST(MakeRFIDCommandTest, UnlockedWriteIgnoresThePassword) {
    CRFIDList list;
    // With lock 0, both commands show L00 and have no password field at all.
    EXPECT_EQ(MakeRFIDCommand(list, "3000", "05410D0123", "U", "SECRET", 0), 1);
    EXPECT_EQ(CommandsOf(list), (std::vector<std::string>{
                                    "{XB01;0000,0000,r,T24,G2,L00,B01,U2=300005410D0123|}",
                                    "{XB02;0000,0000,r,T24,G2,L00,B03|}",
                                    "{RB02;U|}",
                                }));
}

TEST(TransformPasswordTest, OnlyUpperCaseGToYBecomeZero) {
    EXPECT_EQ(TransformPassword("0123456789ABCDEF"), "0123456789ABCDEF");
    EXPECT_EQ(TransformPassword("GHIJKLMNOPQRSTUVWXY"), std::string(19, '0'));
    EXPECT_EQ(TransformPassword("Zabcghxyz-_ "), "Zabcghxyz-_ ");
    // A byte of 0x81 or above is copied together with the byte after it, so an uppercase letter
    // only turns to '0' when it stands alone. A lone lead byte at the end is copied as it is.
    EXPECT_EQ(TransformPassword("\xB0\xA1G"), "\xB0\xA1"
                                              "0");
    // A double-byte character whose trail byte is "G" to "Y" stays whole.
    EXPECT_EQ(TransformPassword("\x81GA\x81YG"), "\x81GA\x81Y0");
    EXPECT_EQ(TransformPassword("\x81"), "\x81");
    EXPECT_EQ(TransformPassword(""), "");
}

TEST(MakeRFIDCommandTest, TooLongCommandIsRefusedAndTheListKept) {
    // "{XB01;0000,0000,r,T24,G2,L00,B01,U2=" + PC + EPC + "|}" must fit 4095 bytes.
    const std::string prefix = "{XB01;0000,0000,r,T24,G2,L00,B01,U2=";
    // The prefix is 36 bytes, so room = 4095 - 36 - 2 ("|}") - 4 ("3000") = 4053 bytes of EPC,
    // giving a command of exactly 4095 bytes.
    const int room = 4095 - static_cast<int>(prefix.size()) - 2 - 4;
    {
        CRFIDList list;
        EXPECT_EQ(MakeRFIDCommand(list, "3000", std::string(room, 'E').c_str(), "U", "", 0), 1);
        EXPECT_EQ(CommandsOf(list).front().size(), 4095u);
    }
    struct Case {
        std::string pc, epc, user, password;
        int lock;
    };
    const std::string huge(4100, 'A');
    // Each case overflows in one place: an EPC one byte too long, a huge PC, a huge user text, or
    // a huge password with lock set.
    const Case refused[] = {
        {"3000", std::string(room + 1, 'E'), "U", "", 0},
        {huge, "E", "U", "", 0},
        {"3000", "E", huge, "", 0},
        {"3000", "E", "U", huge, 1},
    };
    for (const Case& c : refused) {
        CRFIDList list;
        list.AddCommand("{RB02;before|}");
        EXPECT_EQ(
            MakeRFIDCommand(list, c.pc.c_str(), c.epc.c_str(), c.user.c_str(), c.password.c_str(), c.lock),
            kTextRefused);
        // A refused call leaves the earlier command in place.
        EXPECT_EQ(TextOf(list), "{RB02;before|}");
    }
}

// ---- layouts --------------------------------------------------------------

// The golden texts of the four forms for the fields below: lines and boxes of
// each form, then every printed field's format and data command. Type 1 data
// is in the printer's two-byte font codes (each single byte b as C9, b+81).
const TagFields kFields = [] {
    TagFields fields;
    fields.szMngNo = "A1";
    fields.szPrice = "123";
    fields.szAtclNm = "\xC3\xA5\xBB\xF3"; // 책상
    fields.szDate = "09";
    fields.szSpecNm = "S";
    fields.szNote = "N";
    fields.szEtc = "E";
    return fields;
}();

const std::string kLayoutALabel =
    "{LC;0040,0140,0860,0300,1,2|}"
    "{LC;0040,0180,0860,0180,0,2|}"
    "{LC;0040,0220,0860,0220,0,2|}"
    "{LC;0040,0260,0860,0260,0,2|}"
    "{LC;0160,0140,0160,0260,0,3|}"
    "{LC;0500,0140,0500,0220,0,3|}"
    "{LC;0680,0140,0680,0220,0,3|}"
    "{PC002;0050,0150,2,2,51,-01,00,B,+0000000000|}{RC002;\xB0\xFC\xB8\xAE\xB9\xF8\xC8\xA3|}"
    "{PC003;0170,0150,2,2,51,-01,00,B,+0000000000|}{RC003;\xC9\xC2\xC9\xB2|}"
    "{PC004;0510,0150,2,2,51,-01,00,B,+0000000000|}{RC004;\xC3\xEB\xB5\xE6\xB4\xDC\xB0\xA1|}"
    "{PC005;0804,0150,2,2,51,-01,00,B,+0000000000|}{RC005;\xC9\xB2\xC9\xB3\xC9\xB4|}"
    "{PC006;0050,0190,2,2,51,-01,00,B,+0000000000|}{RC006;\xC7\xB0\xC9\xA1\xC9\xA1\xC9\xA1\xC9\xA1\xB8\xED|}"
    "{PC007;0170,0190,2,2,51,-01,00,B,+0000000000|}{RC007;\xC3\xA5\xBB\xF3|}"
    "{PC008;0510,0190,2,2,51,-01,00,B,+0000000000|}{RC008;\xC3\xEB\xB5\xE6\xC0\xCF\xC0\xDA|}"
    "{PC009;0722,0190,2,2,51,-01,00,B,+0000000000|}{RC009;\xC9\xB1\xC9\xBA|}"
    "{PC010;0050,0230,2,2,51,-01,00,B,+0000000000|}{RC010;\xB1\xD4\xC9\xA1\xB0\xDD\xC9\xA1\xB8\xED|}"
    "{PC011;0170,0230,2,2,51,-01,00,B,+0000000000|}{RC011;\xC9\xD4|}"
    "{PC012;0315,0270,2,2,51,-01,00,B,+0000000000|}{RC012;\xC9\xC6|}";
// The hang tag of layout A has seven lines and no PC012 field.
const std::string kLayoutAHangTag =
    "{LC;0030,0135,0515,0330,1,2|}"
    "{LC;0040,0145,0505,0320,1,2|}"
    "{LC;0040,0180,0505,0180,0,2|}"
    "{LC;0040,0215,0505,0215,0,2|}"
    "{LC;0040,0250,0505,0250,0,2|}"
    "{LC;0040,0285,0505,0285,0,2|}"
    "{LC;0145,0145,0145,0320,0,3|}"
    "{PC002;0043,0152,2,2,51,-01,00,B,+0000000000|}{RC002;\xB0\xFC\xB8\xAE\xB9\xF8\xC8\xA3|}"
    "{PC003;0155,0152,2,2,51,-01,00,B,+0000000000|}{RC003;\xC9\xC2\xC9\xB2|}"
    "{PC004;0043,0295,2,2,51,-01,00,B,+0000000000|}{RC004;\xC3\xEB\xB5\xE6\xB4\xDC\xB0\xA1|}"
    "{PC005;0462,0295,2,2,51,-01,00,B,+0000000000|}{RC005;\xC9\xB2\xC9\xB3\xC9\xB4|}"
    "{PC006;0043,0188,2,2,51,-01,00,B,+0000000000|}{RC006;\xC7\xB0\xC9\xA1\xC9\xA1\xC9\xA1\xC9\xA1\xB8\xED|}"
    "{PC007;0155,0188,2,2,51,-01,00,B,+0000000000|}{RC007;\xC3\xA5\xBB\xF3|}"
    "{PC008;0043,0257,2,2,51,-01,00,B,+0000000000|}{RC008;\xC3\xEB\xB5\xE6\xC0\xCF\xC0\xDA|}"
    "{PC009;0359,0257,2,2,51,-01,00,B,+0000000000|}{RC009;\xC9\xB1\xC9\xBA|}"
    "{PC010;0043,0223,2,2,51,-01,00,B,+0000000000|}{RC010;\xB1\xD4\xC9\xA1\xB0\xDD\xC9\xA1\xB8\xED|}"
    "{PC011;0155,0223,2,2,51,-01,00,B,+0000000000|}{RC011;\xC9\xD4|}"
    "";
const std::string kLayoutELabel =
    "{LC;0050,0135,0910,0335,1,2|}"
    "{LC;0050,0175,0910,0175,0,2|}"
    "{LC;0050,0215,0910,0215,0,2|}"
    "{LC;0050,0255,0910,0255,0,2|}"
    "{LC;0050,0295,0910,0295,0,2|}"
    "{LC;0180,0135,0180,0295,0,3|}"
    "{LC;0520,0135,0520,0215,0,3|}"
    "{LC;0635,0135,0635,0215,0,3|}"
    "{PC002;0070,0150,2,2,51,-01,00,B,+0000000000|}{RC002;\xBA\xD0\xB7\xF9\xB9\xF8\xC8\xA3|}"
    "{PC003;0190,0165,07,07,H,00,B,+0000000000|}{RC003;A1|}"
    "{PC004;0530,0150,2,2,51,-01,00,B,+0000000000|}{RC004;\xC3\xEB\xB5\xE6\xB4\xDC\xB0\xA1|}"
    "{PC005;0806,0165,07,07,H,00,B,+0000000000|}{RC005;123|}"
    "{PC006;0070,0190,2,2,51,-01,00,B,+0000000000|}{RC006;\xC7\xB0\xC9\xA1\xC9\xA1\xC9\xA1\xC9\xA1\xB8\xED|}"
    "{PC007;0190,0190,2,2,51,-01,00,B,+0000000000|}{RC007;\xC3\xA5\xBB\xF3|}"
    "{PC008;0530,0190,2,2,51,-01,00,B,+0000000000|}{RC008;\xC3\xEB\xB5\xE6\xC0\xCF\xC0\xDA|}"
    "{PC009;0642,0190,2,2,51,-01,00,B,+0000000000|}{RC009;\xC9\xB1\xC9\xBA|}"
    "{PC010;0070,0230,2,2,51,-01,00,B,+0000000000|}{RC010;\xB1\xD4\xC9\xA1\xB0\xDD\xC9\xA1\xB8\xED|}"
    "{PC011;0190,0230,2,2,51,-01,00,B,+0000000000|}{RC011;\xC9\xD4|}"
    "{PC012;0070,0310,2,2,51,-01,00,B,+0000000000|}{RC012;\xC9\xC6|}"
    "{PC013;0070,0270,2,2,51,-01,00,B,+0000000000|}{RC013;\xBA\xF1\xC9\xA1\xC9\xA1\xC9\xA1\xC9\xA1\xB0\xED|}"
    "{PC014;0190,0270,2,2,51,-01,00,B,+0000000000|}{RC014;\xC9\xCF|}";
// The empty strings mark where PC004, PC005, PC013 and PC014 would be. The hang tag of layout E
// leaves them out.
const std::string kLayoutEHangTag =
    "{LC;0010,0145,0475,0345,1,2|}"
    "{LC;0010,0185,0475,0185,0,2|}"
    "{LC;0010,0225,0475,0225,0,2|}"
    "{LC;0010,0265,0475,0265,0,2|}"
    "{LC;0010,0305,0475,0305,0,2|}"
    "{LC;0120,0145,0120,0305,0,3|}"
    "{PC002;0020,0160,2,2,51,-01,00,B,+0000000000|}{RC002;\xBA\xD0\xB7\xF9\xB9\xF8\xC8\xA3|}"
    "{PC003;0130,0175,07,07,H,00,B,+0000000000|}{RC003;A1|}"
    ""
    ""
    "{PC006;0020,0200,2,2,51,-01,00,B,+0000000000|}{RC006;\xC7\xB0\xC9\xA1\xC9\xA1\xC9\xA1\xC9\xA1\xB8\xED|}"
    "{PC007;0130,0200,2,2,51,-01,00,B,+0000000000|}{RC007;\xC3\xA5\xBB\xF3|}"
    "{PC008;0020,0280,2,2,51,-01,00,B,+0000000000|}{RC008;\xC3\xEB\xB5\xE6\xC0\xCF\xC0\xDA|}"
    "{PC009;0130,0280,2,2,51,-01,00,B,+0000000000|}{RC009;\xC9\xB1\xC9\xBA|}"
    "{PC010;0020,0240,2,2,51,-01,00,B,+0000000000|}{RC010;\xB1\xD4\xC9\xA1\xB0\xDD\xC9\xA1\xB8\xED|}"
    "{PC011;0130,0240,2,2,51,-01,00,B,+0000000000|}{RC011;\xC9\xD4|}"
    "{PC012;0020,0320,2,2,51,-01,00,B,+0000000000|}{RC012;\xC9\xC6|}"
    ""
    "";

using LayoutBuilder = int (*)(CDataList&, int, const TagFields&);

// Pairs a builder and tag kind with the golden text it must give. name becomes the test's suffix.
struct LayoutCase {
    const char* name;
    LayoutBuilder build;
    int tagKind;
    const std::string* golden;
};

class LayoutGoldenTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutGoldenTest, GivesTheGoldenBytes) {
    const LayoutCase& c = GetParam();
    CDataList list;
    list.AddCommand("old");
    EXPECT_EQ(c.build(list, c.tagKind, kFields), 1);
    EXPECT_EQ(TextOf(list), *c.golden);
}

// Kinds 5 and 7 give the same label text, while kind 8 gives the hang tag.
INSTANTIATE_TEST_SUITE_P(Forms, LayoutGoldenTest,
                         ::testing::Values(LayoutCase{"ALabelKind5", MakeLayoutA, 5, &kLayoutALabel},
                                           LayoutCase{"ALabelKind7", MakeLayoutA, 7, &kLayoutALabel},
                                           LayoutCase{"AHangTagKind8", MakeLayoutA, 8, &kLayoutAHangTag},
                                           LayoutCase{"ELabelKind5", MakeLayoutE, 5, &kLayoutELabel},
                                           LayoutCase{"ELabelKind7", MakeLayoutE, 7, &kLayoutELabel},
                                           LayoutCase{"EHangTagKind8", MakeLayoutE, 8, &kLayoutEHangTag}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             return std::string(info.param.name);
                         });

std::string WithoutLines(const std::string& layout) {
    std::string text = layout;
    for (size_t at; (at = text.find("{LC;")) != std::string::npos;) {
        // Erases each line command from "{LC;" through its "|}", leaving only the field commands.
        text.erase(at, text.find("|}", at) + 2 - at);
    }
    return text;
}

TEST(LayoutTest, UnknownTagKindDrawsNoLinesAndPrintsTheLabelFields) {
    CDataList list;
    // Kinds 6 and 0 are neither label nor hang tag, so no line commands appear, but the fields sit
    // at the label positions.
    EXPECT_EQ(MakeLayoutA(list, 6, kFields), 1);
    EXPECT_EQ(TextOf(list), WithoutLines(kLayoutALabel));
    // The same list is reused. The match against the E text alone shows MakeLayoutE replaced the A
    // commands.
    EXPECT_EQ(MakeLayoutE(list, 0, kFields), 1);
    EXPECT_EQ(TextOf(list), WithoutLines(kLayoutELabel));
}

TEST(LayoutTest, AbsentTextLeavesItsFieldOutEmptyTextPrintsEmptyData) {
    TagFields fields = kFields;
    // A null name drops both PC007 and RC007. An empty remark still gives its format and an empty
    // data command.
    fields.szAtclNm = nullptr;
    fields.szEtc = "";
    CDataList list;
    MakeLayoutA(list, 5, fields);
    const std::string text = TextOf(list);
    EXPECT_EQ(text.find("PC007"), std::string::npos);
    EXPECT_EQ(text.find("RC007"), std::string::npos);
    EXPECT_NE(text.find("{PC012;0315,0270,2,2,51,-01,00,B,+0000000000|}{RC012;|}"), std::string::npos);
}

TEST(LayoutTest, AbsentPriceCountsAsEmpty) {
    TagFields fields = kFields;
    fields.szPrice = nullptr;
    CDataList list;
    EXPECT_EQ(MakeLayoutA(list, 5, fields), 1);
    // With no price bytes, x stays at the base: 840 for the A label and 842 for the E label.
    EXPECT_NE(TextOf(list).find("{PC005;0840,0150,2,2,51,-01,00,B,+0000000000|}{RC005;|}"),
              std::string::npos);
    EXPECT_EQ(MakeLayoutE(list, 5, fields), 1);
    EXPECT_NE(TextOf(list).find("{PC005;0842,0165,07,07,H,00,B,+0000000000|}{RC005;|}"), std::string::npos);
}

TEST(LayoutTest, PriceIsRightAlignedTwelveUnitsPerByte) {
    struct Case {
        LayoutBuilder build;
        int tagKind;
        int priceBytes;
        const char* format;
    };
    // x = base - 12 * bytes. For the A label, 840 - 36 = 804, 840 - 840 = 0, and 840 - 852 = -12,
    // written "-012". For the A hang tag, 498 - 36 = 462. For the E label, 842 - 36 = 806 and 842
    // - 48 = 794.
    const Case cases[] = {
        {MakeLayoutA, 5, 3, "{PC005;0804,0150,2,2,51,-01,00,B,+0000000000|}"},
        {MakeLayoutA, 8, 3, "{PC005;0462,0295,2,2,51,-01,00,B,+0000000000|}"},
        {MakeLayoutE, 5, 3, "{PC005;0806,0165,07,07,H,00,B,+0000000000|}"},
        {MakeLayoutA, 5, 70, "{PC005;0000,0150,2,2,51,-01,00,B,+0000000000|}"},
        {MakeLayoutA, 5, 71, "{PC005;-012,0150,2,2,51,-01,00,B,+0000000000|}"},
        // A double-byte price counts its bytes.
        {MakeLayoutE, 5, 4, "{PC005;0794,0165,07,07,H,00,B,+0000000000|}"},
    };
    for (const Case& c : cases) {
        TagFields fields = kFields;
        const std::string price(c.priceBytes, '7');
        fields.szPrice = price.c_str();
        CDataList list;
        c.build(list, c.tagKind, fields);
        EXPECT_NE(TextOf(list).find(c.format), std::string::npos) << c.format;
    }
}

TEST(LayoutTest, HangTagOfLayoutELeavesOutPriceAndRemark) {
    CDataList list;
    MakeLayoutE(list, 8, kFields);
    const std::string text = TextOf(list);
    for (const char* number : {"PC004", "PC005", "PC013", "PC014"}) {
        EXPECT_EQ(text.find(number), std::string::npos) << number;
    }
}

TEST(LayoutTest, FieldTextsThatWouldNotFitAreRefusedAndTheListKept) {
    // Type 1 data command "{RC003;" + 2 bytes per byte + "|}" within 4095 bytes;
    // type 2 "{RC003;" + the text + "|}".
    struct Case {
        LayoutBuilder build;
        int length;
        int expected;
    };
    // Layout A converts the number (type 1): 7 + 2n + 2 <= 4095 allows n up to 2043. Layout E
    // prints it as is (type 2): 7 + n + 2 <= 4095 allows n up to 4086.
    const Case cases[] = {
        {MakeLayoutA, 2043, 1}, {MakeLayoutA, 2044, kTextRefused}, {MakeLayoutA, 5000, kTextRefused},
        {MakeLayoutE, 4086, 1}, {MakeLayoutE, 4087, kTextRefused},
    };
    for (const Case& c : cases) {
        TagFields fields = kFields;
        const std::string number(c.length, 'M');
        fields.szMngNo = number.c_str();
        CDataList list;
        list.AddCommand("before");
        EXPECT_EQ(c.build(list, 5, fields), c.expected) << c.length;
        const std::string text = TextOf(list);
        if (c.expected == 1) {
            const size_t data = text.find("{RC003;");
            // At the largest accepted length, the data command is exactly 4095 bytes.
            EXPECT_EQ(text.find("|}", data) + 2 - data, 4095u);
        } else {
            EXPECT_EQ(text, "before");
        }
    }
}

TEST(AddTextTest, TypesChooseFontAndConversion) {
    CDataList list;
    // Type 1 converts "A1" to two-byte codes with the "2,2,51,-01" font, and type 2 keeps "A1"
    // with the "07,07,H" font. Type 0 returns 1 but adds nothing. Null text returns 0 and adds
    // nothing.
    EXPECT_EQ(list.AddText(2, 1, 50, 150, "A1"), 1);
    EXPECT_EQ(list.AddText(3, 2, 190, 165, "A1"), 1);
    EXPECT_EQ(list.AddText(4, 0, 1, 1, "A1"), 1);
    EXPECT_EQ(list.AddText(5, 1, 1, 1, nullptr), 0);
    EXPECT_EQ(TextOf(list), "{PC002;0050,0150,2,2,51,-01,00,B,+0000000000|}{RC002;\xC9\xC2\xC9\xB2|}"
                            "{PC003;0190,0165,07,07,H,00,B,+0000000000|}{RC003;A1|}");
}

TEST(AddLineTest, CornersFirstThenTypeAndWidth) {
    CDataList list;
    // The arguments are line type, width, then corners, but the text puts the corners first. Each
    // call returns its command's length: 29 here, and 30 below because "-005" and "12345" are
    // written whole.
    EXPECT_EQ(list.AddLine(1, 2, 40, 140, 860, 300), 29);
    EXPECT_EQ(list.AddLine(0, 3, -5, 0, 12345, 7), 30);
    EXPECT_EQ(TextOf(list), "{LC;0040,0140,0860,0300,1,2|}{LC;-005,0000,12345,0007,0,3|}");
}

// ---- the whole tag --------------------------------------------------------

TEST(TagCommandTextTest, SetupRfidLayoutAndIssueInOneText) {
    CTagCommand tag;
    const SETUP_FORM form = DefaultForm();
    // The RFID list is filled first, yet the total text still runs setup, RFID, layout, then
    // issue.
    MakeRFIDCommand(tag.RFIDList(), "3000", "E", "U", "", 0);
    tag.m_nTagKind = 8;
    MakeSetupCommand(tag.FormatList(), form);
    MakeLayoutA(tag.DataList(), tag.m_nTagKind, kFields);
    MakeIssueCommand(tag.IssueList(), form);
    const std::string expected =
        "{AX;+000,+000,+00|}{AY;-05,0|}{C|}{@003;+0110,0|}{D0510,0940,0460|}"
        "{XB01;0000,0000,r,T24,G2,L00,B01,U2=3000E|}{XB02;0000,0000,r,T24,G2,L00,B03|}"
        "{RB02;U|}" +
        kLayoutAHangTag + "{XS;I,0001,0002C3101|}";
    std::vector<char> buffer(kCommandBufferSize, '\0');
    EXPECT_EQ(tag.GetTotalString(buffer.data(), kCommandBufferSize), 1);
    EXPECT_EQ(std::string(buffer.data()), expected);
    // The total length equals the joined text's size, not counting the terminator.
    EXPECT_EQ(tag.GetTotalLength(), static_cast<int>(expected.size()));
}

} // namespace
