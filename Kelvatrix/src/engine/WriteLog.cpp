#include "WriteLog.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <share.h>
#include <string>
#include <string_view>

namespace {

// One lock for every log line of the process: no two calls may have the file
// open at once, since it is opened without sharing.
std::mutex& LogLock() {
    static std::mutex lock;
    return lock;
}

void AppendLine(const char* file, const char* message) {
    // Text mode: the stream turns each line feed into CR LF, which is why the
    // line end "\r\n" reaches the file as 0D 0D 0A. Readers of the log rely on
    // that form, so it stays.
    FILE* stream = _fsopen(file, "at", _SH_DENYRW);
    if (!stream) {
        return;
    }
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::fprintf(stream, "[%d/%d/%d %d:%d:%d]%s\r\n", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                 now.wSecond, message);
    std::fclose(stream);
}

} // namespace

int CreateFolderChain(const char* path) {
    if (!path) {
        return 0;
    }
    std::string prefix;
    std::string_view rest(path);
    for (;;) {
        const size_t separator = rest.find('\\');
        const std::string_view part = rest.substr(0, separator);
        prefix.append(part).push_back('\\');
        if (part.find(':') == std::string_view::npos) {
            if (part.find('.') != std::string_view::npos) {
                break;
            }
            CreateDirectoryA(prefix.c_str(), nullptr);
        }
        if (separator == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(separator + 1);
    }
    return 1;
}

int WriteLog(const char* path, const char* format, ...) {
    std::lock_guard<std::mutex> guard(LogLock());

    char file[kLogBufferSize] = {};
    if (CreateFolderChain(path) == 1 && std::strlen(path) < sizeof file) {
        std::strcpy(file, path);
    }
    if (!format) {
        return 0;
    }

    char message[kLogBufferSize] = {};
    va_list values;
    va_start(values, format);
    std::vsnprintf(message, sizeof message, format, values); // cuts at 4095 bytes
    va_end(values);

    if (file[0] != '\0') {
        AppendLine(file, message);
    }
    return 1;
}

int WriteLogPoint(const LogPoint& point, const char* message) {
    return WriteLog(kSysLogPath, "FILE : %s LINE : %d MSG : %s", point.sourcePath, point.line, message);
}

int WriteLogPointBare(const LogPoint& point, const char* message) {
    return WriteLog(kSysLogPath, "%s %d %s", point.sourcePath, point.line, message);
}
