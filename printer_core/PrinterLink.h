#pragma once
// The connection that the settings name (Print_Out), read afresh for every
// call, and the operations of the printer front passed on to it.
#include <QString>

enum class PrinterLink { Tcp, Serial, Usb, None };

// The connection of gIni's Print_Out now; only its low eight bits count.
PrinterLink currentPrinterLink();

// Each gives the chosen connection's result. With no connection chosen they
// log it, show the off-line message and give PRT_OPEN_FAIL ("-1").
namespace printer_link {
int output(const QString& iTxt);
int print(const QString& iTxt, int iRow);
int printEx(const QString& iTxt, int iRow);
QString statusQuery(const QString& iTxt);
QString statusQueryEx(const QString& iTxt);
} // namespace printer_link
