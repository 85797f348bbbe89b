/*
 * Finds the first present device of a device interface class through SetupAPI, opens its device
 * path for overlapped I/O, and runs each read or write as one overlapped transfer bounded by
 * TransferWaitMs. Open looks the class up twice, once in FindDevice and again in OpenDevice, and
 * stores the handle under the exclusive lock. Write and Read hold m_handleLock shared for a whole
 * transfer, so Close, which takes it exclusively, waits for them.
 */
#include "USBConnect.h"

#include "WriteLog.h"

#include <setupapi.h>

#include <algorithm>
#include <cstring>

namespace {

// Owns a SetupAPI device information set.
class DeviceInfoSet {
public:
    // Lists only devices that are present and expose an interface of the class; a failed lookup
    // leaves INVALID_HANDLE_VALUE, which valid() reports.
    explicit DeviceInfoSet(const GUID* pGuid)
        : m_set(SetupDiGetClassDevsA(pGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE)) {}
    ~DeviceInfoSet() {
        if (valid()) {
            SetupDiDestroyDeviceInfoList(m_set);
        }
    }
    // Copying is deleted so that the list is destroyed exactly once.
    DeviceInfoSet(const DeviceInfoSet&) = delete;
    DeviceInfoSet& operator=(const DeviceInfoSet&) = delete;

    bool valid() const { return m_set != INVALID_HANDLE_VALUE; }
    HDEVINFO get() const { return m_set; }

private:
    HDEVINFO m_set;
};

} // namespace

CUSBConnect::CUSBConnect() : m_hDevice(nullptr), m_guidClass{} {}

CUSBConnect::~CUSBConnect() {
    Close();
}

// m_guidClass starts all zero from the constructor and is kept as it was when the pointer is null.
void CUSBConnect::SetClassGuid(const GUID* pGuid) {
    if (pGuid) {
        m_guidClass = *pGuid;
    }
}

std::string CUSBConnect::FirstDevicePath(const GUID* pGuid) {
    if (!pGuid) {
        return {};
    }
    const DeviceInfoSet devices(pGuid);
    if (!devices.valid()) {
        return {};
    }
    SP_DEVICE_INTERFACE_DATA interfaceData{};
    interfaceData.cbSize = sizeof interfaceData;
    // The loop ends when SetupDiEnumDeviceInterfaces fails, which happens once index passes the
    // last interface.
    for (DWORD index = 0; SetupDiEnumDeviceInterfaces(devices.get(), nullptr, pGuid, index, &interfaceData);
         ++index) {
        DWORD needed = 0;
        // With no buffer, this call only reports the size the detail record needs in `needed`.
        SetupDiGetDeviceInterfaceDetailA(devices.get(), &interfaceData, nullptr, 0, &needed, nullptr);
        if (needed == 0 || needed > kDetailSize) {
            continue;
        }
        // The alignment is needed because the char buffer is used as the detail structure.
        alignas(SP_DEVICE_INTERFACE_DETAIL_DATA_A) char buffer[kDetailSize] = {};
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer);
        // SetupAPI wants the fixed size of the record here, not the buffer's.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
        SP_DEVINFO_DATA deviceData{};
        deviceData.cbSize = sizeof deviceData;
        if (!SetupDiGetDeviceInterfaceDetailA(devices.get(), &interfaceData, detail, kDetailSize, nullptr,
                                              &deviceData)) {
            continue;
        }
        const char* path = detail->DevicePath;
        // room counts the bytes from DevicePath to the end of the buffer, so strnlen stops inside
        // the buffer even if the path has no terminator.
        const size_t room = kDetailSize - static_cast<size_t>(path - buffer);
        return std::string(path, strnlen(path, room));
    }
    return {};
}

int CUSBConnect::FindDevice(const GUID* pGuid) {
    return FirstDevicePath(pGuid).empty() ? 0 : 1;
}

HANDLE CUSBConnect::OpenDevice(const GUID* pGuid) {
    const std::string path = FirstDevicePath(pGuid);
    if (path.empty()) {
        return INVALID_HANDLE_VALUE;
    }
    // Overlapped, so that a read can be bounded by the time-out: a device that
    // stays silent must not hang the host's thread.
    return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
}

int CUSBConnect::Open() {
    if (!FindDevice(&m_guidClass)) {
        return 0;
    }
    const HANDLE hDevice = OpenDevice(&m_guidClass);
    // Both results are refused because m_hDevice uses null to mean no device.
    if (hDevice == INVALID_HANDLE_VALUE || hDevice == nullptr) {
        return 0;
    }
    std::unique_lock<std::shared_mutex> guard(m_handleLock);
    m_hDevice = hDevice;
    return 1;
}

int CUSBConnect::Close() {
    std::unique_lock<std::shared_mutex> guard(m_handleLock);
    if (m_hDevice) {
        // Runs after every shared holder has left, so no read or write of this object is still
        // using the handle.
        CancelIoEx(m_hDevice, nullptr);
        CloseHandle(m_hDevice);
        m_hDevice = nullptr;
    }
    return 1;
}

// Each call gets its own event and OVERLAPPED, so a read and a write on different threads never
// share one.
bool CUSBConnect::Transfer(bool bWrite, void* pBuffer, DWORD nCount, DWORD waitMs, DWORD* pDone) {
    *pDone = 0;
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!overlapped.hEvent) {
        return false;
    }
    const BOOL started = bWrite ? WriteFile(m_hDevice, pBuffer, nCount, pDone, &overlapped)
                                : ReadFile(m_hDevice, pBuffer, nCount, pDone, &overlapped);
    bool ok = started != FALSE;
    if (!started && GetLastError() == ERROR_IO_PENDING) {
        if (WaitForSingleObject(overlapped.hEvent, waitMs) != WAIT_OBJECT_0) {
            CancelIoEx(m_hDevice, &overlapped);
        }
        // The wait with TRUE returns only after a cancelled transfer has really ended.
        ok = GetOverlappedResult(m_hDevice, &overlapped, pDone, TRUE) != FALSE;
    }
    CloseHandle(overlapped.hEvent);
    // A failed or cancelled transfer reports 0, never a partial count.
    if (!ok) {
        *pDone = 0;
    }
    return ok;
}

// For example, m_nTimeOut 5 gives 5000 ms, while 0 or a negative value gives 1000 ms.
DWORD CUSBConnect::TransferWaitMs() const {
    return static_cast<DWORD>(std::max(TimeOutMs(), kShortestTransferWaitMs));
}

int CUSBConnect::Write(const char* pData, int nLength) {
    if (!pData) {
        return kWriteNoData;
    }
    std::shared_lock<std::shared_mutex> guard(m_handleLock);
    if (!m_hDevice) {
        return kWriteNoDevice;
    }
    // Bounded like a read: a device that stops taking data must not hang the
    // host's thread. A write cut short by the wait has failed.
    DWORD written = 0;
    // A negative length is treated as a failed write and logged. A short write also fails, so 60
    // of 100 bytes gives kWriteFailed.
    if (nLength < 0 ||
        !Transfer(true, const_cast<char*>(pData), static_cast<DWORD>(nLength), TransferWaitMs(), &written) ||
        written != static_cast<DWORD>(nLength)) {
        WriteLogPoint(logpoint::kUsbWriteFailed, "Command Write Error");
        return kWriteFailed;
    }
    return static_cast<int>(written);
}

int CUSBConnect::Read(char* pBuffer, int nLength) {
    DWORD count = 0;
    std::shared_lock<std::shared_mutex> guard(m_handleLock);
    if (pBuffer && nLength > 0 && m_hDevice) {
        // A caller's buffer of 4096 bytes is still read only 255 bytes at a time.
        const DWORD limit = static_cast<DWORD>(std::min(nLength, kMaxReadBytes));
        // The result is not checked: a failed transfer leaves count at 0.
        Transfer(false, pBuffer, limit, TransferWaitMs(), &count);

        // The buffer as text, up to its terminator or its end.
        char message[kMaxReadBytes + 1] = {};
        std::memcpy(message, pBuffer, strnlen(pBuffer, limit));
        WriteLogPoint(logpoint::kUsbRead, message);
    }
    // A count of 0 leaves the receive buffer unchanged, so only a read that returned bytes
    // replaces it.
    return SetRecvData(pBuffer, static_cast<int>(count));
}
