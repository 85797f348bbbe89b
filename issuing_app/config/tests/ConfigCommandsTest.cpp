/*
 * Checks the printer command texts and the functions that build them: the fixed RFID and adjust
 * templates, the choice of RFID template by model index, how typed values are filled into a
 * template, the values read back out of a template, and the status request. Each case compares a
 * whole string, so any change in a template's layout or length fails here first.
 */
#include "ConfigCommands.h"

#include <gtest/gtest.h>

namespace {

TEST(ConfigCommands, TemplatesAreTheFixedTexts) {
    EXPECT_EQ(gRfidCmdSX5T, "{Z2;3,42400200054000520+000100000000000|}");
    EXPECT_EQ(gRfidCmdSA4T, "{Z2;3,42400200054000520+000101100211110|}");
    EXPECT_EQ(gAdjustCmd, "{Z2;2,+000+000+00+000+00+00-00-001014|}");
    EXPECT_EQ(gSetEndCmd, "{Z0|}");
    // The two RFID templates are identical up to the plus sign and differ only after it. The
    // lengths pin the layout the builders fill.
    EXPECT_EQ(gRfidCmdSX5T.size(), 41);
    EXPECT_EQ(gRfidCmdSA4T.size(), 41);
    EXPECT_EQ(gAdjustCmd.size(), 39);
}

// Index 0 gets gRfidCmdSX5T, and 1 and 2 share gRfidCmdSA4T. Any index outside 0 to 2 yields an
// empty template.
TEST(ConfigCommands, RfidTemplateFollowsTheModel) {
    const std::pair<int, QString> cases[] = {
        {0, gRfidCmdSX5T}, {1, gRfidCmdSA4T}, {2, gRfidCmdSA4T}, {-1, ""}, {3, ""},
    };
    for (const auto& [printKind, expected] : cases)
        EXPECT_EQ(RfidTemplateOf(printKind), expected) << printKind;
}

// Worked example from the second case. Issue retry "5" lands as 0005 after the leading 424. Adjust
// retry "3" shows as 03 right after the plus sign, and power "12" as 012 after that. The rest of
// the template stays as it was.
TEST(ConfigCommands, RfidSetCommand) {
    struct Case {
        int printKind;
        const char* issueRetry;
        const char* adjRetry;
        const char* powerLevel;
        const char* expected;
    };
    const Case cases[] = {
        {0, "20", "00", "10", "{Z2;3,42400200054000520+000100000000000|}"},
        {1, "5", "3", "12", "{Z2;3,42400050054000520+030121100211110|}"},
        {2, "5", "3", "12", "{Z2;3,42400050054000520+030121100211110|}"},
        {0, "255", "99", "18", "{Z2;3,42402550054000520+990180000000000|}"},
        // Texts go in as they stand: empty ones become zeros, long ones are
        // never cut and make the command longer.
        {0, "", "", "", "{Z2;3,42400000054000520+000000000000000|}"},
        {1, "1000", "0", "010", "{Z2;3,424010000054000520+000101100211110|}"},
        // No model selected: nothing to send.
        {-1, "20", "00", "10", ""},
    };
    // The template comes from RfidTemplateOf, so the -1 case feeds an empty template and must get
    // an empty command back.
    for (const Case& c : cases)
        EXPECT_EQ(MakeRfidSetCmd(RfidTemplateOf(c.printKind), c.issueRetry, c.adjRetry, c.powerLevel),
                  c.expected)
            << c.printKind << " " << c.issueRetry << " " << c.adjRetry << " " << c.powerLevel;
}

// The read-back values are padded to three, two and three digits, the same forms the RFID clear
// button writes into the edits.
TEST(ConfigCommands, RfidTemplateValues) {
    for (const QString& rfidTemplate : {gRfidCmdSX5T, gRfidCmdSA4T}) {
        const RfidTemplateValues values = RfidValuesOf(rfidTemplate);
        EXPECT_EQ(values.issueRetry, "020");
        EXPECT_EQ(values.adjRetry, "00");
        EXPECT_EQ(values.powerLevel, "010");
        // The template is the command of its own values.
        EXPECT_EQ(MakeRfidSetCmd(rfidTemplate, values.issueRetry, values.adjRetry, values.powerLevel),
                  rfidTemplate);
    }
}

// Forward and back each become a minus sign and at least two zero-padded digits. "5" gives -05 and
// "" gives -00. "123" keeps all three digits, which pushes the trailing 1014 one place to the
// right.
TEST(ConfigCommands, AdjustSetCommand) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"5", "10", "{Z2;2,+000+000+00+000+00+00-05-101014|}"},
        {"15", "0", "{Z2;2,+000+000+00+000+00+00-15-001014|}"},
        {"00", "00", "{Z2;2,+000+000+00+000+00+00-00-001014|}"},
        {"", "", "{Z2;2,+000+000+00+000+00+00-00-001014|}"},
        {"123", "7", "{Z2;2,+000+000+00+000+00+00-123-071014|}"},
    };
    for (const auto& [forward, back, expected] : cases)
        EXPECT_EQ(MakeAdjustSetCmd(forward, back), expected) << forward << " " << back;
}

// The 1-based positions 28 to 30 in the name are the 0-based 27 to 29 that mid() takes. Back
// follows directly at 30 to 32.
TEST(ConfigCommands, AdjustForwardSitsAtPositions28To30) {
    const QString command = MakeAdjustSetCmd("15", "0");
    EXPECT_EQ(command.mid(27, 3), "-15");
    EXPECT_EQ(command.mid(30, 3), "-00");
}

TEST(ConfigCommands, AdjustTemplateValues) {
    const AdjustTemplateValues values = AdjustValuesOfTemplate();
    EXPECT_EQ(values.forward, "00");
    EXPECT_EQ(values.back, "00");
    EXPECT_EQ(MakeAdjustSetCmd(values.forward, values.back), gAdjustCmd);
}

// Only connection code 2 appends {WS|}. The codes 0, 1 and 258 leave the command as it is, and an
// empty command still gets the request on its own.
TEST(ConfigCommands, StatusRequestOnlyOverUsb) {
    const std::tuple<QString, int, QString> cases[] = {
        {gRfidCmdSA4T, 2, gRfidCmdSA4T + "{WS|}"},
        {gRfidCmdSA4T, 0, gRfidCmdSA4T},
        {gRfidCmdSA4T, 1, gRfidCmdSA4T},
        {gAdjustCmd, 258, gAdjustCmd},
        {"", 2, "{WS|}"},
    };
    for (const auto& [command, printOut, expected] : cases)
        EXPECT_EQ(WithStatusRequest(command, printOut), expected) << printOut;
}

} // namespace
