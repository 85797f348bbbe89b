// The command lists of the next tag, and its tag kind.
#pragma once

#include "CommandList.h"

class CTagCommand : public CFormatList, public CRFIDList, public CDataList, public CIssueList {
public:
    CTagCommand() = default;
    ~CTagCommand() override;

    // Empties the four lists; the tag kind stays.
    void ClearAll();

    int GetTotalLength() const;

    // Writes the format, RFID, data and issue lists' texts, in this order, and a
    // terminator. 1 when written, 0 for an absent buffer, kTextRefused when
    // they would not fit into `capacity` bytes (then only a terminator is
    // written at the buffer's start, when there is room for it).
    int GetTotalString(char* buffer, int capacity) const;

    CFormatList& FormatList() { return *this; }
    CRFIDList& RFIDList() { return *this; }
    CDataList& DataList() { return *this; }
    CIssueList& IssueList() { return *this; }
    const CFormatList& FormatList() const { return *this; }
    const CRFIDList& RFIDList() const { return *this; }
    const CDataList& DataList() const { return *this; }
    const CIssueList& IssueList() const { return *this; }

    // The tag kind of the next tag: 5 or 7 print the label form of a layout, 8
    // the hang-tag form.
    int m_nTagKind = 5;
};
