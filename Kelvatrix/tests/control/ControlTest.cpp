// The control object without a printer: its dispatch interface and the checks
// of its methods, its settings report, its safety answers, drawing, stored
// state and the other interfaces a host asks for.
#include "ControlHost.h"
#include "Kelvatrix_h.h"
#include "SerialConnect.h"
#include "SysLogTail.h"
#include "TCPConnect.h"
#include "TagTemplates.h"
#include "WinFiles.h"

#include <gtest/gtest.h>

#include <objsafe.h>

#include <map>
#include <string>
#include <vector>

namespace {

using test::Arg;
using test::ControlHost;

// Some tests here write settings files, the second half of GetPrintConfigInfoReportsTheSettings
// among them; this fixture's SetUp removes them before each test, so the order the tests run in
// does not matter.
class ControlTest : public ::testing::Test {
protected:
    // No settings files: every control starts on the built-in defaults.
    void SetUp() override { test::RemoveTree("C:\\DODIRO\\SET"); }
};

// Each method name must map to its fixed DISPID. AboutBox has the standard stock value -552, apart
// from the run of 1 to 9 of the others. A name the control does not know, here PrintLabel, must
// fail with DISP_E_UNKNOWNNAME instead of yielding an id.
TEST_F(ControlTest, DispatchNamesHaveTheirIds) {
    ControlHost host;
    struct Case {
        const wchar_t* name;
        DISPID id;
    } const cases[] = {{L"OpenPrinter", 1},   {L"ClosePrinter", 2},  {L"SetupPrinter", 3},
                       {L"PrintSetupTag", 4}, {L"PrintDataTagA", 5}, {L"PrintDataTagE", 6},
                       {L"PrintCommTag", 7},  {L"CheckPrinter", 8},  {L"GetPrintConfigInfo", 9},
                       {L"AboutBox", -552}};
    for (const Case& c : cases) {
        DISPID id = 0;
        LPOLESTR names[] = {const_cast<LPOLESTR>(c.name)};
        EXPECT_EQ(host.Dispatch()->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK)
            << ControlHost::Narrow(c.name);
        EXPECT_EQ(id, c.id) << ControlHost::Narrow(c.name);
    }
    DISPID id = 0;
    LPOLESTR unknown[] = {const_cast<LPOLESTR>(L"PrintLabel")};
    EXPECT_EQ(host.Dispatch()->GetIDsOfNames(IID_NULL, unknown, 1, 0, &id), DISP_E_UNKNOWNNAME);
}

// The argument count is checked before the types: ClosePrinter with no arguments and CheckPrinter
// with one are count errors, while ClosePrinter with one non-numeric text is a type mismatch. A
// DISPID outside the table, 77, is refused as no member.
TEST_F(ControlTest, InvokeRefusesWrongCallsWithTheirErrors) {
    ControlHost host;
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(host.Call(L"ClosePrinter", {}, &result), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(host.Call(L"CheckPrinter", {Arg(1)}, &result), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(host.Call(L"ClosePrinter", {Arg(L"not a number")}, &result), DISP_E_TYPEMISMATCH);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(host.Dispatch()->Invoke(77, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
}

// The text "6" converts to tag kind 6, which the checks refuse with 32, just as the number 6 in
// the first row of the next test.
TEST_F(ControlTest, NumbersMayArriveAsTextOrOtherNumberTypes) {
    ControlHost host;
    // A script host passes what it has; the checks see the converted number.
    EXPECT_EQ(host.CallLong(L"PrintSetupTag", {Arg(L"6"), Arg(L""), Arg(L""), Arg(L""), Arg(L""), Arg(0)}),
              32);
}

// Each row fails one check only, so its code shows which check comes first. Kinds 6 and 9 give 32
// even with every text filled. With kind 5, an empty PC gives 33; with kind 7, an empty EPC gives
// 34; with kind 8, empty user data gives 35. Lock flag 1 with an empty password gives 36, and
// flags 2 and -1 give 37. Flag 2 with an empty password gives 37, not 36, so the password is
// looked at only under flag 1.
TEST_F(ControlTest, PrintSetupTagChecksItsParametersInOrder) {
    struct Case {
        long tagKind;
        const wchar_t* pc;
        const wchar_t* epc;
        const wchar_t* user;
        const wchar_t* password;
        long lockFlag;
        long result;
    } const cases[] = {
        {6, L"", L"", L"", L"", 0, 32}, // the tag kind first, whatever the texts
        {9, L"3000", L"E", L"U", L"P", 0, 32},  {5, L"", L"", L"U", L"P", 0, 33}, // then the PC word
        {7, L"3000", L"", L"U", L"P", 0, 34},                                     // the EPC
        {8, L"3000", L"E", L"", L"P", 0, 35},                                     // the user data
        {5, L"3000", L"E", L"U", L"", 1, 36},                                     // the password when locking
        {5, L"3000", L"E", L"U", L"", 2, 37}, // the lock flag after the texts
        {5, L"3000", L"E", L"U", L"P", -1, 37},
    };
    // A fresh host for each row, so no row sees the state another row left behind.
    for (const Case& c : cases) {
        ControlHost host;
        EXPECT_EQ(host.CallLong(L"PrintSetupTag", {Arg(c.tagKind), Arg(c.pc), Arg(c.epc), Arg(c.user),
                                                   Arg(c.password), Arg(c.lockFlag)}),
                  c.result)
            << "tag kind " << c.tagKind << ", lock flag " << c.lockFlag;
        // 5 is the tag kind of a new control, so a refused call must leave both it and the empty
        // RFID list as they were.
        EXPECT_EQ(host.Control().m_TagCommand.m_nTagKind, 5) << "a refused call changes nothing";
        EXPECT_EQ(host.Control().m_TagCommand.RFIDList().GetCount(), 0);
    }
}

TEST_F(ControlTest, AbsentTextsCountAsEmptyInTheChecks) {
    ControlHost host;
    // The checks given texts that are surely absent.
    CKelvatrixCtrl& control = host.Control();
    // Direct calls with null pointers must give the same codes as the empty texts in the table
    // above.
    EXPECT_EQ(control.PrintSetupTag(5, nullptr, "E", "U", "P", 0), 33);
    EXPECT_EQ(control.PrintSetupTag(5, "3000", nullptr, "U", "P", 0), 34);
    EXPECT_EQ(control.PrintSetupTag(5, "3000", "E", nullptr, "P", 0), 35);
    EXPECT_EQ(control.PrintSetupTag(5, "3000", "E", "U", nullptr, 1), 36);
    EXPECT_EQ(control.PrintSetupTag(5, "3000", "E", "U", nullptr, 0), 20) << "no password looked at without the lock";

    // Every form in which a host passes no text reaches them absent, not
    // empty: PrintCommTag tells the two apart (an empty text is logged).
    for (const test::NoText none : test::kNoTextForms) {
        SCOPED_TRACE(test::NameOf(none));
        const test::SysLogTail log;
        // An absent command returns 0 and writes no log line, while an empty text writes one (see
        // PrintCommTagWithoutPrinter), so an empty log here proves this form arrived absent.
        EXPECT_EQ(host.CallLong(L"PrintCommTag", {Arg(none)}), 0);
        EXPECT_EQ(log.Text(), "") << "the text arrived empty, not absent";
        EXPECT_EQ(
            host.CallLong(L"PrintSetupTag", {Arg(5), Arg(none), Arg(L"E"), Arg(L"U"), Arg(L"P"), Arg(0)}),
            33);
        EXPECT_EQ(
            host.CallLong(L"PrintSetupTag", {Arg(5), Arg(L"3000"), Arg(none), Arg(L"U"), Arg(L"P"), Arg(0)}),
            34);
        EXPECT_EQ(
            host.CallLong(L"PrintSetupTag", {Arg(5), Arg(L"3000"), Arg(L"E"), Arg(none), Arg(L"P"), Arg(0)}),
            35);
        EXPECT_EQ(
            host.CallLong(L"PrintSetupTag", {Arg(5), Arg(L"3000"), Arg(L"E"), Arg(L"U"), Arg(none), Arg(1)}),
            36);
    }
}

// 20 is the no-reply code: the command lists are built and stored, but with no printer nothing
// answers the status request.
TEST_F(ControlTest, PrintSetupTagWithoutPrinterStoresTheRfidCommandsAndReportsNoReply) {
    ControlHost host;
    // Lock flag 0: the password is not looked at.
    EXPECT_EQ(
        host.CallLong(L"PrintSetupTag", {Arg(8), Arg(L"3000"), Arg(L"EPC"), Arg(L"USER"), Arg(L""), Arg(0)}),
        20);
    CKelvatrixCtrl& control = host.Control();
    EXPECT_EQ(control.m_TagCommand.m_nTagKind, 8);
    char text[kCommandBufferSize] = {};
    // GetString returns 1 when the whole list fits the buffer. The PC word and EPC go together
    // into the first command as "U2=3000EPC", and the user data goes into a command of its own.
    ASSERT_EQ(control.m_TagCommand.RFIDList().GetString(text, sizeof text), 1);
    EXPECT_STREQ(
        text, "{XB01;0000,0000,r,T24,G2,L00,B01,U2=3000EPC|}{XB02;0000,0000,r,T24,G2,L00,B03|}{RB02;USER|}");
}

// The first setup fills the RFID list; the second call's 5000-character EPC cannot fit the command
// buffer.
TEST_F(ControlTest, PrintSetupTagRefusesRfidDataTooLongForItsBufferAndDropsTheOldSetup) {
    ControlHost host;
    ASSERT_EQ(
        host.CallLong(L"PrintSetupTag", {Arg(8), Arg(L"3000"), Arg(L"EPC"), Arg(L"USER"), Arg(L""), Arg(0)}),
        20);
    const std::wstring huge(5000, L'A');
    EXPECT_EQ(host.CallLong(L"PrintSetupTag",
                            {Arg(5), Arg(L"3000"), Arg(huge.c_str()), Arg(L"USER"), Arg(L""), Arg(0)}),
              kTextRefused);
    // The refused call empties the RFID list but leaves the tag kind at 8 from the first call, so
    // the next print carries no earlier EPC.
    EXPECT_EQ(host.Control().m_TagCommand.RFIDList().GetCount(), 0) << "no earlier tag's EPC may go out";
    EXPECT_EQ(host.Control().m_TagCommand.m_nTagKind, 8);
}

// The result is the length of the whole command text, and without a printer that text is logged.
// The test rebuilds it with the same builders and compares both the length and the log.
TEST_F(ControlTest, PrintDataTagBuildsTheWholeTextAndLogsItWithoutPrinter) {
    ControlHost host;
    test::SysLogTail log;
    const long length = host.CallLong(
        L"PrintDataTagA", {Arg(L"A1"), Arg(L"1000"), Arg(L"NAME"), Arg(L"2016"), Arg(L"SIZE"), Arg(L"ETC")});

    // The same text from the builders: default setup, layout A of tag kind 5, no RFID, issue.
    SETUP_FORM form{};
    // The built-in default form is what a control starts with when no settings files exist, as
    // SetUp ensures.
    CSetupInfo defaults;
    defaults.SetDefaultForm();
    form = defaults.m_FormInfo;
    CTagCommand expected;
    TagFields fields;
    fields.szMngNo = "A1";
    fields.szPrice = "1000";
    fields.szAtclNm = "NAME";
    fields.szDate = "2016";
    fields.szSpecNm = "SIZE";
    fields.szEtc = "ETC";
    // The total text is made from the format, data and issue lists; the RFID list stays empty
    // because no setup call was made.
    MakeSetupCommand(expected.FormatList(), form);
    MakeLayoutA(expected.DataList(), 5, fields);
    MakeIssueCommand(expected.IssueList(), form);
    char text[kCommandBufferSize] = {};
    ASSERT_EQ(expected.GetTotalString(text, sizeof text), 1);

    // Both sides come from the same builders, so a change to a builder moves the expected text and
    // the control's text together.
    EXPECT_EQ(length, static_cast<long>(strlen(text)));
    EXPECT_TRUE(log.Contains(
        std::string("FILE : C:\\dodiro\\src\\Kelvatrix\\KelvatrixCtl.cpp LINE : 616 MSG : ") + text));
}

TEST_F(ControlTest, PrintDataTagRefusesATextTooLongForItsBuffer) {
    ControlHost host;
    test::SysLogTail log;
    const std::wstring huge(3000, L'X'); // doubled by the two-byte font
    EXPECT_EQ(host.CallLong(L"PrintDataTagE", {Arg(L"A1"), Arg(L"1"), Arg(huge.c_str()), Arg(L"D"), Arg(L"S"),
                                               Arg(L"N"), Arg(L"E")}),
              kTextRefused);
    EXPECT_EQ(log.Text(), "") << "nothing was sent, so nothing is logged";
}

// Whether a command text is a run of whole commands: each "{" opens one that
// "|}" closes, with no frame character between.
bool FramesIntact(const std::string& text) {
    // Example: "{A|}{B|}" passes. At 0 is '{', "|}" is found at 2, the body "A" holds no frame
    // character, and at moves to 4, then to 8, the end. "{A{1|}" fails on the '{' in its body.
    // Text after the last "|}" that does not begin with '{' fails too. An empty text passes.
    size_t at = 0;
    while (at < text.size()) {
        // Searched from at, so the first "|}" after the opening brace closes the command.
        const size_t end = text.find("|}", at);
        if (text[at] != '{' || end == std::string::npos ||
            text.substr(at + 1, end - at - 1).find_first_of("{|}") != std::string::npos) {
            return false;
        }
        at = end + 2;
    }
    return true;
}

// The message of the last log line that a tail holds.
std::string LastLoggedMessage(const test::SysLogTail& log) {
    const std::string text = log.Text();
    // rfind picks the last message when the tail holds several lines; 6 is the length of "MSG : ".
    const size_t start = text.rfind("MSG : ");
    if (start == std::string::npos) {
        return {};
    }
    // The message ends at the log's "\r\r\n" line end. With no such end, find gives npos and the
    // length wraps around, so substr takes the rest of the text.
    return text.substr(start + 6, text.find("\r\r\n", start) - start - 6);
}

// For every text argument of every method, each breaker character is put between "A" and "1", and
// the call is made again on the same host.
TEST_F(ControlTest, TextsSentUnconvertedRefuseFrameAndControlCharacters) {
    // Every argument passed as text (numbers too: the control converts them).
    // `raw` marks a text that reaches the printer unconverted; the others are
    // numbers, or texts converted to the two-byte font, or not sent at all.
    struct Argument {
        std::wstring value;
        bool isText;
        bool raw;
    };
    struct Method {
        const wchar_t* name;
        std::vector<Argument> arguments;
    };
    // The two PrintSetupTag rows differ only in the lock flag: the password is raw in the first
    // and not sent in the second. In PrintDataTagE only the first two texts are raw, and every
    // PrintDataTagA text is converted.
    const Method methods[] = {
        {L"PrintSetupTag",
         {{L"5", false, false},
          {L"3000", true, true},
          {L"EPC", true, true},
          {L"USER", true, true},
          {L"PW", true, true},
          {L"1", false, false}}},
        // Without the lock the password is not sent.
        {L"PrintSetupTag",
         {{L"5", false, false},
          {L"3000", true, true},
          {L"EPC", true, true},
          {L"USER", true, true},
          {L"PW", true, false},
          {L"0", false, false}}},
        {L"PrintDataTagA",
         {{L"A1", true, false},
          {L"10", true, false},
          {L"N", true, false},
          {L"D", true, false},
          {L"S", true, false},
          {L"E", true, false}}},
        {L"PrintDataTagE",
         {{L"A1", true, true},
          {L"10", true, true},
          {L"N", true, false},
          {L"D", true, false},
          {L"S", true, false},
          {L"NOTE", true, false},
          {L"E", true, false}}},
    };
    // The three frame characters and a set of control characters: 0x01, tab, line feed, carriage
    // return, 0x1F and 0x7F.
    const std::wstring breakers[] = {L"{", L"|", L"}", L"\x01", L"\t", L"\n", L"\r", L"\x1F", L"\x7F"};

    ControlHost host;
    for (const Method& method : methods) {
        for (size_t index = 0; index < method.arguments.size(); ++index) {
            if (!method.arguments[index].isText) {
                continue;
            }
            for (const std::wstring& breaker : breakers) {
                const Argument& changed = method.arguments[index];
                const std::wstring text = L"A" + breaker + L"1";
                SCOPED_TRACE(ControlHost::Narrow(method.name) + " argument " + std::to_string(index + 1) +
                             " with character " + std::to_string(static_cast<int>(breaker[0])));
                std::vector<Arg> args;
                for (const Argument& argument : method.arguments) {
                    // Only the argument being tested is replaced. The match is by address, so an
                    // equal value in another argument stays as it is.
                    args.emplace_back(&argument == &changed ? text.c_str() : argument.value.c_str());
                }
                const bool setup = std::wstring(method.name) == L"PrintSetupTag";
                const test::SysLogTail log;
                const long result = host.CallLong(method.name, std::move(args));
                // A raw text with a breaker must be refused before anything is sent.
                if (changed.raw) {
                    EXPECT_EQ(result, kTextRefused);
                    EXPECT_EQ(log.Text(), "") << "nothing is sent, so nothing is logged";
                    if (setup) {
                        EXPECT_EQ(host.Control().m_TagCommand.RFIDList().GetCount(), 0)
                            << "a refused setup leaves no RFID write behind";
                    }
                } else if (setup) {
                    // An accepted setup must still store an RFID list made only of whole commands.
                    EXPECT_EQ(result, 20) << "accepted; no printer to answer";
                    char rfid[kCommandBufferSize] = {};
                    ASSERT_EQ(host.Control().m_TagCommand.RFIDList().GetString(rfid, sizeof rfid), 1);
                    EXPECT_TRUE(FramesIntact(rfid)) << rfid;
                } else {
                    // Texts that are converted or not sent are accepted, and the logged command
                    // text must still split into whole commands.
                    EXPECT_GT(result, 0);
                    EXPECT_TRUE(FramesIntact(LastLoggedMessage(log))) << LastLoggedMessage(log);
                }
            }
        }
    }
}

// One log tail covers the whole test: the absent forms add nothing, then the empty text adds one
// line with an empty message.
TEST_F(ControlTest, PrintCommTagWithoutPrinter) {
    ControlHost host;
    test::SysLogTail log;
    for (const test::NoText none : test::kNoTextForms) {
        EXPECT_EQ(host.CallLong(L"PrintCommTag", {Arg(none)}), 0) << test::NameOf(none);
        EXPECT_EQ(log.Text(), "") << "an absent command is not logged: " << test::NameOf(none);
    }
    EXPECT_EQ(host.CallLong(L"PrintCommTag", {Arg(L"")}), 0);
    EXPECT_TRUE(log.Contains("KelvatrixCtl.cpp LINE : 773 MSG : \r\r\n"));
    // The empty command still goes into the data list, so its count is 1.
    EXPECT_EQ(host.Control().m_TagCommand.DataList().GetCount(), 1) << "the command stays in the data list";
}

// 4 is not a kind OpenPrinter opens. Besides failing, the call empties the lists filled just
// before and leaves no connection with the manager.
TEST_F(ControlTest, OpenPrinterWithAnUnknownKindFailsAndEmptiesTheLists) {
    ControlHost host;
    host.Control().m_TagCommand.RFIDList().AddCommand("{XB01;...|}");
    host.Control().m_TagCommand.DataList().AddCommand("{LC;...|}");
    EXPECT_FALSE(host.CallBool(L"OpenPrinter", {Arg(4), Arg(L"9100"), Arg(L"127.0.0.100")}));
    EXPECT_EQ(host.Control().m_TagCommand.GetTotalLength(), 0);
    EXPECT_EQ(host.Control().m_PrintMgr.m_pConnect, nullptr);
}

// Only the leading digits give the port: "7x" gives 7, while a leading letter, space or sign, or
// an empty text, gives 0.
TEST_F(ControlTest, OpenPrinterReadsThePortFromTheDigitsAtTheStartOfItsText) {
    struct Case {
        const wchar_t* port;
        int comPort;
    } const cases[] = {
        {L"7x", 7}, {L"X5", 0}, {L" 6", 0}, {L"+6", 0}, {L"-3", 0}, {L"", 0},
    };
    for (const Case& c : cases) {
        ControlHost host;
        // No such port: the open fails, and the manager keeps the connection.
        EXPECT_FALSE(host.CallBool(L"OpenPrinter", {Arg(1), Arg(c.port), Arg(nullptr)}));
        // After the failed open the serial connection is still set on the manager, so its fields
        // can be read. ClosePrinter is called before the next row.
        const auto* serial = dynamic_cast<const CSerialConnect*>(host.Control().m_PrintMgr.m_pConnect);
        ASSERT_NE(serial, nullptr);
        EXPECT_EQ(serial->m_nComPort, c.comPort) << ControlHost::Narrow(c.port);
        // The baud rate is 9600 whatever the text holds.
        EXPECT_EQ(serial->m_dwBaudRate, 9600u);
        EXPECT_EQ(serial->m_nTimeOut, 5) << "the form block's time-out";
        host.CallBool(L"ClosePrinter", {Arg(1)});
    }
}

// The time-out is put in the form block before the open, so the connection is given 1. The port
// text "1;" gives TCP port 1 from its leading digit.
TEST_F(ControlTest, OpenPrinterHandsTheAddressPortAndTimeOutToATcpConnection) {
    ControlHost host;
    host.Control().m_SetupInfo.m_FormInfo.nTimeOut = 1;
    EXPECT_FALSE(host.CallBool(L"OpenPrinter", {Arg(2), Arg(L"1;"), Arg(L"127.0.0.1")}));
    const auto* tcp = dynamic_cast<const CTCPConnect*>(host.Control().m_PrintMgr.m_pConnect);
    ASSERT_NE(tcp, nullptr);
    EXPECT_STREQ(tcp->m_szIPAddr, "127.0.0.1");
    EXPECT_EQ(tcp->m_nTcpPort, 1);
    EXPECT_EQ(tcp->m_nTimeOut, 1);
    EXPECT_EQ(tcp->m_nConnKind, 2);
    host.CallBool(L"ClosePrinter", {Arg(2)});
}

// A printer that answers the status request at once with a fixed reply.
class ReplyingConnect : public CPrinterConnect {
public:
    // Kind 2 is the kind OpenPrinter gives a TCP connection in the test above. The time-out of 1
    // bounds CheckPrinter's wait.
    explicit ReplyingConnect(std::string reply) : m_reply(std::move(reply)) {
        m_nConnKind = 2;
        m_nTimeOut = 1;
    }
    // Open and Close always succeed and Read never delivers a byte, so the reply reaches the base
    // class only through SetRecvData.
    int Open() override { return 1; }
    int Close() override { return 1; }
    int Read(char*, int) override { return 0; }
    int Write(const char* pData, int nLength) override {
        // Only the exact status request "{WS|}" gets the reply. Every write reports all its bytes
        // as taken.
        if (std::string(pData, static_cast<size_t>(nLength)) == "{WS|}") {
            SetRecvData(m_reply.data(), static_cast<int>(m_reply.size()));
        }
        return nLength;
    }

private:
    std::string m_reply;
};

// Each reply is a status framed by the bytes 0x01 0x02 and 0x03, and the map gives the code
// CheckPrinter must return for it. 99, 03 and 30 give 20. The one-character "1" gives 48, as "01"
// does, and the non-numeric "5A" gives 255.
TEST_F(ControlTest, CheckPrinterMapsEveryStatusToItsCode) {
    const std::map<std::string, long> statusToCode{
        {"00", 255}, {"02", 255}, {"05", 255}, {"27", 255}, {"29", 255}, {"40", 255}, {"41", 255},
        {"01", 48},  {"15", 48},  {"04", 49},  {"28", 49},  {"06", 50},  {"07", 50},  {"11", 51},
        {"12", 52},  {"13", 64},  {"14", 53},  {"17", 54},  {"18", 55},  {"21", 56},  {"22", 57},
        {"55", 58},  {"50", 59},  {"51", 60},  {"54", 61},  {"62", 62},  {"65", 63},  {"61", 65},
        {"99", 20},  {"03", 20},  {"30", 20},  {"1", 48},   {"5A", 255},
    };
    ControlHost host;
    CPrintMgr& manager = host.Control().m_PrintMgr;
    // The worker is started once for all statuses. Each SetConnect puts in a connection with the
    // next reply before CheckPrinter asks.
    manager.StartThread();
    for (const auto& [status, code] : statusToCode) {
        ASSERT_EQ(manager.SetConnect(new ReplyingConnect("\x01\x02" + status + "\x03")), 1);
        EXPECT_EQ(host.CallLong(L"CheckPrinter"), code) << "status " << status;
    }
    EXPECT_TRUE(host.CallBool(L"ClosePrinter", {Arg(0)}));
}

// With nothing open, ClosePrinter returns true even for kind 99. It logs a line in a shorter form
// than the MSG lines: the source path, then "Delete".
TEST_F(ControlTest, ClosePrinterWithoutOpenIsTrueAndLogsItsShortLine) {
    ControlHost host;
    test::SysLogTail log;
    EXPECT_TRUE(host.CallBool(L"ClosePrinter", {Arg(99)}));
    EXPECT_TRUE(log.Contains("]C:\\dodiro\\src\\Kelvatrix\\KelvatrixCtl.cpp 401 Delete\r\r\n")) << log.Text();
}

// With no connection, CheckPrinter must not wait out a time-out: 20 comes back in under a second.
TEST_F(ControlTest, CheckPrinterWithoutConnectionReportsNoReplyAtOnce) {
    ControlHost host;
    const DWORD start = GetTickCount();
    EXPECT_EQ(host.CallLong(L"CheckPrinter"), 20);
    EXPECT_LT(GetTickCount() - start, 1000u);
}

// With no settings files, the first report is built from the built-in defaults.
TEST_F(ControlTest, GetPrintConfigInfoReportsTheSettings) {
    {
        ControlHost host;
        VARIANT result;
        VariantInit(&result);
        ASSERT_EQ(host.Call(L"GetPrintConfigInfo", {}, &result), S_OK);
        ASSERT_EQ(V_VT(&result), VT_BSTR);
        EXPECT_STREQ(V_BSTR(&result), L"050318000127.0.0.1");
        VariantClear(&result);
    }
    // Values from the files, the address read no further than its field.
    CSetupInfo saved;
    // Both settings files are written from here, and the next host's control loads them.
    saved.SetDefaultForm();
    saved.SetDefaultPort();
    saved.m_FormInfo.nModel = 1;
    saved.m_FormInfo.nTagForm = 8;
    saved.m_FormInfo.nTagMaker = 4;
    saved.m_PortInfo.nKind = 2;
    saved.m_PortInfo.nComPort = 3;
    saved.m_PortInfo.nTcpPort = 9100;
    // The 16 bytes fill the address field with no terminating zero, and the report must stop at
    // the end of the field, after the X.
    memcpy(saved.m_PortInfo.szIPAddress, "192.168.100.200X", 16);
    ASSERT_EQ(saved.SaveFormInfo(), 1);
    ASSERT_EQ(saved.SavePortInfo(), 1);
    ControlHost host;
    // The report joins the fields with no separator: model 1, tag form 8, tag maker 4, port kind
    // 2, COM port 3, TCP port 9100, then the address.
    EXPECT_EQ(host.Control().GetPrintConfigInfo(), "184239100192.168.100.200X");
}

// The control supports option bits 1 and 2. A mask with a bit outside them fails, and so does a
// call that would turn a supported bit off (mask 1, enabled 0). Enabled bits outside the mask do
// not matter, since mask 2 with enabled 3 succeeds, and an empty mask succeeds. An interface the
// control lacks gives E_NOINTERFACE.
TEST_F(ControlTest, SafetyOptions) {
    ControlHost host;
    IObjectSafety* safety = nullptr;
    ASSERT_EQ(host.Dispatch()->QueryInterface(IID_IObjectSafety, reinterpret_cast<void**>(&safety)), S_OK);
    struct Case {
        const IID* iid;
        DWORD mask;
        DWORD enabled;
        HRESULT result;
    } const cases[] = {
        {&IID_IDispatch, 3, 3, S_OK},          {&IID_IDispatch, 1, 0, E_FAIL},
        {&IID_IDispatch, 4, 4, E_FAIL},        {&IID_IDispatch, 4, 7, E_FAIL},
        {&IID_IPersistStreamInit, 2, 3, S_OK}, {&IID_IDispatch, 0, 0, S_OK},
        {&IID_IOleLink, 3, 3, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(*c.iid, c.mask, c.enabled), c.result)
            << "mask " << c.mask << ", enabled " << c.enabled;
    }
    // Get reports 3 and 3 after the Set calls. For IOleLink it returns E_NOINTERFACE yet still
    // writes 3 and 3 into both outputs.
    DWORD supported = 0, enabled = 0;
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
    EXPECT_EQ(supported, 3u);
    EXPECT_EQ(enabled, 3u);
    supported = enabled = 0;
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IOleLink, &supported, &enabled), E_NOINTERFACE);
    EXPECT_EQ(supported, 3u);
    EXPECT_EQ(enabled, 3u);
    safety->Release();
}

// A 40 by 20 bitmap is filled black, so every pixel the control paints shows as a change.
TEST_F(ControlTest, DrawsALightGreyRectangle) {
    ControlHost host;
    IViewObject2* view = nullptr;
    ASSERT_EQ(host.Dispatch()->QueryInterface(IID_IViewObject2, reinterpret_cast<void**>(&view)), S_OK);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 20);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    RECT all{0, 0, 40, 20};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The bounds run from (5, 5) to (35, 15). The check at (34, 14) is the bottom-right pixel
    // inside, and (2, 2) lies outside.
    const RECTL bounds{5, 5, 35, 15};
    EXPECT_EQ(
        view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, memory, &bounds, nullptr, nullptr, 0),
        S_OK);
    EXPECT_EQ(GetPixel(memory, 10, 10), RGB(192, 192, 192));
    EXPECT_EQ(GetPixel(memory, 34, 14), RGB(192, 192, 192));
    EXPECT_EQ(GetPixel(memory, 2, 2), RGB(0, 0, 0)) << "nothing is drawn outside the bounds";
    // Only the content aspect is drawn; the icon aspect is refused with DV_E_DVASPECT.
    EXPECT_EQ(view->Draw(DVASPECT_ICON, -1, nullptr, nullptr, nullptr, memory, &bounds, nullptr, nullptr, 0),
              DV_E_DVASPECT);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    view->Release();
}

TEST_F(ControlTest, StoredStateIsTheVersionAndTheExtent) {
    ControlHost host;
    IPersistStreamInit* persist = nullptr;
    ASSERT_EQ(host.Dispatch()->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)),
              S_OK);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    EXPECT_EQ(persist->Save(stream, TRUE), S_OK);
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    // Twelve bytes: the four-byte version read below, and eight more for the extent.
    EXPECT_EQ(stat.cbSize.QuadPart, 12u);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    DWORD version = 0;
    stream->Read(&version, sizeof version, nullptr);
    EXPECT_EQ(version, 0x00010000u) << "version 1.0: major 1, minor 0";
    // The stream is rewound and loaded back into the same control.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(persist->Load(stream), S_OK);
    CLSID clsid{};
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_Kelvatrix));
    stream->Release();
    persist->Release();
}

// A host document's property bag: what the control writes, by name.
class RecordingBag final : public IPropertyBag {
public:
    // Only IUnknown and IPropertyBag are offered.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IPropertyBag) {
            *ppv = static_cast<IPropertyBag*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The bag lives on the test's stack and is never freed through its count, so AddRef and
    // Release return fixed numbers.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    // A name never written gives E_INVALIDARG, which is how the load below meets a missing value.
    // Stored values come back as VT_I4.
    STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
        const auto found = m_values.find(name);
        if (found == m_values.end()) {
            return E_INVALIDARG;
        }
        V_VT(value) = VT_I4;
        V_I4(value) = found->second;
        return S_OK;
    }
    // Whatever type the control writes is converted to a 32-bit integer. A value that will not
    // convert is refused and not recorded.
    STDMETHODIMP Write(LPCOLESTR name, VARIANT* value) override {
        VARIANT number;
        VariantInit(&number);
        if (FAILED(VariantChangeType(&number, value, 0, VT_I4))) {
            return E_INVALIDARG;
        }
        m_values[name] = V_I4(&number);
        return S_OK;
    }
    std::map<std::wstring, long> m_values;
};

// The save must write exactly the version and the two extent values, nothing more.
TEST_F(ControlTest, AHostDocumentStoresTheVersionAndTheExtentOnly) {
    ControlHost host;
    IPersistPropertyBag* persist = nullptr;
    ASSERT_EQ(host.Dispatch()->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist)),
              S_OK);
    RecordingBag bag;
    EXPECT_EQ(persist->Save(&bag, TRUE, TRUE), S_OK);
    const std::map<std::wstring, long> expected{
        {L"_Version", 0x10000}, {L"_ExtentX", 2646}, {L"_ExtentY", 1323}};
    EXPECT_EQ(bag.m_values, expected);

    // The bag is then changed to hold a new width and no height.
    bag.m_values[L"_ExtentX"] = 5000;
    bag.m_values.erase(L"_ExtentY");
    EXPECT_EQ(persist->Load(&bag, nullptr), S_OK) << "a missing value keeps what the control has";
    IOleObject* object = nullptr;
    ASSERT_EQ(host.Dispatch()->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)), S_OK);
    SIZEL extent{};
    // The loaded width replaces the old one, and the height the bag lacked stays at 1323.
    EXPECT_EQ(object->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
    EXPECT_EQ(extent.cx, 5000);
    EXPECT_EQ(extent.cy, 1323);
    object->Release();
    persist->Release();
}

// The control names its event interface as the default source and gives class information for its
// own coclass.
TEST_F(ControlTest, ClassInformationEventsPagesAndStatus) {
    ControlHost host;
    IProvideClassInfo2* info = nullptr;
    ASSERT_EQ(host.Dispatch()->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&info)), S_OK);
    GUID events{};
    EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events), S_OK);
    EXPECT_TRUE(IsEqualGUID(events, DIID__DKelvatrixEvents));
    ITypeInfo* classInfo = nullptr;
    ASSERT_EQ(info->GetClassInfo(&classInfo), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(classInfo->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    EXPECT_TRUE(IsEqualGUID(attr->guid, CLSID_Kelvatrix));
    classInfo->ReleaseTypeAttr(attr);
    classInfo->Release();
    info->Release();

    IConnectionPointContainer* container = nullptr;
    ASSERT_EQ(
        host.Dispatch()->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)),
        S_OK);
    IConnectionPoint* point = nullptr;
    EXPECT_EQ(container->FindConnectionPoint(DIID__DKelvatrixEvents, &point), S_OK);
    ASSERT_NE(point, nullptr);
    DWORD cookie = 0;
    EXPECT_EQ(point->Advise(host.Dispatch(), &cookie), S_OK) << "any dispatch sink is taken";
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    point->Release();
    // Only the event interface has a connection point; plain IDispatch gets
    // CONNECT_E_NOCONNECTION.
    EXPECT_EQ(container->FindConnectionPoint(IID_IDispatch, &point), CONNECT_E_NOCONNECTION);
    container->Release();

    ISpecifyPropertyPages* pages = nullptr;
    ASSERT_EQ(host.Dispatch()->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages)),
              S_OK);
    CAUUID list{};
    // Exactly one property page is listed. The caller frees the returned array with CoTaskMemFree,
    // as the interface requires.
    EXPECT_EQ(pages->GetPages(&list), S_OK);
    ASSERT_EQ(list.cElems, 1u);
    EXPECT_TRUE(IsEqualGUID(list.pElems[0], CLSID_KelvatrixPropPage));
    CoTaskMemFree(list.pElems);
    pages->Release();

    IOleObject* object = nullptr;
    ASSERT_EQ(host.Dispatch()->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)), S_OK);
    DWORD status = 0;
    // The misc status must be exactly this value and the full user type exactly this text. The
    // returned name is also freed with CoTaskMemFree.
    EXPECT_EQ(object->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
    EXPECT_EQ(status, 0x20191u);
    LPOLESTR userType = nullptr;
    EXPECT_EQ(object->GetUserType(USERCLASSTYPE_FULL, &userType), S_OK);
    EXPECT_STREQ(userType, L"Kelvatrix Control");
    CoTaskMemFree(userType);
    object->Release();
}

} // namespace
