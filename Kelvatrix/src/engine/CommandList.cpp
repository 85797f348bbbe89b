/*
 * Holds copies of command texts in order, then measures them or joins them end to end into a
 * caller's buffer.
 */
#include "CommandList.h"

#include <cstring>

CCommandList::~CCommandList() {
    RemoveAll();
}

int CCommandList::AddCommand(const char* text) {
    if (!text) {
        return 0;
    }
    m_Commands.emplace_back(text);
    // An empty text is appended, yet it also gives 0, the same as an absent one.
    return static_cast<int>(m_Commands.back().size());
}

void CCommandList::RemoveAll() {
    m_Commands.clear();
}

int CCommandList::GetString(char* buffer, int capacity) const {
    if (!buffer) {
        return 0;
    }
    // The terminator needs one more byte: with a capacity of 4096, texts of 4095 bytes in all fit
    // and texts of 4096 are refused.
    if (GetLength() >= capacity) {
        return kTextRefused;
    }
    for (const std::string& command : m_Commands) {
        std::memcpy(buffer, command.data(), command.size());
        buffer += command.size();
    }
    return 1;
}

int CCommandList::GetLength() const {
    size_t length = 0;
    for (const std::string& command : m_Commands) {
        length += command.size();
    }
    return static_cast<int>(length);
}

CFormatList::~CFormatList() = default;
CRFIDList::~CRFIDList() = default;
CDataList::~CDataList() = default;
CIssueList::~CIssueList() = default;
