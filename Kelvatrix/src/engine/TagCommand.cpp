/*
 * Combines the four command lists that CTagCommand inherits into one text. ClearAll empties them,
 * GetTotalLength sums their lengths, and GetTotalString joins them in the order format, RFID,
 * data, issue.
 */
#include "TagCommand.h"

CTagCommand::~CTagCommand() = default;

void CTagCommand::ClearAll() {
    FormatList().RemoveAll();
    RFIDList().RemoveAll();
    DataList().RemoveAll();
    IssueList().RemoveAll();
}

int CTagCommand::GetTotalLength() const {
    return FormatList().GetLength() + RFIDList().GetLength() + DataList().GetLength() +
           IssueList().GetLength();
}

int CTagCommand::GetTotalString(char* buffer, int capacity) const {
    if (!buffer) {
        return 0;
    }
    const int total = GetTotalLength();
    // The terminator needs a byte too: lengths 10, 0, 20 and 5 make 35, which fits a capacity of
    // 36 but is refused at 35.
    if (total >= capacity) {
        if (capacity > 0) {
            buffer[0] = '\0';
        }
        return kTextRefused;
    }
    // Each list fits, since all of them together do.
    const CCommandList* lists[] = {&FormatList(), &RFIDList(), &DataList(), &IssueList()};
    char* next = buffer;
    for (const CCommandList* list : lists) {
        list->GetString(next, capacity - static_cast<int>(next - buffer));
        next += list->GetLength();
    }
    *next = '\0';
    return 1;
}
