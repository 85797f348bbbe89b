#pragma once
// The default label and RFID values that the configuration window fills in
// when the operator picks a printer model, tag maker, tag form, pitch or
// sensor type. Pure: the window applies the result to its edits.
#include <QString>
#include <optional>

// The selection indexes of the five lists (-1: nothing selected).
struct ConfigPicks {
    int printKind = -1;  // 0 "B-SX5T", 1 "B-SA4T", 2 "B-EX4T"
    int tagKind = -1;    // 0 "삼성테크윈", 1 "루셈", 2 "UR-TECH", 3 "RF링크"
    int tagForm = -1;    // 0 "라벨형", 1 "고리형"
    int pitch = -1;      // 0 "LONG", 1 "SHORT"
    int sensorType = -1; // 0 "투과", 1 "반사"
};

// What one pick changes; an empty optional leaves the edit as it is.
struct ConfigDefaults {
    std::optional<QString> labelTotalHeight;
    std::optional<QString> labelHeight;
    std::optional<QString> feeding;
    std::optional<QString> printYPos;
    std::optional<QString> powerLevel;
    std::optional<QString> adjRetry;
    std::optional<QString> printDensity;
    std::optional<QString> printSpeed;
    bool connectionToUsb = false;
    // The refusal shown for a tag maker that a form does not support (the
    // label values then stay); empty when there is none.
    QString refusal;

    bool operator==(const ConfigDefaults&) const = default;
};

// The whole default filling after a pick in any of the five lists: the
// sensor step, then the speed step (which also follows a refusal).
ConfigDefaults DefaultsForPicks(const ConfigPicks& picks);

// The steps of the sensor step, each adding to `out`.
void procSet_ReflectLongDefault(const ConfigPicks& picks, ConfigDefaults& out);
void procSet_ReflectShortDefault(const ConfigPicks& picks, ConfigDefaults& out);
void procSet_SX5T_LongLabel(int tagKind, ConfigDefaults& out);
void procSet_SX5T_LongHangTag(int tagKind, ConfigDefaults& out);
void procSet_SX5T_ShortLabel(int tagKind, ConfigDefaults& out);
void procSet_SX5T_ShortHangTag(int tagKind, ConfigDefaults& out);
void procSet_SA4T_ShortLabel(int tagKind, ConfigDefaults& out);
void procSet_SA4T_ShortHangTag(int tagKind, ConfigDefaults& out);
