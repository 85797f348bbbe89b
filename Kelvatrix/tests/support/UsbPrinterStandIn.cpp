/*
 * Serves a USB print interface device whose path is backed by a named pipe. SetupAPI registers the
 * device under a fixed instance ID, the registry marks its interface Linked, and an NT symbolic
 * link points the device path's object name at the pipe. The constructor runs Register and, only
 * if that succeeds, starts Serve on m_server. Serve accepts one host at a time, appends what it
 * reads to m_received under m_lock, and answers each status request with a StatusRecord built from
 * the front of m_statuses. The destructor signals m_stop, joins the thread, then unregisters.
 */
#include "UsbPrinterStandIn.h"

#include <setupapi.h>
#include <winternl.h>

// Declared here so the link from the device path to the pipe can be created.
extern "C" NTSTATUS NTAPI NtCreateSymbolicLinkObject(PHANDLE link, ACCESS_MASK access,
                                                     POBJECT_ATTRIBUTES attributes, PUNICODE_STRING target);

namespace test {

namespace {

// GUID_DEVINTERFACE_USBPRINT, the class that the control looks for.
constexpr GUID kUsbPrintClass{0x28D78FAD, 0x5A12, 0x11D1, {0xAE, 0x5B, 0x00, 0x00, 0xF8, 0x03, 0xA8, 0xC2}};
// A fixed ID lets RemoveDevice find a device that an earlier run left behind.
constexpr char kInstanceId[] = "ROOT\\KELVATRIXTEST\\0000";
constexpr char kInterfaceClassKey[] =
    "System\\CurrentControlSet\\Control\\DeviceClasses\\{28d78fad-5a12-11d1-ae5b-0000f803a8c2}\\";
constexpr ACCESS_MASK kSymbolicLinkAllAccess = 0xF0001;
// Five bytes; sizeof also counts the terminating NUL, hence the - 1 where it is used.
constexpr char kStatusRequest[] = "{WS|}";

// Owns a device information set of the USB print class and destroys it unless creation failed. It
// is not copyable, so the set is never destroyed twice.
class DeviceInfoList {
public:
    DeviceInfoList() : m_set(SetupDiCreateDeviceInfoList(&kUsbPrintClass, nullptr)) {}
    ~DeviceInfoList() {
        if (m_set != INVALID_HANDLE_VALUE) {
            SetupDiDestroyDeviceInfoList(m_set);
        }
    }
    DeviceInfoList(const DeviceInfoList&) = delete;
    DeviceInfoList& operator=(const DeviceInfoList&) = delete;
    HDEVINFO get() const { return m_set; }

private:
    HDEVINFO m_set;
};

// Removes the stand-in's device, also one that an earlier run left behind.
void RemoveDevice() {
    DeviceInfoList devices;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    if (SetupDiOpenDeviceInfoA(devices.get(), kInstanceId, nullptr, 0, &device)) {
        SetupDiRemoveDevice(devices.get(), &device);
    }
}

// Copies each byte as one wide character, which keeps ASCII names such as the device and pipe
// names unchanged.
std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

} // namespace

// For "00" this gives SOH STX, "00", "0", "0000", "000", ETX: 2 + 2 + 1 + 4 + 3 + 1 = 13 bytes.
std::string StatusRecord(const std::string& status) {
    return "\x01\x02" + status + "0" + "0000" + "000" + "\x03";
}

// Both events are manual-reset and start unsignalled. If Register fails, m_error explains why and
// no thread runs.
UsbPrinterStandIn::UsbPrinterStandIn(DWORD lateMs) : m_lateMs(lateMs) {
    m_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_stopReading = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (Register()) {
        m_server = std::thread([this] { Serve(); });
    }
}

// m_stop is set before the join so that every wait in Serve returns. The pipe is closed only after
// the join, so it is never closed under the thread.
UsbPrinterStandIn::~UsbPrinterStandIn() {
    if (m_stop) {
        SetEvent(m_stop);
    }
    if (m_server.joinable()) {
        m_server.join();
    }
    Unregister();
    if (m_stop) {
        CloseHandle(m_stop);
    }
    if (m_stopReading) {
        CloseHandle(m_stopReading);
    }
}

bool UsbPrinterStandIn::Register() {
    RemoveDevice();
    DeviceInfoList devices;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    SP_DEVICE_INTERFACE_DATA interfaceData{};
    interfaceData.cbSize = sizeof interfaceData;
    if (!SetupDiCreateDeviceInfoA(devices.get(), kInstanceId, &kUsbPrintClass, nullptr, nullptr, 0,
                                  &device) ||
        !SetupDiRegisterDeviceInfo(devices.get(), &device, 0, nullptr, nullptr, nullptr) ||
        !SetupDiCreateDeviceInterfaceA(devices.get(), &device, &kUsbPrintClass, nullptr, 0, &interfaceData)) {
        m_error = "the device could not be registered: " + std::to_string(GetLastError());
        return false;
    }
    // cbSize is the fixed struct size, not the buffer size, as SetupAPI requires; the 1024 bytes
    // bound the path length.
    alignas(SP_DEVICE_INTERFACE_DETAIL_DATA_A) char buffer[1024] = {};
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer);
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    if (!SetupDiGetDeviceInterfaceDetailA(devices.get(), &interfaceData, detail, sizeof buffer, nullptr,
                                          nullptr)) {
        m_error = "the device has no path";
        return false;
    }
    m_devicePath = detail->DevicePath; // \\?\root#kelvatrixtest#0000#{...}
    // Drops the four-character "\\?\" prefix.
    const std::string name = m_devicePath.substr(4);

    // An interface counts as present once it is linked, as a driver's would be.
    HKEY control = nullptr;
    const std::string controlKey = kInterfaceClassKey + ("##?#" + name) + "\\#\\Control";
    const DWORD linked = 1;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, controlKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &control, nullptr) != ERROR_SUCCESS) {
        m_error = "the interface could not be linked";
        return false;
    }
    RegSetValueExA(control, "Linked", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&linked), sizeof linked);
    RegCloseKey(control);

    // The device path leads to the pipe for as long as this process holds the link.
    const std::string pipeName = "kelvatrix-usb-" + std::to_string(GetCurrentProcessId());
    const std::wstring linkName = L"\\??\\" + Wide(name);
    const std::wstring target = L"\\Device\\NamedPipe\\" + Wide(pipeName);
    UNICODE_STRING linkText;
    UNICODE_STRING targetText;
    RtlInitUnicodeString(&linkText, linkName.c_str());
    RtlInitUnicodeString(&targetText, target.c_str());
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &linkText, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
    if (NtCreateSymbolicLinkObject(&m_link, kSymbolicLinkAllAccess, &attributes, &targetText) != 0) {
        m_link = nullptr;
        m_error = "the device path could not be linked to the pipe";
        return false;
    }
    // One instance: a second host's open finds the device busy. A late printer
    // has no room for the host's bytes: each write waits until it is taken.
    const DWORD inbound = m_lateMs > 0 ? 0 : 4096;
    // One instance, with overlapped I/O because Serve and Send wait on events instead of blocking.
    m_pipe = CreateNamedPipeA(("\\\\.\\pipe\\" + pipeName).c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                              PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 4096, inbound, 0, nullptr);
    if (m_pipe == INVALID_HANDLE_VALUE) {
        m_error = "the pipe could not be made";
        return false;
    }
    return true;
}

// Each handle is reset after it is closed, so repeated calls only repeat RemoveDevice.
void UsbPrinterStandIn::Unregister() {
    if (m_pipe != INVALID_HANDLE_VALUE) {
        CloseHandle(m_pipe);
        m_pipe = INVALID_HANDLE_VALUE;
    }
    if (m_link) {
        CloseHandle(m_link);
        m_link = nullptr;
    }
    RemoveDevice();
}

void UsbPrinterStandIn::AnswerStatuses(std::deque<std::string> statuses) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_statuses = std::move(statuses);
}

std::string UsbPrinterStandIn::Received() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_received;
}

void UsbPrinterStandIn::HangUp() {
    // The pending read in Serve then fails, which ends that host's inner loop.
    DisconnectNamedPipe(m_pipe);
}

void UsbPrinterStandIn::StopReading() {
    SetEvent(m_stopReading);
}

bool UsbPrinterStandIn::Await(OVERLAPPED& overlapped, DWORD* done) {
    const HANDLE events[] = {overlapped.hEvent, m_stop, m_stopReading};
    // Only index 0 means the I/O finished. On a stop event the operation is cancelled, and the
    // second wait lets the cancellation complete before overlapped and its buffer go out of scope.
    if (WaitForMultipleObjects(3, events, FALSE, INFINITE) != WAIT_OBJECT_0) {
        CancelIoEx(m_pipe, &overlapped);
        GetOverlappedResult(m_pipe, &overlapped, done, TRUE);
        return false;
    }
    return GetOverlappedResult(m_pipe, &overlapped, done, FALSE) != FALSE;
}

bool UsbPrinterStandIn::Send(const std::string& bytes) {
    OVERLAPPED overlapped{};
    // Send uses its own event, so a test can call it while Serve has a read pending.
    overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD written = 0;
    bool ok =
        WriteFile(m_pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &written, &overlapped) != FALSE;
    if (!ok && GetLastError() == ERROR_IO_PENDING) {
        ok = Await(overlapped, &written);
    }
    CloseHandle(overlapped.hEvent);
    return ok && written == bytes.size();
}

void UsbPrinterStandIn::Serve() {
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    while (!Signalled(m_stop) && !Signalled(m_stopReading)) {
        // Wait for a host to open the device.
        ResetEvent(overlapped.hEvent);
        DWORD done = 0;
        if (!ConnectNamedPipe(m_pipe, &overlapped)) {
            const DWORD error = GetLastError();
            // ERROR_PIPE_CONNECTED means a host opened the pipe before this call and counts as
            // connected. Any other error disconnects and tries again.
            if (error == ERROR_IO_PENDING) {
                if (!Await(overlapped, &done)) {
                    continue;
                }
            } else if (error != ERROR_PIPE_CONNECTED) {
                DisconnectNamedPipe(m_pipe);
                continue;
            }
        }
        // Serve it until it closes or is hung up on, or the reading stops.
        while (!Signalled(m_stopReading) && Late()) {
            char chunk[4096];
            ResetEvent(overlapped.hEvent);
            DWORD got = 0;
            bool ok = ReadFile(m_pipe, chunk, sizeof chunk, &got, &overlapped) != FALSE;
            if (!ok && GetLastError() == ERROR_IO_PENDING) {
                ok = Await(overlapped, &got);
            }
            if (!ok) {
                break;
            }
            int requests = 0;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                const size_t before = m_received.size();
                m_received.append(chunk, got);
                // A request may arrive in pieces: count those that end in this chunk.
                const size_t from = before >= 4 ? before - 4 : 0;
                for (size_t at = m_received.find(kStatusRequest, from); at != std::string::npos;
                     at = m_received.find(kStatusRequest, at + 1)) {
                    if (at + sizeof kStatusRequest - 1 > before) {
                        ++requests;
                    }
                }
            }
            // Replies are sent outside the lock, each delayed by Late().
            for (int i = 0; i < requests && Late(); ++i) {
                std::string status = "00";
                {
                    std::lock_guard<std::mutex> guard(m_lock);
                    if (!m_statuses.empty()) {
                        status = m_statuses.front();
                        m_statuses.pop_front();
                    }
                }
                Send(StatusRecord(status));
            }
        }
        // Leaving without a disconnect keeps the host connected.
        if (Signalled(m_stopReading)) {
            break;
        }
        DisconnectNamedPipe(m_pipe);
    }
    // Jammed: a host keeps its connection until the stand-in ends.
    WaitForSingleObject(m_stop, INFINITE);
    CloseHandle(overlapped.hEvent);
}

} // namespace test
