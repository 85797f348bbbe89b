// A USB printer for the control's USB connection under Wine, which has no USB
// devices: a present device of the USB printer interface class whose device
// path leads to a named pipe, and on the pipe's other end a printer that
// records what it receives and answers each status request "{WS|}" with one
// 13-byte status record. The device lives in the prefix's registry while the
// stand-in lives: programs that use it, or rely on there being no USB printer,
// take the ctest lock "usb".
#pragma once

#include <windows.h>

#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace test {

// A status record as the printer sends it over USB: SOH STX, the status (two
// digits), type 0, remaining count 0000, "000", ETX.
std::string StatusRecord(const std::string& status);

class UsbPrinterStandIn {
public:
    // With lateMs above 0 the printer completes each of the host's transfers
    // that much later, as a printer's driver does: it takes each write only
    // then (the pipe holds nothing for it, so the host's write stays pending
    // until taken), and answers a request only then.
    explicit UsbPrinterStandIn(DWORD lateMs = 0);
    ~UsbPrinterStandIn();
    UsbPrinterStandIn(const UsbPrinterStandIn&) = delete;
    UsbPrinterStandIn& operator=(const UsbPrinterStandIn&) = delete;

    // Empty when the device and its pipe stand; else what failed.
    const std::string& Error() const { return m_error; }
    const std::string& DevicePath() const { return m_devicePath; }

    // The statuses of the answers to the next status requests, in order;
    // later ones are answered "00" (ready).
    void AnswerStatuses(std::deque<std::string> statuses);
    // Sends bytes now, for the host's next reads.
    bool Send(const std::string& bytes);
    // Every byte received so far.
    std::string Received() const;
    // Ends the host's connection: its next write fails. The stand-in then
    // waits for the next host.
    void HangUp();
    // Stays connected but takes no more bytes, as a jammed printer: once the
    // pipe's buffer is full, the host's writes wait.
    void StopReading();

private:
    bool Register();
    void Unregister();
    void Serve();
    // Waits for an overlapped operation on the pipe; false when it failed or
    // the stand-in stops serving or reading first (then it is cancelled).
    bool Await(OVERLAPPED& overlapped, DWORD* done);
    // The lateness of a transfer; false when the stand-in stops serving meanwhile.
    bool Late() const { return m_lateMs == 0 || WaitForSingleObject(m_stop, m_lateMs) == WAIT_TIMEOUT; }
    bool Signalled(HANDLE event) const { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

    DWORD m_lateMs;
    std::string m_error;
    std::string m_devicePath;
    HANDLE m_pipe = INVALID_HANDLE_VALUE;
    HANDLE m_link = nullptr;
    HANDLE m_stop = nullptr;
    HANDLE m_stopReading = nullptr;
    std::thread m_server;
    mutable std::mutex m_lock;
    std::string m_received;
    std::deque<std::string> m_statuses;
};

} // namespace test
