/*
 * Tests the printer simulator's reply script. Script::parse turns text lines into entries, and
 * each take call for a channel and request kind consumes the first matching entry and returns its
 * timed steps of bytes. Several unmatched requests are expected to get the ready status record
 * instead. Expected bytes come from statusRecord, whose 13-byte frame the local record helper
 * rebuilds. Parse errors must name the failing line.
 */
#include "Script.h"

#include <gtest/gtest.h>

using namespace printer_sim;

namespace {

// Status 0 with count 0; this is the reply expected when no script entry is left to answer.
const std::string kReady = statusRecord(0, 0);

// Puts seven digit characters between "\x01\x02" and "000\x03", so seven fields make 13 bytes.
std::string record(const char* fields) {
    return std::string("\x01\x02") + fields + "000\x03";
}

} // namespace

TEST(StatusRecord, HasThirteenBytesWithStatusTypeAndCount) {
    // The seven digits are a two-digit status, a one-digit type and a four-digit count:
    // statusRecord(6, 123, 1) gives 06, 1 and 0123.
    EXPECT_EQ(statusRecord(41, 2), record("4100002"));
    EXPECT_EQ(statusRecord(6, 123, 1), record("0610123"));
    EXPECT_EQ(kReady.size(), 13u);
}

TEST(Script, EmptyScriptAnswersReady) {
    Script script = Script::parse("# nothing but a comment\n\n");
    const Response response = script.take(Channel::Tcp, RequestKind::Status);
    ASSERT_EQ(response.steps.size(), 1u);
    EXPECT_EQ(response.steps[0].bytes, kReady);
}

struct ItemCase {
    const char* line;
    std::string bytes;
};

class ScriptItems : public ::testing::TestWithParam<ItemCase> {};

TEST_P(ScriptItems, GiveTheBytesOfOneStep) {
    // Each line has no channel or kind filter, so it matches this Usb print request.
    Script script = Script::parse(GetParam().line);
    const Response response = script.take(Channel::Usb, RequestKind::Print);
    ASSERT_EQ(response.steps.size(), 1u);
    EXPECT_EQ(response.steps[0].bytes, GetParam().bytes);
}

// "5,7,3" puts 7 in the count and 3 in the type, giving 0530007. Space-separated items join into
// one step. A text item ends at the next space and writes a space as \s.
INSTANTIATE_TEST_SUITE_P(
    Items, ScriptItems,
    ::testing::Values(ItemCase{"06", record("0600000")}, ItemCase{"41,0002", record("4100002")},
                      ItemCase{"5,7,3", record("0530007")},
                      ItemCase{"60 61 00", record("6000000") + record("6100000") + record("0000000")},
                      ItemCase{"hex:0102414243", "\x01\x02"
                                                 "ABC"},
                      ItemCase{"text:ab\\s\\x01\\r\\n", "ab \x01\r\n"},
                      ItemCase{"text:ab 06", "ab" + record("0600000")}),
    [](const ::testing::TestParamInfo<ItemCase>& info) { return "case" + std::to_string(info.index); });

TEST(Script, StepsDelaysCloseAndLineEnd) {
    // Semicolons split steps, and delay= and noeol apply only to their own step. The close step
    // carries no bytes.
    Script script = Script::parse("print delay=150 40 ; 41,0002 noeol ; delay=5 close\n");
    const Response response = script.take(Channel::Tcp, RequestKind::Print);
    ASSERT_EQ(response.steps.size(), 3u);
    EXPECT_EQ(response.steps[0].delayMs, 150);
    EXPECT_EQ(response.steps[0].bytes, record("4000000"));
    EXPECT_TRUE(response.steps[0].lineEnd);
    EXPECT_FALSE(response.steps[1].lineEnd);
    EXPECT_EQ(response.steps[2].delayMs, 5);
    EXPECT_TRUE(response.steps[2].bytes.empty());
    EXPECT_TRUE(response.steps[2].close);
}

TEST(Script, NoneGivesNoStep) {
    Script script = Script::parse("none\n");
    EXPECT_TRUE(script.take(Channel::Serial, RequestKind::Status).steps.empty());
    // The none entry is spent by the first request, so this second request falls back to the ready
    // record.
    EXPECT_EQ(script.take(Channel::Serial, RequestKind::Status).steps.at(0).bytes, kReady);
}

TEST(Script, RequestsTakeTheFirstMatchingEntryInOrder) {
    Script script = Script::parse("usb status 01\n"
                                  "print 40\n"
                                  "status repeat=2 02\n"
                                  "05\n");
    auto firstBytes = [&](Channel c, RequestKind k) {
        const Response response = script.take(c, k);
        return response.steps.empty() ? std::string("none") : response.steps[0].bytes;
    };
    // Tcp status skips the usb-only entry and takes the first use of repeat=2. Usb status then
    // takes 01 and then the second 02, which spends that entry. Serial status takes the unfiltered
    // 05.
    EXPECT_EQ(firstBytes(Channel::Tcp, RequestKind::Status), record("0200000"));
    EXPECT_EQ(firstBytes(Channel::Usb, RequestKind::Status), record("0100000"));
    EXPECT_EQ(firstBytes(Channel::Usb, RequestKind::Status), record("0200000"));
    EXPECT_EQ(firstBytes(Channel::Serial, RequestKind::Status), record("0500000"));
    EXPECT_EQ(firstBytes(Channel::Serial, RequestKind::Print), record("4000000"));
    EXPECT_EQ(firstBytes(Channel::Serial, RequestKind::Command), kReady);
    // Every entry is spent by now, yet this Usb print request is expected to get no step rather
    // than the ready record.
    EXPECT_EQ(firstBytes(Channel::Usb, RequestKind::Print), "none");
}

TEST(Script, RepeatForeverIsNeverUsedUp) {
    Script script = Script::parse("status repeat=* 02\n");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(script.take(Channel::Tcp, RequestKind::Status).steps.at(0).bytes, record("0200000"));
    EXPECT_EQ(script.take(Channel::Tcp, RequestKind::Print).steps.at(0).bytes, kReady);
}

TEST(Script, GapDirectives) {
    // Without directives, the command gap is 20 ms and the job gap is 200 ms.
    EXPECT_EQ(Script::parse("").gaps().commandMs, 20);
    EXPECT_EQ(Script::parse("").gaps().jobMs, 200);
    const Script script = Script::parse("gap 75\njobgap 500\n");
    EXPECT_EQ(script.gaps().commandMs, 75);
    EXPECT_EQ(script.gaps().jobMs, 500);
}

class ScriptErrors : public ::testing::TestWithParam<const char*> {};

TEST_P(ScriptErrors, NameTheLine) {
    try {
        Script::parse(std::string("00\n") + GetParam());
        FAIL() << "no error for " << GetParam();
    } catch (const ScriptError& error) {
        EXPECT_NE(std::string(error.what()).find("line 2"), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Bad, ScriptErrors,
                         ::testing::Values("status", "123", "00,12345", "41,00x2", "hex:0", "hex:zz",
                                           "text:\\q", "delay=abc 00", "repeat=0 00", "none 00", "gap",
                                           "bogus"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Cases are named by index because the inputs hold characters that
                             // gtest test names cannot contain.
                             return "case" + std::to_string(info.index);
                         });
