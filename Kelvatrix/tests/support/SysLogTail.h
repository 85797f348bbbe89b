// What the control appended to its log since a point of a test.
#pragma once

#include "WinFiles.h"
#include "WriteLog.h"

#include <string>

namespace test {

class SysLogTail {
public:
    SysLogTail() : m_start(ReadBytes(kSysLogPath).size()) {}

    std::string Text() const {
        const std::string bytes = ReadBytes(kSysLogPath);
        return bytes.size() > m_start ? bytes.substr(m_start) : std::string();
    }
    bool Contains(const std::string& text) const { return Text().find(text) != std::string::npos; }
    // How often the text occurs in the new lines.
    int Count(const std::string& text) const {
        const std::string all = Text();
        int count = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size())) {
            ++count;
        }
        return count;
    }

private:
    size_t m_start;
};

} // namespace test
