// Makes the printer connection of a connection kind, set up as the control
// always sets it up: a serial port at 9600 baud, 8 data bits, no parity and one
// stop bit; a TCP/IP address and port; the USB printer interface class.
#pragma once

#include "PrinterConnect.h"

struct ConnectTarget {
    int nKind;             // kConnKindSerial, kConnKindTcp or kConnKindUsb
    int nComPort;          // serial
    const char* szAddress; // TCP/IP, dotted text
    int nTcpPort;          // TCP/IP
    int nTimeOut;          // seconds, of every exchange on the connection
};

// A new connection, owned by the caller until it is handed to a print manager;
// null for any other kind.
CPrinterConnect* CreatePrinterConnect(const ConnectTarget& target);
