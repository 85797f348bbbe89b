// The control's own log file and the folder creation that it and the settings
// saves share.
#pragma once

// Where every log line of the control goes.
inline constexpr const char kSysLogPath[] = "C:\\DODIRO\\LOG\\SYSLOG.log";

// Room of the path and of the formatted message, terminator included: a longer
// message is cut to 4095 bytes, a longer path loses the line.
inline constexpr int kLogBufferSize = 4096;

// Appends "[y/m/d h:m:s]" (local time, no zero padding), the message formatted
// from `format` by the printf rules, and "\r\n" through a text-mode stream, so
// the line ends in the bytes 0D 0D 0A. Creates the file's folders first.
// 1 when a format was given (also when the file did not open and the line was
// lost), 0 for a null format. Calls from all threads of the process are
// serialised.
int WriteLog(const char* path, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));

// Creates the folders of a file path, from the drive down to the first part that
// holds a "." (the file name). Existing folders and failed creations are not
// reported. 1, or 0 for a null path.
int CreateFolderChain(const char* path);

// A place in the control's sources that writes a log line. The lines carry the
// path and line number that the control has always written, fixed here so that
// they do not move with this code.
struct LogPoint {
    const char* sourcePath;
    int line;
};

namespace logpoint {
#define KELVATRIX_SOURCE_DIR "C:\\dodiro\\src\\Kelvatrix\\"
inline constexpr LogPoint kPrintMgrDestroyed{KELVATRIX_SOURCE_DIR "PrintMgr.cpp", 43};
inline constexpr LogPoint kPrintMgrReceived{KELVATRIX_SOURCE_DIR "PrintMgr.cpp", 129};
inline constexpr LogPoint kPrintMgrOpenFailed{KELVATRIX_SOURCE_DIR "PrintMgr.cpp", 148};
inline constexpr LogPoint kSerialWritePending{KELVATRIX_SOURCE_DIR "SerialConnect.cpp", 150};
inline constexpr LogPoint kSerialWriteFailed{KELVATRIX_SOURCE_DIR "SerialConnect.cpp", 166};
inline constexpr LogPoint kUsbWriteFailed{KELVATRIX_SOURCE_DIR "USBConnect.cpp", 79};
inline constexpr LogPoint kUsbRead{KELVATRIX_SOURCE_DIR "USBConnect.cpp", 99};
inline constexpr LogPoint kDlgSetupSendFailed{KELVATRIX_SOURCE_DIR "DlgSetup.cpp", 536};
inline constexpr LogPoint kClosePrinter{KELVATRIX_SOURCE_DIR "KelvatrixCtl.cpp", 401};
inline constexpr LogPoint kSetupFormSaveFailed{KELVATRIX_SOURCE_DIR "KelvatrixCtl.cpp", 421};
inline constexpr LogPoint kSetupPortSaveFailed{KELVATRIX_SOURCE_DIR "KelvatrixCtl.cpp", 434};
inline constexpr LogPoint kPrintDataTagA{KELVATRIX_SOURCE_DIR "KelvatrixCtl.cpp", 616};
inline constexpr LogPoint kPrintDataTagE{KELVATRIX_SOURCE_DIR "KelvatrixCtl.cpp", 745};
inline constexpr LogPoint kPrintCommTag{KELVATRIX_SOURCE_DIR "KelvatrixCtl.cpp", 773};
#undef KELVATRIX_SOURCE_DIR
} // namespace logpoint

// The usual line of a log point: "FILE : <path> LINE : <line> MSG : <message>".
int WriteLogPoint(const LogPoint& point, const char* message);

// ClosePrinter's shorter form: "<path> <line> <message>".
int WriteLogPointBare(const LogPoint& point, const char* message);
