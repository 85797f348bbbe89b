/*
 * Tests the command lists that collect printer command texts and copy them out, the tag set that
 * joins four such lists into one output, and the string helpers that check, parse and convert text
 * for the printer. The global allocation operators are replaced so that each heap block is
 * counted, which lets one test prove that deleting a set through any of its bases frees
 * everything. GuardedBuffer puts a zone of known bytes behind each output buffer, so any write
 * past the capacity shows up. Across the tests, output that would not fit with a terminator is
 * refused with kTextRefused, and nothing is written for it.
 */
#include "CommandList.h"
#include "DoubleByteStr.h"
#include "TagCommand.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <new>

#include <string>
#include <vector>

namespace {

// Heap blocks that the program holds, counted by the global operators below.
std::atomic<long> g_liveBlocks{0};

} // namespace

// Replaces the global operator new. A size of zero is allocated as one byte so that each call
// still returns a distinct non-null block. Each block counts once, and failure throws bad_alloc as
// the standard form does.
void* operator new(std::size_t size) {
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        ++g_liveBlocks;
        return block;
    }
    throw std::bad_alloc();
}
// The array form forwards, so array blocks go into the same count.
void* operator new[](std::size_t size) {
    return operator new(size);
}
// Deleting null changes nothing and leaves the count alone, so the count stays balanced against
// the new calls.
void operator delete(void* block) noexcept {
    if (block) {
        --g_liveBlocks;
        std::free(block);
    }
}
void operator delete[](void* block) noexcept {
    operator delete(block);
}
// The sized forms forward too, because the compiler may call them in place of the unsized ones.
void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    operator delete(block);
}

namespace {

// A buffer with a guard zone behind its capacity, to catch writes past the end.
class GuardedBuffer {
public:
    // Holds capacity plus kGuard bytes: the first capacity bytes get the fill and the rest get the
    // guard byte. For example, GuardedBuffer(16, 'q') is 16 'q' bytes followed by 64 bytes of
    // 0x5A.
    explicit GuardedBuffer(int capacity, char fill = '\0')
        : m_Capacity(capacity), m_Bytes(capacity + kGuard, fill) {
        std::fill(m_Bytes.begin() + capacity, m_Bytes.end(), kGuardByte);
    }
    char* data() { return m_Bytes.data(); }
    int capacity() const { return m_Capacity; }
    // Reads up to the first zero byte. With the default zero fill, this shows exactly what was
    // copied in. With a non-zero fill, it relies on the code under test having written a
    // terminator.
    std::string Text() const { return std::string(m_Bytes.data()); }
    // Gives the raw first count bytes, zeros included, for checking untouched or unterminated
    // output.
    std::string Bytes(int count) const { return std::string(m_Bytes.data(), count); }
    // Looks only at the guard zone, from the capacity to the end. A false result means something
    // wrote past the capacity.
    bool GuardIntact() const {
        for (size_t i = m_Capacity; i < m_Bytes.size(); ++i) {
            if (m_Bytes[i] != kGuardByte) {
                return false;
            }
        }
        return true;
    }

private:
    static constexpr int kGuard = 64;
    static constexpr char kGuardByte = '\x5A';
    int m_Capacity;
    std::vector<char> m_Bytes;
};

// Return values are text lengths. The empty text still counts as an entry, giving a count of 4 and
// a length of 4+0+4+5 = 13. Duplicates stay, and the output follows the order in which texts were
// added.
TEST(CommandListTest, AddCommandGivesLengthAndKeepsOrderDuplicatesAndEmptyTexts) {
    CDataList list;
    EXPECT_EQ(list.AddCommand("{C|}"), 4);
    EXPECT_EQ(list.AddCommand(""), 0);
    EXPECT_EQ(list.AddCommand("{C|}"), 4);
    EXPECT_EQ(list.AddCommand("{WS|}"), 5);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetLength(), 13);
    GuardedBuffer buffer(kCommandBufferSize);
    EXPECT_EQ(list.GetString(buffer.data(), buffer.capacity()), 1);
    EXPECT_EQ(buffer.Text(), "{C|}{C|}{WS|}");
}

// A null text returns 0 and adds no entry, unlike an empty text, which is counted.
TEST(CommandListTest, AbsentTextIsNotAppended) {
    CIssueList list;
    EXPECT_EQ(list.AddCommand(nullptr), 0);
    EXPECT_EQ(list.GetCount(), 0);
}

// Changing the source string after adding it does not change the output, so the list keeps its own
// copy.
TEST(CommandListTest, CopiedTextIsTheListsOwn) {
    CFormatList list;
    std::string text = "{AX;+000,+000,+00|}";
    list.AddCommand(text.c_str());
    text.assign("xxxxxxxxxxxxxxxxxxx");
    GuardedBuffer buffer(64);
    list.GetString(buffer.data(), buffer.capacity());
    EXPECT_EQ(buffer.Text(), "{AX;+000,+000,+00|}");
}

// An empty list still reports success (1) but writes no byte, not even a terminator. All 16 'q'
// bytes survive. A null buffer returns 0.
TEST(CommandListTest, GetStringOfEmptyListLeavesBufferUntouched) {
    CRFIDList list;
    GuardedBuffer buffer(16, 'q');
    EXPECT_EQ(list.GetString(buffer.data(), buffer.capacity()), 1);
    EXPECT_EQ(buffer.Bytes(16), std::string(16, 'q'));
    EXPECT_EQ(list.GetString(nullptr, 16), 0);
}

// The byte after "ab" keeps its 'q' fill. This is unlike GetTotalString, whose tests with a 'q'
// fill read back terminated text.
TEST(CommandListTest, GetStringWritesNoTerminator) {
    CDataList list;
    list.AddCommand("ab");
    GuardedBuffer buffer(8, 'q');
    list.GetString(buffer.data(), buffer.capacity());
    EXPECT_EQ(buffer.Bytes(4), "abqq");
}

TEST(CommandListTest, RemoveAllEmptiesAndListStaysUsable) {
    CDataList list;
    list.AddCommand("one");
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetLength(), 0);
    list.AddCommand("two");
    EXPECT_EQ(list.GetLength(), 3);
}

// Each list holds two texts, so the limit applies to their joined length. A total of 4095 bytes is
// still copied, while 4096 or more is refused, and the guard zone stays intact either way.
TEST(CommandListTest, GetStringRefusesTextsThatLeaveNoRoomForTheTerminator) {
    struct Case {
        int length;
        int expected;
    };
    for (const Case& c : {Case{4094, 1}, Case{4095, 1}, Case{4096, kTextRefused}, Case{6000, kTextRefused}}) {
        CDataList list;
        list.AddCommand(std::string(c.length - 10, 'a').c_str());
        list.AddCommand(std::string(10, 'b').c_str());
        GuardedBuffer buffer(kCommandBufferSize);
        EXPECT_EQ(list.GetString(buffer.data(), buffer.capacity()), c.expected) << c.length;
        EXPECT_TRUE(buffer.GuardIntact()) << c.length;
        if (c.expected == 1) {
            // The zero fill ends Text where the copy ends, since GetString adds no terminator
            // itself.
            EXPECT_EQ(buffer.Text().size(), static_cast<size_t>(c.length));
        } else {
            EXPECT_EQ(buffer.Text(), "") << "a refused copy writes nothing";
        }
    }
}

// A new set starts with tag kind 5 and no text. Its total output is an empty string that is
// terminated: the buffer's 'q' fill does not show through.
TEST(TagCommandTest, NewSetIsEmptyWithTagKindFive) {
    CTagCommand tag;
    EXPECT_EQ(tag.m_nTagKind, 5);
    EXPECT_EQ(tag.GetTotalLength(), 0);
    GuardedBuffer buffer(8, 'q');
    EXPECT_EQ(tag.GetTotalString(buffer.data(), buffer.capacity()), 1);
    EXPECT_EQ(buffer.Text(), "");
}

// The lists are filled in a different order than the output uses. This shows that the output order
// is fixed as format, RFID, data, issue, whatever order the texts arrived in. GetTotalLength
// matches the joined length.
TEST(TagCommandTest, TotalStringIsFormatRfidDataIssueInThisOrder) {
    CTagCommand tag;
    tag.IssueList().AddCommand("{XS;I,0001,0002C3101|}");
    tag.DataList().AddCommand("{LC;0040,0140,0860,0300,1,2|}");
    tag.RFIDList().AddCommand("{RB02;USER|}");
    tag.FormatList().AddCommand("{C|}");
    tag.FormatList().AddCommand("{D0510,0940,0460|}");
    const std::string expected =
        "{C|}{D0510,0940,0460|}{RB02;USER|}{LC;0040,0140,0860,0300,1,2|}{XS;I,0001,0002C3101|}";
    GuardedBuffer buffer(kCommandBufferSize, 'q');
    EXPECT_EQ(tag.GetTotalString(buffer.data(), buffer.capacity()), 1);
    EXPECT_EQ(buffer.Text(), expected);
    EXPECT_EQ(tag.GetTotalLength(), static_cast<int>(expected.size()));
    EXPECT_EQ(tag.GetTotalString(nullptr, 100), 0);
}

TEST(TagCommandTest, OnlyDataListGivesExactlyItsTexts) {
    CTagCommand tag;
    tag.DataList().AddCommand("{WS|}");
    GuardedBuffer buffer(kCommandBufferSize, 'q');
    tag.GetTotalString(buffer.data(), buffer.capacity());
    EXPECT_EQ(buffer.Text(), "{WS|}");
}

// ClearAll empties all four lists but does not reset m_nTagKind to its initial 5.
TEST(TagCommandTest, ClearAllEmptiesEveryListAndKeepsTheTagKind) {
    CTagCommand tag;
    tag.m_nTagKind = 8;
    tag.FormatList().AddCommand("a");
    tag.RFIDList().AddCommand("b");
    tag.DataList().AddCommand("c");
    tag.IssueList().AddCommand("d");
    tag.ClearAll();
    EXPECT_EQ(tag.GetTotalLength(), 0);
    EXPECT_EQ(tag.FormatList().GetCount() + tag.RFIDList().GetCount() + tag.DataList().GetCount() +
                  tag.IssueList().GetCount(),
              0);
    EXPECT_EQ(tag.m_nTagKind, 8);
}

// For 4095, each of the first three lists gets 1023 bytes and the issue list gets the remaining
// 1026. For 4096, each list gets 1024. The limit therefore applies to the sum over all four lists.
TEST(TagCommandTest, TotalStringRefusesWhatWouldNotFitWithItsTerminator) {
    struct Case {
        int length;
        int expected;
    };
    for (const Case& c : {Case{4095, 1}, Case{4096, kTextRefused}}) {
        CTagCommand tag;
        const int quarter = c.length / 4;
        tag.FormatList().AddCommand(std::string(quarter, 'f').c_str());
        tag.RFIDList().AddCommand(std::string(quarter, 'r').c_str());
        tag.DataList().AddCommand(std::string(quarter, 'd').c_str());
        tag.IssueList().AddCommand(std::string(c.length - 3 * quarter, 'i').c_str());
        GuardedBuffer buffer(kCommandBufferSize, 'q');
        EXPECT_EQ(tag.GetTotalString(buffer.data(), buffer.capacity()), c.expected);
        EXPECT_TRUE(buffer.GuardIntact());
        // With a 'q' fill, a length of zero means byte zero was set to zero. A refused total still
        // leaves an empty, terminated string.
        EXPECT_EQ(buffer.Text().size(), c.expected == 1 ? static_cast<size_t>(c.length) : 0u);
    }
}

// Deleting through each of the four base pointers in turn must free every block the set allocated.
// Only a full destruction from any base returns the count to its start.
TEST(TagCommandTest, DeletingThroughAnyBaseDestroysTheWholeSet) {
    using Deleter = void (*)(CTagCommand*);
    const Deleter deleters[] = {
        [](CTagCommand* tags) { delete static_cast<CFormatList*>(tags); },
        [](CTagCommand* tags) { delete static_cast<CRFIDList*>(tags); },
        [](CTagCommand* tags) { delete static_cast<CDataList*>(tags); },
        [](CTagCommand* tags) { delete static_cast<CIssueList*>(tags); },
    };
    // Texts longer than a string keeps inside itself, so each is a heap block.
    const std::string text(64, 'x');
    for (size_t base = 0; base < std::size(deleters); ++base) {
        // The snapshot is taken for each base, so the blocks of one round cannot hide a leak in
        // another.
        const long before = g_liveBlocks;
        auto* tags = new CTagCommand;
        tags->FormatList().AddCommand(text.c_str());
        tags->RFIDList().AddCommand(text.c_str());
        tags->DataList().AddCommand(text.c_str());
        tags->IssueList().AddCommand(text.c_str());
        // At least nine blocks: one for the set, plus a node and a text for each of the four
        // lists.
        ASSERT_GE(g_liveBlocks - before, 9) << "the set, and a list node and a text in each list";
        deleters[base](tags);
        EXPECT_EQ(g_liveBlocks - before, 0) << "deleted through base " << base
                                            << ": every list's texts and the set itself are freed";
    }
}

TEST(IsEmptyStrTest, AbsentAndEmptyAreEmptyASpaceIsNot) {
    // Null and "" both count as empty, and a single space does not.
    EXPECT_EQ(IsEmptyStr(nullptr), 1);
    EXPECT_EQ(IsEmptyStr(""), 1);
    EXPECT_EQ(IsEmptyStr(" "), 0);
}

// Only digits at the very start are read. Leading zeros drop out ("007" gives 7), a sign or space
// first gives 0, and a value too large for int is clamped to INT_MAX.
TEST(LeadingDigitsTest, OnlyDigitsAtTheVeryStartCount) {
    struct Case {
        const char* text;
        int value;
    } const cases[] = {
        {nullptr, 0}, {"", 0},   {"9100", 9100}, {"5x", 5}, {"007", 7},
        {"X5", 0},    {" 5", 0}, {"+5", 0},      {"-3", 0}, {"99999999999", INT_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LeadingDigits(c.text), c.value) << (c.text ? c.text : "(absent)");
    }
}

// In these cases, printable single bytes other than '{', '|' and '}' are safe. Control bytes,
// 0x7F, 0x80 and 0xFF alone are not. A lead byte counts only with a following byte that is not
// itself a frame, control, 0x7F or 0x80 byte. A lead byte at the end, and 0xFF as a lead, make the
// text unsafe. Null counts as safe.
TEST(IsFrameSafeStrTest, OnlyPrintableBytesAndWholeDoubleByteCharactersAreSafe) {
    struct Case {
        const char* text;
        int safe;
    } const cases[] = {
        {nullptr, 1},      {"", 1},           {"A1 -=.", 1},    {"\xB0\xA1", 1},   {"\x81\x41\xFE\x7A", 1},
        {"{", 0},          {"|", 0},          {"}", 0},         {"\x01", 0},       {"\x1F", 0},
        {"\x7F", 0},       {"\x80", 0},       {"A\xFF", 0},     {"\xB0", 0},       {"\xB0{", 0},
        {"\xB0|}", 0},     {"\xB0\r", 0},     {"\xB0\x7F", 0},  {"\xB0\x80", 0},   {"\xFF\xA1", 0},
    };
    for (const Case& c : cases) {
        // PrintToString shows the raw bytes escaped, so a failing case can be read in the log.
        EXPECT_EQ(IsFrameSafeStr(c.text), c.safe) << ::testing::PrintToString(c.text ? c.text : "(absent)");
    }
}

struct DoubleByteCase {
    const char* name;
    std::string text;
    std::string converted;
    int result;
};

class ToDoubleByteStrTest : public ::testing::TestWithParam<DoubleByteCase> {};

TEST_P(ToDoubleByteStrTest, ConvertsByTheByteRule) {
    const DoubleByteCase& c = GetParam();
    GuardedBuffer out(kCommandBufferSize);
    EXPECT_EQ(ToDoubleByteStr(c.text.c_str(), out.data(), out.capacity()), c.result);
    // The comparison takes one byte past the converted text, so the terminator is checked along
    // with the content.
    EXPECT_EQ(out.Bytes(static_cast<int>(c.converted.size()) + 1), c.converted + '\0');
}

// In these cases, the result is the number of source bytes, even when output stops early:
// "AB\x7FCDEF" gives 7. A single byte b becomes 0xC9 followed by (b + 0x81) mod 256. For example,
// 'A' 0x41 gives 0xC9 0xC2, and 0x80 gives 0xC9 0x01. A lead byte and its trail pass through
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToDoubleByteStrTest,
    ::testing::Values(DoubleByteCase{"Empty", "", "", 0}, DoubleByteCase{"Space", " ", "\xC9\xA1", 1},
                      DoubleByteCase{"Letter", "A", "\xC9\xC2", 1},
                      DoubleByteCase{"LetterAndDigit", "A1", "\xC9\xC2\xC9\xB2", 2},
                      // 품    명: each syllable kept, each space 0xC9 0xA1.
                      DoubleByteCase{"KoreanTitleWithSpaces", "\xC7\xB0    \xB8\xED",
                                     "\xC7\xB0\xC9\xA1\xC9\xA1\xC9\xA1\xC9\xA1\xB8\xED", 8},
                      DoubleByteCase{"ByteEightyIsSingle", "\x80", "\xC9\x01", 1},
                      DoubleByteCase{"ByteEightyOneLeads", "\x81\x41", "\x81\x41", 2},
                      // 0x7F would give 0xC9 0x00: it ends the text, and no lone
                      // 0xC9 is left before the terminator.
                      DoubleByteCase{"DeleteEndsTheText",
                                     "AB\x7F"
                                     "CDEF",
                                     "\xC9\xC2\xC9\xC3", 7},
                      DoubleByteCase{"OnlyDelete", "\x7F", "", 1},
                      // A byte above 0x80 that starts no code page 949
                      // character would swallow the byte after it on the
                      // printer: the whole text is refused.
                      DoubleByteCase{"LoneLeadByteAtEndIsRefused", "A\xB0", "", kTextRefused},
                      DoubleByteCase{"OnlyALoneLeadByte", "\xB0", "", kTextRefused},
                      DoubleByteCase{"ByteFFLeadsNothing", "\xFF\xA1", "", kTextRefused},
                      DoubleByteCase{"LeadByteBeforeAFrameCharacter", "\xB0{", "", kTextRefused},
                      DoubleByteCase{"LeadByteBeforeAControlCharacter", "\xB0\r", "", kTextRefused},
                      DoubleByteCase{"LeadByteBeforeDelete", "\xB0\x7F", "", kTextRefused},
                      DoubleByteCase{"LetterTrailBytes", "\x81\x5A\xA1\x61", "\x81\x5A\xA1\x61", 4}),
    [](const ::testing::TestParamInfo<DoubleByteCase>& info) { return std::string(info.param.name); });

// Each single byte doubles. So 2047 bytes become 4094, which leaves room for a terminator in 4096,
// while 2048 bytes fill all 4096 and are refused. In the same way, 3 bytes need 7. After a DEL,
// only the 2 bytes before it and the terminator need room, so a capacity of 3 still returns the
// full 3002. Four pass-through bytes in a capacity of 4 leave no room for the terminator.
TEST(ToDoubleByteStrLimitTest, RefusesWhatWouldNotFitWithATerminator) {
    struct Case {
        std::string text;
        int capacity;
        int expected;
    };
    const Case cases[] = {
        {std::string(2047, 'a'), 4096, 2047},         // 4094 bytes and the terminator
        {std::string(2048, 'a'), 4096, kTextRefused}, // 4096 bytes, no room left
        {std::string(3, 'a'), 7, 3},                  // 6 bytes and the terminator
        {std::string(3, 'a'), 6, kTextRefused},
        {"ab\xB0", 64, kTextRefused},                // a lone lead byte, however much room
        {"a\x7F" + std::string(3000, 'a'), 3, 3002}, // nor what follows a DEL
        {"\xB0\xA1\xB0\xA1", 4, kTextRefused},
    };
    for (const Case& c : cases) {
        GuardedBuffer out(c.capacity);
        EXPECT_EQ(ToDoubleByteStr(c.text.c_str(), out.data(), out.capacity()), c.expected) << c.text.size();
        EXPECT_TRUE(out.GuardIntact());
        // With the zero fill, an empty Text shows that the first byte was left zero.
        if (c.expected == kTextRefused) {
            EXPECT_EQ(out.Text(), "") << "a refused conversion writes nothing";
        }
    }
}

// A null source or a null buffer returns 0, and the buffer keeps its zero fill.
TEST(ToDoubleByteStrLimitTest, AbsentTextOrBufferWritesNothing) {
    GuardedBuffer out(8);
    EXPECT_EQ(ToDoubleByteStr(nullptr, out.data(), out.capacity()), 0);
    EXPECT_EQ(ToDoubleByteStr("A", nullptr, 8), 0);
    EXPECT_EQ(out.Text(), "");
}

} // namespace
