/*
 * Turns the five list picks into the edit values to fill in. A transmissive sensor gets one fixed
 * set. A reflective sensor is routed by pitch, model and tag form to a table whose row is chosen
 * by the tag maker, and that row either sets values or carries a refusal message. The model's
 * default speed is set last in every case, refusal or not, and nothing outside the returned result
 * is touched.
 */
#include "ConfigDefaults.h"

#include <array>

namespace {

enum PrintKind { SX5T = 0, SA4T = 1, EX4T = 2 };
enum TagForm { Label = 0, HangTag = 1 };
enum Pitch { Long = 0, Short = 1 };
enum SensorType { Transmissive = 0, Reflective = 1 };

// One row of a default table: the texts put into the edits (nullptr leaves
// the edit alone), or the refusal of a tag maker the form does not support.
struct DefaultRow {
    // The tables fill these fields by position, so a row with four texts sets label height,
    // feeding, Y position and power level and leaves adjust retry and density alone.
    const char* labelHeight = nullptr;
    const char* feeding = nullptr;
    const char* printYPos = nullptr;
    const char* powerLevel = nullptr;
    const char* adjRetry = nullptr;
    const char* printDensity = nullptr;
    const char* refusal = nullptr;
};

// Rows in the order of the tag makers 0 to 3.
using DefaultTable = std::array<DefaultRow, 4>;

const char* const kUrTechNoHangTag = "UR-TECH의 고리형TAG Type은 지원하지 않습니다.";
const char* const kRfLinkNoHangTag = "RF링크의 고리형TAG Type은 지원하지 않습니다.";
const char* const kRfLinkNoLabel = "RF링크의 라벨형TAG Type은 지원하지 않습니다.";

// A refused row sets no value, so the edits keep what they had.
DefaultRow refused(const char* message) {
    DefaultRow row;
    row.refusal = message;
    return row;
}

const DefaultTable kSX5TLongLabel = {{
    {"480", "0060", "40", "010"},
    {"480", "0060", "40", "010"},
    {"500", "0030", "40", "010"},
    refused(kRfLinkNoLabel),
}};

const DefaultTable kSX5TLongHangTag = {{
    {"480", "0200", "125", "012"},
    {"480", "0110", "125", "014"},
    refused(kUrTechNoHangTag),
    {"480", "0120", "40", "010"},
}};

const DefaultTable kSX5TShortLabel = {{
    {"480", "0110", "40", "010", "00"},
    {"480", "0110", "40", "010", "00"},
    {"500", "0110", "40", "010", "00"},
    {"480", "0110", "40", "010", "00"},
}};

const DefaultTable kSX5TShortHangTag = {{
    {"480", "0070", "125", "012", "00"},
    {"480", "0030", "125", "011", "00"},
    refused(kUrTechNoHangTag),
    refused(kRfLinkNoHangTag),
}};

// The SA4T tables also serve model 2, which procSet_ReflectShortDefault routes here.
const DefaultTable kSA4TShortLabel = {{
    {"480", "0030", "50", "012", "03", "0"},
    {"480", "0000", "50", "012", "00", "0"},
    {"500", "0000", "50", "012", "03", "0"},
    {"480", "0000", "50", "012", "03", "0"},
}};

const DefaultTable kSA4TShortHangTag = {{
    {"480", "0030", "150", "013", "03", "0"},
    {"480", "0040", "150", "011", "00", "0"},
    refused(kUrTechNoHangTag),
    refused(kRfLinkNoHangTag),
}};

void setIfGiven(std::optional<QString>& target, const char* text) {
    if (text)
        target = QString::fromUtf8(text);
}

// A tag maker outside the table (none selected) changes nothing.
void applyRow(const DefaultTable& table, int tagKind, ConfigDefaults& out) {
    // -1 (nothing picked) and any index past row 3 fail this test.
    if (tagKind < 0 || tagKind >= int(table.size()))
        return;
    const DefaultRow& row = table[tagKind];
    if (row.refusal) {
        out.refusal = QString::fromUtf8(row.refusal);
        return;
    }
    setIfGiven(out.labelHeight, row.labelHeight);
    setIfGiven(out.feeding, row.feeding);
    setIfGiven(out.printYPos, row.printYPos);
    setIfGiven(out.powerLevel, row.powerLevel);
    setIfGiven(out.adjRetry, row.adjRetry);
    setIfGiven(out.printDensity, row.printDensity);
}

// Applies whatever model, maker, form and pitch are picked, and leaves adjust retry, density and
// the width untouched.
void setTransmissiveDefault(ConfigDefaults& out) {
    out.labelTotalHeight = QStringLiteral("510");
    out.labelHeight = QStringLiteral("320");
    out.feeding = QStringLiteral("0200");
    out.printYPos = QStringLiteral("0");
    out.powerLevel = QStringLiteral("010");
}

// Each default is among the codes that IsSupportedPrintSpeed accepts for the same model. When no
// model is picked, no value is given and the speed edit stays as it is.
std::optional<QString> defaultSpeedOf(int printKind) {
    switch (printKind) {
    case SX5T:
        return QStringLiteral("5");
    case SA4T:
        return QStringLiteral("4");
    case EX4T:
        return QStringLiteral("8");
    default:
        return std::nullopt;
    }
}

// Runs the label or the hang-tag routine by the selected tag form.
void byTagForm(const ConfigPicks& picks, ConfigDefaults& out, void (*label)(int, ConfigDefaults&),
               void (*hangTag)(int, ConfigDefaults&)) {
    // A tag form of -1 runs neither routine.
    if (picks.tagForm == Label)
        label(picks.tagKind, out);
    else if (picks.tagForm == HangTag)
        hangTag(picks.tagKind, out);
}

} // namespace

void procSet_SX5T_LongLabel(int tagKind, ConfigDefaults& out) {
    applyRow(kSX5TLongLabel, tagKind, out);
}

void procSet_SX5T_LongHangTag(int tagKind, ConfigDefaults& out) {
    applyRow(kSX5TLongHangTag, tagKind, out);
}

void procSet_SX5T_ShortLabel(int tagKind, ConfigDefaults& out) {
    applyRow(kSX5TShortLabel, tagKind, out);
}

void procSet_SX5T_ShortHangTag(int tagKind, ConfigDefaults& out) {
    applyRow(kSX5TShortHangTag, tagKind, out);
}

void procSet_SA4T_ShortLabel(int tagKind, ConfigDefaults& out) {
    applyRow(kSA4TShortLabel, tagKind, out);
}

void procSet_SA4T_ShortHangTag(int tagKind, ConfigDefaults& out) {
    applyRow(kSA4TShortHangTag, tagKind, out);
}

// Only model 0 has long-pitch tables; models 1 and 2 with long pitch fill no values and only ask
// for the USB connection.
void procSet_ReflectLongDefault(const ConfigPicks& picks, ConfigDefaults& out) {
    if (picks.printKind == SX5T)
        byTagForm(picks, out, procSet_SX5T_LongLabel, procSet_SX5T_LongHangTag);
    else if (picks.printKind == SA4T || picks.printKind == EX4T)
        out.connectionToUsb = true;
}

void procSet_ReflectShortDefault(const ConfigPicks& picks, ConfigDefaults& out) {
    if (picks.printKind == SX5T)
        byTagForm(picks, out, procSet_SX5T_ShortLabel, procSet_SX5T_ShortHangTag);
    else if (picks.printKind == SA4T || picks.printKind == EX4T)
        byTagForm(picks, out, procSet_SA4T_ShortLabel, procSet_SA4T_ShortHangTag);
}

ConfigDefaults DefaultsForPicks(const ConfigPicks& picks) {
    ConfigDefaults out;
    // A sensor or pitch of -1 skips straight to the speed step.
    if (picks.sensorType == Transmissive) {
        setTransmissiveDefault(out);
    } else if (picks.sensorType == Reflective) {
        if (picks.pitch == Long)
            procSet_ReflectLongDefault(picks, out);
        else if (picks.pitch == Short)
            procSet_ReflectShortDefault(picks, out);
    }
    // For example, model 0, maker 3, label form, long pitch and a reflective sensor reach the
    // refused row of kSX5TLongLabel. The result is a refusal with no values, plus speed "5" set
    // here.
    out.printSpeed = defaultSpeedOf(picks.printKind);
    return out;
}
