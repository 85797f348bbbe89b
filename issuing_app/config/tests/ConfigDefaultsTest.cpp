/*
 * Checks DefaultsForPicks, which turns the window's five list choices (model, tag maker, tag form,
 * pitch and sensor) into the values the edits get. Every field of ConfigDefaults is optional:
 * std::nullopt means the edit keeps its text, and a non-empty refusal means a message instead of
 * values. The tests walk the reflective tables row by row, then the transmissive set that ignores
 * every other choice. They also cover the LONG reflective case that only switches to USB, and the
 * choices that leave nothing but the model's print speed.
 */
#include "ConfigDefaults.h"

#include <gtest/gtest.h>

namespace {

// Indexes into the window's lists, in the order their items appear there. A value of -1 stands for
// no selection.
constexpr int SX5T = 0, SA4T = 1, EX4T = 2;
constexpr int Samsung = 0, Lusem = 1, UrTech = 2, RfLink = 3;
constexpr int Label = 0, HangTag = 1;
constexpr int Long = 0, Short = 1;
constexpr int Transmissive = 0, Reflective = 1;

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A nullptr marks a field the defaults leave unset.
std::optional<QString> opt(const char* text) {
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text);
}

// Refusal texts for the maker and form pairs that the reflective tables reject.
const char* const kUrTechNoHangTag = "UR-TECH의 고리형TAG Type은 지원하지 않습니다.";
const char* const kRfLinkNoHangTag = "RF링크의 고리형TAG Type은 지원하지 않습니다.";
const char* const kRfLinkNoLabel = "RF링크의 라벨형TAG Type은 지원하지 않습니다.";

// One row of the reflective tables: what a pick gives for a model, pitch,
// form and tag maker (nullptr: the edit stays).
struct ReflectCase {
    // The fields run pitch, form, maker, while ConfigPicks takes model, maker, form, pitch,
    // sensor. The loop below reorders them.
    int printKind, pitch, tagForm, tagKind;
    const char* labelHeight;
    const char* feeding;
    const char* printYPos;
    const char* powerLevel;
    const char* adjRetry;
    const char* printDensity;
    const char* refusal;
};

// Builds what a reflective row should give. The speed is added to every row, refused ones
// included. labelTotalHeight and connectionToUsb keep their defaults because no row here sets
// them.
ConfigDefaults expected(const ReflectCase& c, const char* speed) {
    ConfigDefaults d;
    d.labelHeight = opt(c.labelHeight);
    d.feeding = opt(c.feeding);
    d.printYPos = opt(c.printYPos);
    d.powerLevel = opt(c.powerLevel);
    d.adjRetry = opt(c.adjRetry);
    d.printDensity = opt(c.printDensity);
    d.printSpeed = opt(speed);
    // The refusal is set only when the row has one, so an empty refusal means the pick was
    // accepted.
    if (c.refusal)
        d.refusal = u(c.refusal);
    return d;
}

// Label for failure messages, built in ConfigPicks' field order.
std::string describe(const ConfigPicks& p) {
    return "model " + std::to_string(p.printKind) + " maker " + std::to_string(p.tagKind) + " form " +
           std::to_string(p.tagForm) + " pitch " + std::to_string(p.pitch) + " sensor " +
           std::to_string(p.sensorType);
}

// Adjust retry and density are nullptr on every B-SX5T LONG row, and B-SX5T rows never fill
// density. Every B-SA4T and B-EX4T row here is SHORT, because LONG on those models has its own
// test.
TEST(ConfigDefaults, ReflectiveTables) {
    const ReflectCase cases[] = {
        // B-SX5T, LONG, label
        {SX5T, Long, Label, Samsung, "480", "0060", "40", "010", nullptr, nullptr, nullptr},
        {SX5T, Long, Label, Lusem, "480", "0060", "40", "010", nullptr, nullptr, nullptr},
        {SX5T, Long, Label, UrTech, "500", "0030", "40", "010", nullptr, nullptr, nullptr},
        {SX5T, Long, Label, RfLink, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kRfLinkNoLabel},
        // B-SX5T, LONG, hang tag
        {SX5T, Long, HangTag, Samsung, "480", "0200", "125", "012", nullptr, nullptr, nullptr},
        {SX5T, Long, HangTag, Lusem, "480", "0110", "125", "014", nullptr, nullptr, nullptr},
        {SX5T, Long, HangTag, UrTech, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kUrTechNoHangTag},
        {SX5T, Long, HangTag, RfLink, "480", "0120", "40", "010", nullptr, nullptr, nullptr},
        // B-SX5T, SHORT, label
        {SX5T, Short, Label, Samsung, "480", "0110", "40", "010", "00", nullptr, nullptr},
        {SX5T, Short, Label, Lusem, "480", "0110", "40", "010", "00", nullptr, nullptr},
        {SX5T, Short, Label, UrTech, "500", "0110", "40", "010", "00", nullptr, nullptr},
        {SX5T, Short, Label, RfLink, "480", "0110", "40", "010", "00", nullptr, nullptr},
        // B-SX5T, SHORT, hang tag
        {SX5T, Short, HangTag, Samsung, "480", "0070", "125", "012", "00", nullptr, nullptr},
        {SX5T, Short, HangTag, Lusem, "480", "0030", "125", "011", "00", nullptr, nullptr},
        {SX5T, Short, HangTag, UrTech, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         kUrTechNoHangTag},
        {SX5T, Short, HangTag, RfLink, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         kRfLinkNoHangTag},
        // B-SA4T and B-EX4T, SHORT, label
        {SA4T, Short, Label, Samsung, "480", "0030", "50", "012", "03", "0", nullptr},
        {SA4T, Short, Label, Lusem, "480", "0000", "50", "012", "00", "0", nullptr},
        {EX4T, Short, Label, UrTech, "500", "0000", "50", "012", "03", "0", nullptr},
        {EX4T, Short, Label, RfLink, "480", "0000", "50", "012", "03", "0", nullptr},
        // B-SA4T and B-EX4T, SHORT, hang tag
        {SA4T, Short, HangTag, Samsung, "480", "0030", "150", "013", "03", "0", nullptr},
        {EX4T, Short, HangTag, Lusem, "480", "0040", "150", "011", "00", "0", nullptr},
        {SA4T, Short, HangTag, UrTech, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         kUrTechNoHangTag},
        {EX4T, Short, HangTag, RfLink, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         kRfLinkNoHangTag},
        // No tag maker or no form selected: nothing but the speed.
        {SX5T, Long, Label, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
        {SA4T, Short, -1, Samsung, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    // The model's speed by index: B-SX5T gives 5, B-SA4T gives 4 and B-EX4T gives 8. Each row's
    // printKind indexes this array, so every row must use 0 to 2.
    const char* speeds[] = {"5", "4", "8"};
    for (const ReflectCase& c : cases) {
        const ConfigPicks picks{c.printKind, c.tagKind, c.tagForm, c.pitch, Reflective};
        EXPECT_EQ(DefaultsForPicks(picks), expected(c, speeds[c.printKind])) << describe(picks);
    }
}

// The transmissive set is the same for any model, pitch, form and maker, -1 included. It is the
// only case that fills the total height. The speed is not checked here because it follows the
// model.
TEST(ConfigDefaults, TransmissiveIsTheSameForEverything) {
    for (int printKind : {SX5T, SA4T, EX4T, -1})
        for (int pitch : {Long, Short, -1})
            for (int tagForm : {Label, HangTag, -1})
                for (int tagKind : {Samsung, Lusem, UrTech, RfLink, -1}) {
                    const ConfigPicks picks{printKind, tagKind, tagForm, pitch, Transmissive};
                    const ConfigDefaults d = DefaultsForPicks(picks);
                    EXPECT_EQ(d.labelTotalHeight, u("510")) << describe(picks);
                    EXPECT_EQ(d.labelHeight, u("320"));
                    EXPECT_EQ(d.feeding, u("0200"));
                    EXPECT_EQ(d.printYPos, u("0"));
                    EXPECT_EQ(d.powerLevel, u("010"));
                    // Adjust retry and density stay as they were.
                    EXPECT_EQ(d.adjRetry, std::nullopt);
                    EXPECT_EQ(d.printDensity, std::nullopt);
                    EXPECT_FALSE(d.connectionToUsb);
                    EXPECT_TRUE(d.refusal.isEmpty());
                }
}

// LONG reflective on B-SA4T or B-EX4T fills no label value for either form. Only the USB switch
// and the model's speed come back.
TEST(ConfigDefaults, ReflectiveLongOnSA4TAndEX4TOnlySwitchesToUsb) {
    for (int printKind : {SA4T, EX4T})
        for (int tagForm : {Label, HangTag}) {
            const ConfigPicks picks{printKind, Samsung, tagForm, Long, Reflective};
            ConfigDefaults want;
            want.connectionToUsb = true;
            want.printSpeed = printKind == SA4T ? u("4") : u("8");
            EXPECT_EQ(DefaultsForPicks(picks), want) << describe(picks);
        }
}

// A sensor of -1 or 2, or a pitch of -1, leaves only the speed. The speed itself needs a model, so
// with model -1 the result is entirely empty.
TEST(ConfigDefaults, WithoutSensorOrPitchOnlyTheSpeed) {
    const std::pair<ConfigPicks, std::optional<QString>> cases[] = {
        {{SX5T, Samsung, Label, Long, -1}, u("5")},
        {{SA4T, Samsung, Label, -1, Reflective}, u("4")},
        {{EX4T, Samsung, Label, Short, 2}, u("8")},
        // No model: the speed stays too.
        {{-1, Samsung, Label, Long, Reflective}, std::nullopt},
        {{-1, -1, -1, -1, -1}, std::nullopt},
    };
    for (const auto& [picks, speed] : cases) {
        ConfigDefaults want;
        want.printSpeed = speed;
        EXPECT_EQ(DefaultsForPicks(picks), want) << describe(picks);
    }
}

// No reflective choice, accepted or refused, ever sets labelTotalHeight.
TEST(ConfigDefaults, TotalHeightOnlyFromTheTransmissiveStep) {
    for (int printKind : {SX5T, SA4T, EX4T})
        for (int pitch : {Long, Short})
            for (int tagForm : {Label, HangTag})
                for (int tagKind : {Samsung, Lusem, UrTech, RfLink})
                    EXPECT_EQ(
                        DefaultsForPicks({printKind, tagKind, tagForm, pitch, Reflective}).labelTotalHeight,
                        std::nullopt);
}

} // namespace
