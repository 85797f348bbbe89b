/*
 * Starts a simulated printer and points the test settings at it. startPrinter and startOwnPrinter
 * copy the simulator's TCP host and port into the settings. startPrinter also exports the serial
 * path and USB folder through scoped environment variables, which are restored when the fixture is
 * destroyed. Both helpers end by selecting TCP, so a test that wants another channel calls
 * useSerial or useUsb afterwards.
 */
#include "PrinterLinkFixture.h"

#include "SerialPort.h"
#include "Uusbdriver.h"

void PrinterLinkTest::startPrinter(const QString& script, bool serial, bool usb) {
    rfid::testing::PrinterSimOptions options;
    options.serial = serial;
    options.usb = usb;
    options.script = script;
    // ASSERT_TRUE in a void helper returns only from this helper when it fails, and the calling
    // test goes on.
    ASSERT_TRUE(printer.start(options)) << printer.errorText().toStdString();
    settings.config().Print_IP = printer.tcpHost();
    settings.config().Print_Port = QString::number(printer.tcpPort());
    settings.config().Print_Cport = 3;
    // The ScopedEnv is kept in a member, so the variable stays set for the whole test and is
    // restored at teardown.
    if (serial)
        serialPattern = std::make_unique<ScopedEnv>(kComDevicePatternVariable, printer.serialPath());
    if (usb)
        usbFolder = std::make_unique<ScopedEnv>(kUsbDeviceDirVariable, printer.usbDir());
    useTcp();
}

void PrinterLinkTest::startOwnPrinter(rfid::testing::PrinterSimProcess& own, const QString& script) {
    rfid::testing::PrinterSimOptions options;
    options.script = script;
    ASSERT_TRUE(own.start(options)) << own.errorText().toStdString();
    settings.config().Print_IP = own.tcpHost();
    settings.config().Print_Port = QString::number(own.tcpPort());
    useTcp();
}

void PrinterLinkTest::useTcp() {
    settings.config().Print_Out = 0;
}
void PrinterLinkTest::useSerial() {
    settings.config().Print_Out = 1;
}
void PrinterLinkTest::useUsb() {
    settings.config().Print_Out = 2;
}
