// The builders of a tag's printer commands: label setup, RFID write, the
// layouts A and E, and the issue command. They fill command lists and send
// nothing. Each returns 1 when it built its commands, or kTextRefused when a
// command would not fit into its buffer; then the list keeps what it held.
#pragma once

#include "CommandList.h"
#include "SetupInfo.h"

#include <string>
#include <string_view>

// Room of each label setup command and of each line or box command.
inline constexpr int kSetupCommandSize = 256;

// Refills the format list: origin, density, "{C|}", stop position, label size.
int MakeSetupCommand(CFormatList& list, const SETUP_FORM& form);

// Refills the issue list with the issue command for the form's sensor and
// speed; a sensor or speed without a command leaves the list empty.
int MakeIssueCommand(CIssueList& list, const SETUP_FORM& form);

// Refills the RFID list with the EPC write, the lock and the user-memory write.
// `lockFlag` 1 writes with the password and locks, any other value without. An
// absent text counts as empty; the caller has checked the texts beforehand. The
// texts go out unconverted: one that is not frame-safe (IsFrameSafeStr) is
// refused like one too long for its buffer.
int MakeRFIDCommand(CRFIDList& list, const char* szTagPC, const char* szTagEPC, const char* szTagUser,
                    const char* szPassWord, int lockFlag);

// The password as the EPC write carries it: every upper-case letter from G to Y
// becomes "0", everything else stays (a double-byte character too, whose
// trail byte may look like such a letter).
std::string TransformPassword(std::string_view password);

// The texts a host passes for one tag's layout. An absent text leaves its field
// out, except the price, which counts as empty. Layout A does not use szNote.
struct TagFields {
    const char* szMngNo = nullptr;
    const char* szPrice = nullptr;
    const char* szAtclNm = nullptr;
    const char* szDate = nullptr;
    const char* szSpecNm = nullptr;
    const char* szNote = nullptr;
    const char* szEtc = nullptr;
};

// Refill the data list with layout A or E: tag kind 8 the hang-tag form, 5 and
// 7 the label form; any other kind draws no lines and prints the label form's
// fields. A field printed unconverted (layout E's management number and price)
// whose text is not frame-safe (IsFrameSafeStr) refuses the whole layout.
int MakeLayoutA(CDataList& list, int tagKind, const TagFields& fields);
int MakeLayoutE(CDataList& list, int tagKind, const TagFields& fields);
