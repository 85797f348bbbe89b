// Ordered lists of printer command texts: one list for each part of a tag's
// command text (label setup, RFID write, layout, issue).
#pragma once

#include <string>
#include <vector>

// Result of an operation that refuses a text: one that would have to be written
// past the end of a buffer, or one that would break the frame of the command
// that carries it. The operation writes nothing, and the caller turns this into
// its own failure.
inline constexpr int kTextRefused = -1;

// The room that the control gives every command text, terminator included.
inline constexpr int kCommandBufferSize = 4096;

class CCommandList {
public:
    CCommandList() = default;
    CCommandList(const CCommandList&) = delete;
    CCommandList& operator=(const CCommandList&) = delete;
    virtual ~CCommandList();

    // Appends a copy of a zero-terminated text, also an empty one. The text's
    // length in bytes; 0 and nothing appended for an absent text.
    int AddCommand(const char* text);

    void RemoveAll();

    // Copies the texts one after the other to the start of `buffer`, without
    // terminators; the caller clears the buffer first. 1 when copied, 0 for an
    // absent buffer, kTextRefused (nothing written) when the texts and the
    // caller's terminator would not fit into `capacity` bytes.
    int GetString(char* buffer, int capacity) const;

    // Sum of the texts' lengths in bytes.
    int GetLength() const;

    int GetCount() const { return static_cast<int>(m_Commands.size()); }

    // Exchanges the texts with another list; used to replace a list's content
    // only once a new content has been built completely.
    void Swap(CCommandList& other) noexcept { m_Commands.swap(other.m_Commands); }

private:
    std::vector<std::string> m_Commands;
};

// The label setup commands.
class CFormatList : public CCommandList {
public:
    ~CFormatList() override;
};

// The RFID write commands.
class CRFIDList : public CCommandList {
public:
    ~CRFIDList() override;
};

// The layout's line, box and field commands, or one raw command.
class CDataList : public CCommandList {
public:
    ~CDataList() override;

    // Appends "{LC;x1,y1,x2,y2,type,width|}"; type 0 a line, 1 a box. The
    // command's length in bytes.
    int AddLine(int type, int width, int x1, int y1, int x2, int y2);

    // Appends the format and the data command of printed field `number`: type 1
    // in the printer's two-byte font (the text converted by ToDoubleByteStr),
    // type 2 in the single-byte font (the text unchanged), any other type
    // nothing. 1 when done, 0 for an absent text, kTextRefused (nothing
    // appended) when a command would not fit into its buffer or a type 2 text
    // is not frame-safe (IsFrameSafeStr).
    int AddText(int number, int type, int x, int y, const char* text);
};

// The issue command.
class CIssueList : public CCommandList {
public:
    ~CIssueList() override;
};
