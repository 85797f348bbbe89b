/*
 * Builds the printer connection for a target's kind, then copies the kind and the time-out, which
 * every kind shares, onto the new object. The caller owns the result.
 */
#include "ConnectFactory.h"

#include "SerialConnect.h"
#include "TCPConnect.h"
#include "USBConnect.h"

namespace {

CPrinterConnect* CreateSerial(const ConnectTarget& target) {
    auto* serial = new CSerialConnect();
    serial->m_nComPort = target.nComPort;
    // Only the port number comes from the target; baud rate, data bits, parity and stop bits are
    // fixed.
    serial->m_dwBaudRate = 9600;
    serial->m_byByteSize = 8;
    serial->m_byParity = NOPARITY;
    serial->m_byStopBits = ONESTOPBIT;
    return serial;
}

CPrinterConnect* CreateTcp(const ConnectTarget& target) {
    auto* tcp = new CTCPConnect();
    tcp->SetAddress(target.szAddress, target.nTcpPort);
    return tcp;
}

CPrinterConnect* CreateUsb() {
    auto* usb = new CUSBConnect();
    usb->SetClassGuid(&kUsbPrintInterfaceClass);
    return usb;
}

} // namespace

CPrinterConnect* CreatePrinterConnect(const ConnectTarget& target) {
    CPrinterConnect* connect = nullptr;
    switch (target.nKind) {
    case kConnKindSerial:
        connect = CreateSerial(target);
        break;
    case kConnKindTcp:
        connect = CreateTcp(target);
        break;
    case kConnKindUsb:
        connect = CreateUsb();
        break;
    default:
        // An unknown kind returns before anything is allocated, so connect is never null below.
        return nullptr;
    }
    connect->m_nConnKind = target.nKind;
    connect->m_nTimeOut = target.nTimeOut;
    return connect;
}
