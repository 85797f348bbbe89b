/*
 * Tests FirstConfigError and IsSupportedPrintSpeed as plain functions of a ConfigEntries value,
 * with no window involved. Each case starts from valid(), applies one lambda that changes one or a
 * few fields, then compares the returned message with the expected one (an empty string means
 * every check passed) or expects EConvertError. The tables probe each range on both sides of its
 * bound, the order in which the checks run, the speed codes each printer model accepts, and which
 * fields are converted only under certain connection choices.
 */
#include "ConfigCheck.h"

#include "Errors.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// The expected messages are UTF-8 literals, so they are turned into QString to make EXPECT_EQ
// compare text rather than char pointers.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Values that pass every check.
ConfigEntries valid() {
    // Every field sits inside its range: the height of 480 is below the total of 510, X and Y lie
    // within 940 by 480, and speed 5 is one of model 0's codes. With printOut 0 the address and
    // port checks are active, so a case that changes one field fails on that field's check only.
    ConfigEntries e;
    e.printKind = 0;
    e.printOut = 0;
    e.printCport = 0;
    e.printIp = "127.0.0.100";
    e.printPort = "9100";
    e.serialNo = "0001";
    e.labelTotalHeight = "510";
    e.labelHeight = "480";
    e.labelWidth = "940";
    e.printDensity = "0";
    e.printXPos = "0";
    e.printYPos = "40";
    e.feeding = "0060";
    e.issueRetry = "020";
    e.powerLevel = "010";
    e.adjRetry = "00";
    e.rbnAdjFw = "00";
    e.rbnAdjBk = "00";
    e.printSpeed = "5";
    return e;
}

struct CheckCase {
    const char* name;
    std::function<void(ConfigEntries&)> change;
    const char* message; // "" passes
};

TEST(ConfigCheck, ValidValuesPass) {
    // The baseline for the table below; if this fails, every other case's message is suspect.
    EXPECT_EQ(FirstConfigError(valid()), "");
}

TEST(ConfigCheck, EachCheckAndItsBounds) {
    // Paired cases such as density 11 and 10 with -11 and -10 pin both ends of an inclusive range.
    // Here that range is -10..10, and X and Y may equal the label width and height. The address
    // cases expect a length check after blanks and control characters are stripped: 9 characters
    // fail and 10 pass.
    const CheckCase cases[] = {
        {"address of 9", [](ConfigEntries& e) { e.printIp = "127.0.0.1"; }, "프린터IP를 확인하세요."},
        {"address of 9 in blanks", [](ConfigEntries& e) { e.printIp = "  1.2.3.45  "; },
         "프린터IP를 확인하세요."},
        {"any text of 10", [](ConfigEntries& e) { e.printIp = "not an adr"; }, ""},
        {"port 0", [](ConfigEntries& e) { e.printPort = "0"; }, "프린터PORT를 확인하세요."},
        {"port 0000", [](ConfigEntries& e) { e.printPort = "0000"; }, "프린터PORT를 확인하세요."},
        {"port 1", [](ConfigEntries& e) { e.printPort = "1"; }, ""},
        {"serial without port",
         [](ConfigEntries& e) {
             // Serial output with list index 0 fails; only a real port pick such as index 1
             // passes.
             e.printOut = 1;
             e.printCport = 0;
         },
         "시리얼포트를 확인하세요."},
        {"serial on COM1",
         [](ConfigEntries& e) {
             e.printOut = 1;
             e.printCport = 1;
             // Over serial an empty address and port 0 pass, so those checks apply only when
             // printOut is 0.
             e.printIp = "";
             e.printPort = "0";
         },
         ""},
        {"usb needs no address or port",
         [](ConfigEntries& e) {
             e.printOut = 2;
             e.printIp = "";
             e.printPort = "0";
         },
         ""},
        {"no connection selected",
         [](ConfigEntries& e) {
             // With no connection chosen (-1), an empty address is not checked either.
             e.printOut = -1;
             e.printIp = "";
         },
         ""},
        {"blank serial number", [](ConfigEntries& e) { e.serialNo = "   "; }, "시리얼번호를 확인하세요."},
        {"serial number of control characters", [](ConfigEntries& e) { e.serialNo = "\x01\t\x1f"; },
         "시리얼번호를 확인하세요."},
        {"address of 9 in control characters", [](ConfigEntries& e) { e.printIp = "\x01" "127.0.0.1\x02"; },
         "프린터IP를 확인하세요."},
        {"total 511", [](ConfigEntries& e) { e.labelTotalHeight = "511"; }, "전체라벨높이를 확인하세요."},
        {"total 510 height 510", [](ConfigEntries& e) { e.labelHeight = "510"; }, ""},
        {"total below height",
         [](ConfigEntries& e) {
             // Each value alone is in range, yet a total below the height fails with the
             // total-height message.
             e.labelTotalHeight = "480";
             e.labelHeight = "500";
         },
         "전체라벨높이를 확인하세요."},
        {"width 941", [](ConfigEntries& e) { e.labelWidth = "941"; }, "라벨너비를 확인하세요."},
        {"density 11", [](ConfigEntries& e) { e.printDensity = "11"; }, "인쇄농도를 확인하세요."},
        {"density -11", [](ConfigEntries& e) { e.printDensity = "-11"; }, "인쇄농도를 확인하세요."},
        {"density -10", [](ConfigEntries& e) { e.printDensity = "-10"; }, ""},
        {"density 10", [](ConfigEntries& e) { e.printDensity = "10"; }, ""},
        {"x above width", [](ConfigEntries& e) { e.printXPos = "941"; }, "인쇄위치X를 확인하세요."},
        {"x equal to width", [](ConfigEntries& e) { e.printXPos = "940"; }, ""},
        {"y above height", [](ConfigEntries& e) { e.printYPos = "481"; }, "인쇄위치Y를 확인하세요."},
        {"y equal to height", [](ConfigEntries& e) { e.printYPos = "480"; }, ""},
        {"feeding 10000", [](ConfigEntries& e) { e.feeding = "10000"; }, "Feeding을 확인하세요."},
        {"feeding -10000", [](ConfigEntries& e) { e.feeding = "-10000"; }, "Feeding을 확인하세요."},
        {"feeding -9999", [](ConfigEntries& e) { e.feeding = "-9999"; }, ""},
        {"feeding 9999", [](ConfigEntries& e) { e.feeding = "9999"; }, ""},
        {"issue retry 256", [](ConfigEntries& e) { e.issueRetry = "256"; }, "ISSUE RETRY를 확인하세요."},
        {"issue retry -1", [](ConfigEntries& e) { e.issueRetry = "-1"; }, "ISSUE RETRY를 확인하세요."},
        {"issue retry 0", [](ConfigEntries& e) { e.issueRetry = "0"; }, ""},
        {"issue retry 255", [](ConfigEntries& e) { e.issueRetry = "255"; }, ""},
        {"power 8", [](ConfigEntries& e) { e.powerLevel = "8"; }, "POWER LEVEL를 확인하세요."},
        {"power 19", [](ConfigEntries& e) { e.powerLevel = "19"; }, "POWER LEVEL를 확인하세요."},
        {"power 9", [](ConfigEntries& e) { e.powerLevel = "9"; }, ""},
        {"power 18", [](ConfigEntries& e) { e.powerLevel = "18"; }, ""},
        {"adj retry 100", [](ConfigEntries& e) { e.adjRetry = "100"; }, "ADJ RETRY를 확인하세요."},
        {"adj retry -1", [](ConfigEntries& e) { e.adjRetry = "-1"; }, "ADJ RETRY를 확인하세요."},
        {"adj retry 99", [](ConfigEntries& e) { e.adjRetry = "99"; }, ""},
        {"ribbon fw 16", [](ConfigEntries& e) { e.rbnAdjFw = "16"; }, "RBN ADJ(FW)를 확인하세요."},
        {"ribbon fw -1", [](ConfigEntries& e) { e.rbnAdjFw = "-1"; }, "RBN ADJ(FW)를 확인하세요."},
        {"ribbon fw 15", [](ConfigEntries& e) { e.rbnAdjFw = "15"; }, ""},
        {"ribbon bk 16", [](ConfigEntries& e) { e.rbnAdjBk = "16"; }, "RBN ADJ(BK)를 확인하세요."},
        {"ribbon bk -1", [](ConfigEntries& e) { e.rbnAdjBk = "-1"; }, "RBN ADJ(BK)를 확인하세요."},
        {"ribbon bk 15", [](ConfigEntries& e) { e.rbnAdjBk = "15"; }, ""},
        {"speed 4 on B-SX5T", [](ConfigEntries& e) { e.printSpeed = "4"; }, "지원하지 않는 인쇄속도 입니다."},
        {"speed 55", [](ConfigEntries& e) { e.printSpeed = "55"; }, "지원하지 않는 인쇄속도 입니다."},
        {"empty speed", [](ConfigEntries& e) { e.printSpeed = ""; }, "지원하지 않는 인쇄속도 입니다."},
        {"no model: no speed check",
         [](ConfigEntries& e) {
             // With no model (-1) the model's speed list is skipped, so even an empty speed
             // passes.
             e.printKind = -1;
             e.printSpeed = "";
         },
         ""},
        // Whatever the model, a speed that would break the issue command.
        {"no model: speed with command characters",
         [](ConfigEntries& e) {
             // The bar and brace characters fail under any model, as the tab below does.
             e.printKind = -1;
             e.printSpeed = "|}{XX";
         },
         "지원하지 않는 인쇄속도 입니다."},
        {"no model: speed with a tab",
         [](ConfigEntries& e) {
             e.printKind = -1;
             e.printSpeed = "5\t";
         },
         "지원하지 않는 인쇄속도 입니다."},
        {"no model: any other speed",
         [](ConfigEntries& e) {
             e.printKind = -1;
             e.printSpeed = "Z9";
         },
         ""},
        // The first failing check speaks; later ones are not reached.
        {"first failure wins",
         [](ConfigEntries& e) {
             // Three fields are broken, but only the address message comes back, because checking
             // stops at the first failure.
             e.printIp = "";
             e.serialNo = "";
             e.labelWidth = "";
         },
         "프린터IP를 확인하세요."},
        {"a message before an unconvertible later field",
         [](ConfigEntries& e) {
             // The total height fails before the empty width is converted, so a message is
             // returned instead of EConvertError. Conversions therefore happen check by check, in
             // order.
             e.labelTotalHeight = "600";
             e.labelWidth = "";
         },
         "전체라벨높이를 확인하세요."},
    };
    // A fresh copy for each case keeps one case's change from leaking into the next.
    for (const CheckCase& c : cases) {
        ConfigEntries e = valid();
        c.change(e);
        // The case name is streamed so that a failure says which row broke.
        EXPECT_EQ(FirstConfigError(e), u(c.message)) << c.name;
    }
}

TEST(ConfigCheck, SpeedCodesOfEachModel) {
    // Rows are (printKind, speed, supported). Model 2 accepts letters of either case but not "AA"
    // or an empty speed. Unknown model 3 accepts "Z", and -1 accepts an empty speed.
    const std::tuple<int, const char*, bool> cases[] = {
        {0, "3", true},   {0, "5", true}, {0, "8", true}, {0, "2", false}, {0, "A", false},
        {1, "2", true},   {1, "4", true}, {1, "6", true}, {1, "5", false}, {1, "C", false},
        {2, "3", true},   {2, "E", true}, {2, "a", true}, {2, "c", true},  {2, "4", false},
        {2, "AA", false}, {2, "", false}, {-1, "", true}, {3, "Z", true},
    };
    for (const auto& [printKind, speed, supported] : cases)
        EXPECT_EQ(IsSupportedPrintSpeed(printKind, speed), supported) << printKind << " " << speed;
}

TEST(ConfigCheck, UnconvertibleNumbersRaiseTheConversionError) {
    // Each field here is converted as an integer, so an empty value or a lone minus throws instead
    // of producing that field's message.
    const std::pair<const char*, std::function<void(ConfigEntries&)>> cases[] = {
        {"empty port over TCP/IP", [](ConfigEntries& e) { e.printPort = ""; }},
        {"empty total height", [](ConfigEntries& e) { e.labelTotalHeight = ""; }},
        {"empty label width", [](ConfigEntries& e) { e.labelWidth = ""; }},
        {"minus alone in density", [](ConfigEntries& e) { e.printDensity = "-"; }},
        {"minus alone in feeding", [](ConfigEntries& e) { e.feeding = "-"; }},
        {"empty hidden adjust retry", [](ConfigEntries& e) { e.adjRetry = ""; }},
        {"empty ribbon back", [](ConfigEntries& e) { e.rbnAdjBk = ""; }},
    };
    for (const auto& [name, change] : cases) {
        ConfigEntries e = valid();
        change(e);
        EXPECT_THROW(FirstConfigError(e), EConvertError) << name;
    }
    // Over USB the port is never converted.
    ConfigEntries usb = valid();
    // Over USB the port field is never converted, so even an empty port passes.
    usb.printOut = 2;
    usb.printPort = "";
    EXPECT_EQ(FirstConfigError(usb), "");
}

} // namespace
