// The control's two settings blocks and the files that hold their raw images.
#pragma once

#include <bit>
#include <cstddef>
#include <string_view>

inline constexpr const char kSetupPortPath[] = "C:\\DODIRO\\SET\\SETUP_P.inf";
inline constexpr const char kSetupFormPath[] = "C:\\DODIRO\\SET\\SETUP_F.inf";

// The files are memory images written by 32-bit little-endian Windows code;
// the blocks below must lie in memory exactly as the files lay them out.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(int) == 4);

// How the setup dialog reaches the printer, and what GetPrintConfigInfo reports.
struct SETUP_PORT {
    int nKind;            // 1 serial, 2 TCP/IP, 3 USB
    int nComPort;         // COM port number
    int nTcpPort;         // the printer's TCP port
    char szIPAddress[16]; // dotted IPv4 text, zero-terminated and zero-padded
};

// Printer model, label geometry, sensor, tag maker, RFID values, print speed and
// the RFID module command.
struct SETUP_FORM {
    int nModel;            // 0 B-SX5T, otherwise B-SA4TP
    int nTagForm;          // 5 label, otherwise hang tag
    int nPitch;            // label pitch, gap included
    int nWidth;            // label width
    int nHeight;           // label height
    int nStopPos;          // stop position adjustment, 0.1 mm
    int nTimeOut;          // seconds, every connection and status wait
    int nDensity;          // print density adjustment
    int nPosX;             // print position X
    int nPosY;             // print position Y
    int nSensor;           // 0 transmissive, 1 reflective
    int nTagMaker;         // index into the tag makers
    int nRetry;            // RFID write retries
    int nPower;            // RFID power level
    int nSpeed;            // print speed code 3, 5 or 8
    char szModuleCmd[256]; // RFID module command, zero-terminated and zero-padded
};

static_assert(sizeof(SETUP_PORT) == 28);
static_assert(offsetof(SETUP_PORT, nKind) == 0);
static_assert(offsetof(SETUP_PORT, nComPort) == 4);
static_assert(offsetof(SETUP_PORT, nTcpPort) == 8);
static_assert(offsetof(SETUP_PORT, szIPAddress) == 12);

static_assert(sizeof(SETUP_FORM) == 316);
static_assert(offsetof(SETUP_FORM, nModel) == 0);
static_assert(offsetof(SETUP_FORM, nTagForm) == 4);
static_assert(offsetof(SETUP_FORM, nPitch) == 8);
static_assert(offsetof(SETUP_FORM, nWidth) == 12);
static_assert(offsetof(SETUP_FORM, nHeight) == 16);
static_assert(offsetof(SETUP_FORM, nStopPos) == 20);
static_assert(offsetof(SETUP_FORM, nTimeOut) == 24);
static_assert(offsetof(SETUP_FORM, nDensity) == 28);
static_assert(offsetof(SETUP_FORM, nPosX) == 32);
static_assert(offsetof(SETUP_FORM, nPosY) == 36);
static_assert(offsetof(SETUP_FORM, nSensor) == 40);
static_assert(offsetof(SETUP_FORM, nTagMaker) == 44);
static_assert(offsetof(SETUP_FORM, nRetry) == 48);
static_assert(offsetof(SETUP_FORM, nPower) == 52);
static_assert(offsetof(SETUP_FORM, nSpeed) == 56);
static_assert(offsetof(SETUP_FORM, szModuleCmd) == 60);

// A text field of a block read as zero-terminated, but never past the field's
// end: a file may hold the field without its terminator.
template <std::size_t Width> std::string_view FieldText(const char (&field)[Width]) {
    std::size_t length = 0;
    while (length < Width && field[length] != '\0') {
        ++length;
    }
    return std::string_view(field, length);
}

// The control's settings: both blocks, their defaults and their files. The
// blocks are zeros until a load fills them from the file or, when the file
// cannot be opened, with the defaults.
class CSetupInfo {
public:
    CSetupInfo();
    virtual ~CSetupInfo();

    void SetDefaultForm();
    void SetDefaultPort();

    // Copy a whole block in; a null pointer changes nothing.
    void SetFormInfo(const SETUP_FORM* form);
    void SetPortInfo(const SETUP_PORT* port);

    // 1 when the file was read (a shorter file fills only the first bytes and
    // leaves the rest of the block as it was), 0 when it could not be opened or
    // read and the block got its defaults.
    int LoadFormInfo();
    int LoadPortInfo();

    // 1 when the whole block was written. The file is replaced only once the
    // new image is complete, so a failed save (0) leaves the old file intact.
    int SaveFormInfo();
    int SavePortInfo();

    SETUP_PORT m_PortInfo;
    SETUP_FORM m_FormInfo;
};
