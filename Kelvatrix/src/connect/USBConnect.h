// The printer as the first present device of a USB device interface class,
// found through SetupAPI.
#pragma once

#include "PrinterConnect.h"

#include <windows.h>

#include <string>

// GUID_DEVINTERFACE_USBPRINT, the USB printer device interface class that the
// control always looks for.
inline constexpr GUID kUsbPrintInterfaceClass{
    0x28D78FAD, 0x5A12, 0x11D1, {0xAE, 0x5B, 0x00, 0x00, 0xF8, 0x03, 0xA8, 0xC2}};

class CUSBConnect : public CPrinterConnect {
public:
    // Write results.
    static constexpr int kWriteNoData = -5;
    static constexpr int kWriteNoDevice = -4;
    static constexpr int kWriteFailed = -3;
    // A read takes at most this many bytes, whatever the caller's buffer holds.
    static constexpr int kMaxReadBytes = 255;
    // Room for one interface's detail record; an interface that needs more is passed over.
    static constexpr DWORD kDetailSize = 1024;
    // The shortest wait for one transfer, also with a time-out of 0: a printer's
    // driver completes the transfers it has taken a little later, and one
    // cancelled at once would let no label and no reply through.
    static constexpr int kShortestTransferWaitMs = 1000;

    CUSBConnect();
    ~CUSBConnect() override;

    // Nothing for a null class.
    void SetClassGuid(const GUID* pGuid);
    // 1 when a present interface of the class has a readable device path, else 0.
    static int FindDevice(const GUID* pGuid);
    // The handle opened on the first such interface's device path, or
    // INVALID_HANDLE_VALUE.
    static HANDLE OpenDevice(const GUID* pGuid);

    // 1 only with a device handle that can be used; a device that is found
    // but does not open gives 0 and leaves m_hDevice at 0.
    int Open() override;
    int Close() override;
    // Bytes written, or kWriteNoData, kWriteNoDevice, kWriteFailed (also for
    // a device that has not taken all the bytes within TransferWaitMs).
    int Write(const char* pData, int nLength) override;
    // At most kMaxReadBytes, waiting no longer than TransferWaitMs for a
    // device that sends nothing; every read with a device is logged.
    int Read(char* pBuffer, int nLength) override;
    // How long one transfer may take: the time-out, at least kShortestTransferWaitMs.
    DWORD TransferWaitMs() const;

    HANDLE m_hDevice; // 0 when none
    GUID m_guidClass;

private:
    // The device path of the first present interface of the class whose
    // detail fits kDetailSize; empty when there is none.
    static std::string FirstDevicePath(const GUID* pGuid);
    // Runs one overlapped transfer and waits for it, at most waitMs; a
    // transfer still under way then is cancelled and awaited, so it never
    // touches the buffer after the call. False when it failed or was cut short.
    bool Transfer(bool bWrite, void* pBuffer, DWORD nCount, DWORD waitMs, DWORD* pDone);
};
