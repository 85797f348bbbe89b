/*
 * Keeps the port and form settings blocks in memory and moves each one as a raw byte image to and
 * from its file. The constructor zeroes both blocks. A Load fills a block from its file or, when
 * that fails, with defaults, and a Save writes the whole block through a temporary file and a
 * rename. The Set methods copy a caller's block over the held one.
 */
#include "SetupInfo.h"

#include "WriteLog.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace {

constexpr const char kDefaultModuleCmd[] = "{Z2;3,42400200054000520+000100000000000|}{Z0|}";
constexpr const char kDefaultIPAddress[] = "127.0.0.1";
// The defaults, terminators included, must fit their fields, because they are copied with their
// full sizes.
static_assert(sizeof kDefaultModuleCmd <= sizeof SETUP_FORM::szModuleCmd);
static_assert(sizeof kDefaultIPAddress <= sizeof SETUP_PORT::szIPAddress);

// Reads up to `size` bytes of the file into `block` from its start; the bytes
// behind a shorter file keep their values. False when the file does not open or
// a read fails, and then the block is unchanged.
bool LoadBlock(const char* path, void* block, DWORD size) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    // Reading into a copy leaves the block unchanged after a failed read. Bytes past the end of a
    // short file keep the block's earlier values: a 100-byte file read into a 200-byte block
    // replaces only the first 100 bytes.
    std::string image(static_cast<const char*>(block), size);
    DWORD total = 0;
    bool ok = true;
    while (total < size) {
        DWORD got = 0;
        if (!ReadFile(file, image.data() + total, size - total, &got, nullptr)) {
            ok = false;
            break;
        }
        // Zero bytes read means the end of the file.
        if (got == 0) {
            break;
        }
        total += got;
    }
    CloseHandle(file);
    if (ok) {
        std::memcpy(block, image.data(), size);
    }
    return ok;
}

// Writes the block to a temporary file beside the target and renames it over
// the target, so that readers never meet a cut file.
bool SaveBlock(const char* path, const void* block, DWORD size) {
    if (CreateFolderChain(path) != 1) {
        return false;
    }
    const std::string temporary = std::string(path) + ".tmp";
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    bool ok = WriteFile(file, block, size, &written, nullptr) && written == size;
    // Flush and close run even after a failed write, so the handle is always closed. Only a file
    // that was fully written and closed is renamed over the target; otherwise the target keeps its
    // old content.
    ok = FlushFileBuffers(file) && ok;
    ok = CloseHandle(file) && ok;
    ok = ok && MoveFileExA(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        DeleteFileA(temporary.c_str());
    }
    return ok;
}

} // namespace

CSetupInfo::CSetupInfo() {
    std::memset(&m_PortInfo, 0, sizeof m_PortInfo);
    std::memset(&m_FormInfo, 0, sizeof m_FormInfo);
}

CSetupInfo::~CSetupInfo() = default;

void CSetupInfo::SetDefaultForm() {
    // Zeroing first clears every byte not set below, including the rest of szModuleCmd after its
    // terminator.
    std::memset(&m_FormInfo, 0, sizeof m_FormInfo);
    m_FormInfo.nModel = 0;
    m_FormInfo.nTagForm = 5;
    m_FormInfo.nPitch = 510;
    m_FormInfo.nWidth = 940;
    m_FormInfo.nHeight = 460;
    m_FormInfo.nStopPos = 110;
    m_FormInfo.nTimeOut = 5;
    m_FormInfo.nDensity = -5;
    m_FormInfo.nPosX = 0;
    m_FormInfo.nPosY = 0;
    m_FormInfo.nSensor = 0;
    m_FormInfo.nTagMaker = 0;
    m_FormInfo.nRetry = 20;
    m_FormInfo.nPower = 10;
    m_FormInfo.nSpeed = 3;
    std::memcpy(m_FormInfo.szModuleCmd, kDefaultModuleCmd, sizeof kDefaultModuleCmd);
}

void CSetupInfo::SetDefaultPort() {
    std::memset(&m_PortInfo, 0, sizeof m_PortInfo);
    m_PortInfo.nKind = 3;
    m_PortInfo.nComPort = 1;
    m_PortInfo.nTcpPort = 8000;
    std::memcpy(m_PortInfo.szIPAddress, kDefaultIPAddress, sizeof kDefaultIPAddress);
}

void CSetupInfo::SetFormInfo(const SETUP_FORM* form) {
    if (form) {
        std::memcpy(&m_FormInfo, form, sizeof m_FormInfo);
    }
}

void CSetupInfo::SetPortInfo(const SETUP_PORT* port) {
    if (port) {
        std::memcpy(&m_PortInfo, port, sizeof m_PortInfo);
    }
}

int CSetupInfo::LoadFormInfo() {
    if (LoadBlock(kSetupFormPath, &m_FormInfo, sizeof m_FormInfo)) {
        return 1;
    }
    // A missing or unreadable file leaves the defaults in the block and returns 0 instead of 1.
    SetDefaultForm();
    return 0;
}

int CSetupInfo::LoadPortInfo() {
    if (LoadBlock(kSetupPortPath, &m_PortInfo, sizeof m_PortInfo)) {
        return 1;
    }
    SetDefaultPort();
    return 0;
}

int CSetupInfo::SaveFormInfo() {
    return SaveBlock(kSetupFormPath, &m_FormInfo, sizeof m_FormInfo) ? 1 : 0;
}

int CSetupInfo::SavePortInfo() {
    return SaveBlock(kSetupPortPath, &m_PortInfo, sizeof m_PortInfo) ? 1 : 0;
}
