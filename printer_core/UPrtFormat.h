#pragma once
// The printer command text of one tag: label setup commands, the label-form or
// hang-tag layout, and the RFID write and issue commands. Texts are built as
// Unicode; the connections turn them into code page 949 bytes when they send.
#include "UCommon.h" // RLabelInfo

#include <QString>

// Issue modes: a real issue writes the lock code; any other mode is a test
// issue, printed with the test mark and written unlocked.
constexpr int ISSUE_MODE_REAL = 1;
constexpr int ISSUE_MODE_TEST = 0;

// Whether a value may go into a command unconverted: it holds no "{", "|",
// "}" or control character, any of which would end, split or disturb the
// command.
bool IsCommandSafe(const QString& value);
// Why a value named valueName that is not command safe makes no tag.
QString commandUnsafeMessage(const QString& valueName);

// The label setup commands from the settings: adjustment, density, clear, feed
// adjustment and label size.
QString funMake_SetupCmd();

// The RFID field, the EPC data and the issue command of the sensor in use.
// Throws EAppError naming the field when the EPC, (real issue) PC_Lock or
// (with an issue command) Print_Speed holds a character that would end or
// split a printer command.
QString funMake_RfidCmd(int iMode, RLabelInfo iInfo, const QString& iEPC);

// The whole command text of one tag in the label form (funMake_LabelCmd) or
// the hang-tag form (funMake_HangTagCmd); bSetup puts the label setup commands
// in front, which a run does for its first tag. Throws EAppError naming the
// field, before anything is built, when a field printed unconverted, the EPC,
// the lock code or the print speed holds "{", "|", "}" or a control character.
QString funMake_LabelCmd(int iMode, RLabelInfo iInfo, const QString& iEPC, bool bSetup);
QString funMake_HangTagCmd(int iMode, RLabelInfo iInfo, const QString& iEPC, bool bSetup);
