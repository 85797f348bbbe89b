#pragma once
// A test of the printer connections against the simulated printer: records
// what the core shows and logs, and points the settings at the printer.
#include "PrinterSimProcess.h"
#include "PrinterTestSupport.h"
#include "RunCounters.h"

#include <gtest/gtest.h>

#include <memory>

// A print job as the issuing runs send it: the printer takes "{XS" as the end
// of a job.
inline const QString kPrintJob = QStringLiteral("{PC000;0100,0200,1,1,A,00,B=검사|}{XS;I,0001,0002C3000|}");
inline const QString kStatusRequest = QStringLiteral("{WS|}");

class PrinterLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        gRfidErrCnt = 0;
        gRfidRetryCnt = 0;
    }

    // Starts the printer with the script on the channels asked for and points
    // the settings (address, port, serial pattern, USB folder) at it.
    void startPrinter(const QString& script, bool serial = false, bool usb = false);
    // Starts another printer (TCP only) and points the settings at it.
    void startOwnPrinter(rfid::testing::PrinterSimProcess& own, const QString& script);
    void useTcp();
    void useSerial();
    void useUsb();

    RecordingCoreUi ui;
    TestSettings settings;
    rfid::testing::PrinterSimProcess printer;
    std::unique_ptr<ScopedEnv> serialPattern;
    std::unique_ptr<ScopedEnv> usbFolder;
};
