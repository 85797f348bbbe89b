/*
 * Builds the printer commands of one tag into command lists without sending them. Each builder
 * formats its commands with vsnprintf into fixed buffers. Refill builds a list's new content in a
 * fresh list and swaps it in only when every command fit, so a refusal leaves the old content.
 * Layouts A and E are constant tables of lines, boxes and fields. FillLayout walks these tables,
 * picks the label or hang-tag form by tag kind, and turns each entry into data-list commands
 * through AddLine and AddText. The setup, RFID and issue builders fill their lists from the
 * settings block and the host's texts.
 */
#include "TagTemplates.h"

#include "DoubleByteStr.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <span>

namespace {

// Formats into a buffer of `capacity` bytes. The length, or kTextRefused when
// the text and its terminator would not fit.
int FormatCommand(char* buffer, int capacity, const char* format, ...)
    __attribute__((format(gnu_printf, 3, 4)));

// vsnprintf returns the length the whole text would need, so a length equal to the capacity means
// the terminator was cut: with 256 bytes, a 255-character command is kept and a 256-character one
// is refused.
int FormatCommand(char* buffer, int capacity, const char* format, ...) {
    va_list values;
    va_start(values, format);
    const int length = std::vsnprintf(buffer, capacity, format, values);
    va_end(values);
    return (length < 0 || length >= capacity) ? kTextRefused : length;
}

// Builds a list's new content aside and puts it in place only when every
// command of it was built.
template <typename List, typename Fill> int Refill(List& list, Fill fill) {
    // fresh starts empty and is dropped on return. Only a result of 1 swaps it in, so any other
    // result, kTextRefused included, leaves list as it was.
    List fresh;
    const int result = fill(fresh);
    if (result == 1) {
        list.Swap(fresh);
    }
    return result;
}

// Formats commands into a cleared buffer of `Capacity` bytes each and appends
// them to a list; a command that does not fit is not appended.
template <int Capacity> class CommandWriter {
public:
    explicit CommandWriter(CCommandList& list) : m_List(list) {}

    template <typename... Values> bool Append(const char* format, Values... values) {
        char buffer[Capacity] = {};
        // A refused command returns false here, and the && chains of the callers then skip every
        // later Append.
        if (FormatCommand(buffer, Capacity, format, values...) == kTextRefused) {
            return false;
        }
        m_List.AddCommand(buffer);
        return true;
    }

private:
    CCommandList& m_List;
};

// Field titles, in the code page 949 bytes that the printer's two-byte font prints.
constexpr const char kTitleMngNo[] = "\xB0\xFC\xB8\xAE\xB9\xF8\xC8\xA3"; // 관리번호
constexpr const char kTitleCatNo[] = "\xBA\xD0\xB7\xF9\xB9\xF8\xC8\xA3"; // 분류번호
constexpr const char kTitlePrice[] = "\xC3\xEB\xB5\xE6\xB4\xDC\xB0\xA1"; // 취득단가
constexpr const char kTitleAtclNm[] = "\xC7\xB0    \xB8\xED";            // 품    명
constexpr const char kTitleDate[] = "\xC3\xEB\xB5\xE6\xC0\xCF\xC0\xDA";  // 취득일자
constexpr const char kTitleSpecNm[] = "\xB1\xD4 \xB0\xDD \xB8\xED";      // 규 격 명
constexpr const char kTitleNote[] = "\xBA\xF1    \xB0\xED";              // 비    고

struct LineSpec {
    int type; // 0 line, 1 box
    int width;
    int x1, y1, x2, y2;
};

constexpr int kLine = 0;
constexpr int kBox = 1;

// Where and how a field is printed in one form; type 0 leaves it out.
struct Placement {
    int type;
    int x;
    int y;
};

// number is the field number that both the PC and RC commands of AddText carry. In every table
// entry exactly one of title and text is set.
struct FieldSpec {
    int number;
    const char* title;            // a fixed title, or null
    const char* TagFields::*text; // else the host's text
    bool alignRight;              // x is the right edge of the price
    Placement label;
    Placement hangTag;
};

// Each byte of the price is 12 units wide.
constexpr int kPriceByteWidth = 12;

struct Layout {
    std::span<const LineSpec> labelLines;
    std::span<const LineSpec> hangTagLines;
    std::span<const FieldSpec> fields;
};

// Each entry becomes one LC command through AddLine, with its coordinates sent as written and
// padded to four digits.
constexpr LineSpec kLayoutALabelLines[] = {
    {kBox, 2, 40, 140, 860, 300},   {kLine, 2, 40, 180, 860, 180},  {kLine, 2, 40, 220, 860, 220},
    {kLine, 2, 40, 260, 860, 260},  {kLine, 3, 160, 140, 160, 260}, {kLine, 3, 500, 140, 500, 220},
    {kLine, 3, 680, 140, 680, 220},
};

constexpr LineSpec kLayoutAHangTagLines[] = {
    {kBox, 2, 30, 135, 515, 330},   {kBox, 2, 40, 145, 505, 320},  {kLine, 2, 40, 180, 505, 180},
    {kLine, 2, 40, 215, 505, 215},  {kLine, 2, 40, 250, 505, 250}, {kLine, 2, 40, 285, 505, 285},
    {kLine, 3, 145, 145, 145, 320},
};

constexpr FieldSpec kLayoutAFields[] = {
    {2, kTitleMngNo, nullptr, false, {1, 50, 150}, {1, 43, 152}},
    {3, nullptr, &TagFields::szMngNo, false, {1, 170, 150}, {1, 155, 152}},
    {4, kTitlePrice, nullptr, false, {1, 510, 150}, {1, 43, 295}},
    {5, nullptr, &TagFields::szPrice, true, {1, 840, 150}, {1, 498, 295}},
    {6, kTitleAtclNm, nullptr, false, {1, 50, 190}, {1, 43, 188}},
    {7, nullptr, &TagFields::szAtclNm, false, {1, 170, 190}, {1, 155, 188}},
    {8, kTitleDate, nullptr, false, {1, 510, 190}, {1, 43, 257}},
    {9, nullptr, &TagFields::szDate, false, {1, 722, 190}, {1, 359, 257}},
    {10, kTitleSpecNm, nullptr, false, {1, 50, 230}, {1, 43, 223}},
    {11, nullptr, &TagFields::szSpecNm, false, {1, 170, 230}, {1, 155, 223}},
    {12, nullptr, &TagFields::szEtc, false, {1, 315, 270}, {0, 0, 0}},
};

constexpr LineSpec kLayoutELabelLines[] = {
    {kBox, 2, 50, 135, 910, 335},   {kLine, 2, 50, 175, 910, 175},  {kLine, 2, 50, 215, 910, 215},
    {kLine, 2, 50, 255, 910, 255},  {kLine, 2, 50, 295, 910, 295},  {kLine, 3, 180, 135, 180, 295},
    {kLine, 3, 520, 135, 520, 215}, {kLine, 3, 635, 135, 635, 215},
};

constexpr LineSpec kLayoutEHangTagLines[] = {
    {kBox, 2, 10, 145, 475, 345},  {kLine, 2, 10, 185, 475, 185}, {kLine, 2, 10, 225, 475, 225},
    {kLine, 2, 10, 265, 475, 265}, {kLine, 2, 10, 305, 475, 305}, {kLine, 3, 120, 145, 120, 305},
};

// Layout E prints the management number and the price with type 2, so these must be frame-safe.
// Its hang-tag form leaves out the price and the note, titles included.
constexpr FieldSpec kLayoutEFields[] = {
    {2, kTitleCatNo, nullptr, false, {1, 70, 150}, {1, 20, 160}},
    {3, nullptr, &TagFields::szMngNo, false, {2, 190, 165}, {2, 130, 175}},
    {4, kTitlePrice, nullptr, false, {1, 530, 150}, {0, 0, 0}},
    {5, nullptr, &TagFields::szPrice, true, {2, 842, 165}, {0, 0, 0}},
    {6, kTitleAtclNm, nullptr, false, {1, 70, 190}, {1, 20, 200}},
    {7, nullptr, &TagFields::szAtclNm, false, {1, 190, 190}, {1, 130, 200}},
    {8, kTitleDate, nullptr, false, {1, 530, 190}, {1, 20, 280}},
    {9, nullptr, &TagFields::szDate, false, {1, 642, 190}, {1, 130, 280}},
    {10, kTitleSpecNm, nullptr, false, {1, 70, 230}, {1, 20, 240}},
    {11, nullptr, &TagFields::szSpecNm, false, {1, 190, 230}, {1, 130, 240}},
    {12, nullptr, &TagFields::szEtc, false, {1, 70, 310}, {1, 20, 320}},
    {13, kTitleNote, nullptr, false, {1, 70, 270}, {0, 0, 0}},
    {14, nullptr, &TagFields::szNote, false, {1, 190, 270}, {0, 0, 0}},
};

constexpr Layout kLayoutA{kLayoutALabelLines, kLayoutAHangTagLines, kLayoutAFields};
constexpr Layout kLayoutE{kLayoutELabelLines, kLayoutEHangTagLines, kLayoutEFields};

constexpr int kHangTagKind = 8;

bool IsLabelKind(int tagKind) {
    return tagKind == 5 || tagKind == 7;
}

// Emits the form's lines first and then the fields in table order, stopping at the first refused
// command; the caller's Refill then throws away the partial list.
int FillLayout(CDataList& list, const Layout& layout, int tagKind, const TagFields& fields) {
    const bool hangTag = tagKind == kHangTagKind;
    std::span<const LineSpec> lines;
    if (hangTag) {
        lines = layout.hangTagLines;
    } else if (IsLabelKind(tagKind)) {
        lines = layout.labelLines;
    }
    for (const LineSpec& line : lines) {
        if (list.AddLine(line.type, line.width, line.x1, line.y1, line.x2, line.y2) == kTextRefused) {
            return kTextRefused;
        }
    }

    const char* price = fields.szPrice ? fields.szPrice : "";
    // The width comes from the price's byte count before any conversion: "100" gives 3 × 12 = 36,
    // so layout A's label price, with its right edge at 840, starts at x 804.
    const int priceWidth = kPriceByteWidth * static_cast<int>(std::strlen(price));
    for (const FieldSpec& field : layout.fields) {
        const Placement& at = hangTag ? field.hangTag : field.label;
        if (at.type == 0) {
            continue;
        }
        const char* text = field.title;
        if (!text) {
            // The price is replaced by its non-null form. Another absent text reaches AddText as
            // null, which returns 0 rather than kTextRefused, so that field is skipped without
            // failing the layout.
            text = field.text == &TagFields::szPrice ? price : fields.*field.text;
        }
        const int x = field.alignRight ? at.x - priceWidth : at.x;
        if (list.AddText(field.number, at.type, x, at.y, text) == kTextRefused) {
            return kTextRefused;
        }
    }
    return 1;
}

const char* OrEmpty(const char* text) {
    return text ? text : "";
}

} // namespace

int CDataList::AddLine(int type, int width, int x1, int y1, int x2, int y2) {
    char buffer[kSetupCommandSize] = {};
    // For layout E's hang-tag box {kBox, 2, 10, 145, 475, 345} this gives
    // "{LC;0010,0145,0475,0345,1,2|}", and the length is returned on success.
    const int length =
        FormatCommand(buffer, sizeof buffer, "{LC;%04d,%04d,%04d,%04d,%d,%d|}", x1, y1, x2, y2, type, width);
    if (length == kTextRefused) {
        return kTextRefused;
    }
    AddCommand(buffer);
    return length;
}

int CDataList::AddText(int number, int type, int x, int y, const char* text) {
    // A null text adds nothing and returns 0, which FillLayout does not treat as a failure.
    if (!text) {
        return 0;
    }
    // Both commands are built before either is added, so a refusal of the format or the data
    // command leaves the list untouched.
    char format[kCommandBufferSize] = {};
    char data[kCommandBufferSize] = {};
    if (type == 1) {
        char converted[kCommandBufferSize] = {};
        if (ToDoubleByteStr(text, converted, sizeof converted) == kTextRefused ||
            FormatCommand(format, sizeof format, "{PC%03d;%04d,%04d,2,2,51,-01,00,B,+0000000000|}", number, x,
                          y) == kTextRefused ||
            FormatCommand(data, sizeof data, "{RC%03d;%s|}", number, converted) == kTextRefused) {
            return kTextRefused;
        }
    } else if (type == 2) {
        if (!IsFrameSafeStr(text) ||
            FormatCommand(format, sizeof format, "{PC%03d;%04d,%04d,07,07,H,00,B,+0000000000|}", number, x,
                          y) == kTextRefused ||
            FormatCommand(data, sizeof data, "{RC%03d;%s|}", number, text) == kTextRefused) {
            return kTextRefused;
        }
    } else {
        // Other placement types add nothing but still count as success.
        return 1;
    }
    AddCommand(format);
    AddCommand(data);
    return 1;
}

int MakeSetupCommand(CFormatList& list, const SETUP_FORM& form) {
    return Refill(list, [&form](CFormatList& fresh) {
        CommandWriter<kSetupCommandSize> out(fresh);
        // Density and stop position are signed. Density 3 gives "{AY;+03,0|}" and -3 gives
        // "{AY;-03,0|}"; stop position 15 gives "+0015" and -15 gives "-0015", the minus taking
        // one of the padded digits.
        const bool built = out.Append("{AX;+000,+000,+00|}") &&
                           (form.nDensity >= 0 ? out.Append("{AY;+%02d,0|}", form.nDensity)
                                               : out.Append("{AY;%03d,0|}", form.nDensity)) &&
                           out.Append("{C|}") &&
                           (form.nStopPos >= 0 ? out.Append("{@003;+%04d,0|}", form.nStopPos)
                                               : out.Append("{@003;%05d,0|}", form.nStopPos)) &&
                           out.Append("{D%04d,%04d,%04d|}", form.nPitch, form.nWidth, form.nHeight);
        return built ? 1 : kTextRefused;
    });
}

int MakeIssueCommand(CIssueList& list, const SETUP_FORM& form) {
    // Rows by sensor (0 transmissive, 1 reflective), columns by speed code 3, 5, 8.
    static const char* const kIssueCommands[2][3] = {
        {"{XS;I,0001,0002C3101|}", "{XS;I,0001,0002C5101|}", "{XS;I,0001,0002C8101|}"},
        {"{XS;I,0001,0004C3101|}", "{XS;I,0001,0004C5101|}", "{XS;I,0001,0004C8101|}"},
    };
    // Maps the speed code to a column: 3, 5 and 8 give 0, 1 and 2, and any other code gives -1, so
    // no command is added.
    const int speed = form.nSpeed == 3 ? 0 : form.nSpeed == 5 ? 1 : form.nSpeed == 8 ? 2 : -1;
    // The list is emptied first and the result is always 1, so an unsupported sensor or speed
    // leaves an empty issue list rather than the previous command.
    list.RemoveAll();
    if (speed >= 0 && (form.nSensor == 0 || form.nSensor == 1)) {
        list.AddCommand(kIssueCommands[form.nSensor][speed]);
    }
    return 1;
}

std::string TransformPassword(std::string_view password) {
    std::string transformed(password);
    for (size_t i = 0; i < transformed.size(); ++i) {
        const auto byte = static_cast<unsigned char>(transformed[i]);
        // The pair check needs the next byte, so the last byte is always tested as a single byte.
        if (i + 1 < transformed.size() && IsDoubleByteChar(byte, static_cast<unsigned char>(transformed[i + 1]))) {
            ++i; // a trail byte is half a character, not a letter
        } else if (byte >= 'G' && byte <= 'Y') {
            // For "AG1z" only G is in the range, giving "A01z"; the lower-case z and the digits
            // stay.
            transformed[i] = '0';
        }
    }
    return transformed;
}

int MakeRFIDCommand(CRFIDList& list, const char* szTagPC, const char* szTagEPC, const char* szTagUser,
                    const char* szPassWord, int lockFlag) {
    const char* pc = OrEmpty(szTagPC);
    const char* epc = OrEmpty(szTagEPC);
    const char* password = OrEmpty(szPassWord);
    // These go to the printer unconverted; the password only with the lock.
    if (!IsFrameSafeStr(pc) || !IsFrameSafeStr(epc) || !IsFrameSafeStr(szTagUser) ||
        (lockFlag == 1 && !IsFrameSafeStr(password))) {
        return kTextRefused;
    }
    return Refill(list, [&](CRFIDList& fresh) {
        CommandWriter<kCommandBufferSize> out(fresh);
        bool built;
        if (lockFlag == 1) {
            // The EPC write carries the transformed password and the lock command carries the
            // password as given. With "AG1z", PC "3000" and EPC "EPC", the first command ends in
            // "A01z,L04,B01,U2=3000EPC|}".
            const std::string transformed = TransformPassword(password);
            built =
                out.Append("{XB01;0000,0000,r,T24,G2,%s,L04,B01,U2=%s%s|}", transformed.c_str(), pc, epc) &&
                out.Append("{XB02;0000,0000,r,T24,G2,%s,L20,B03|}", password);
        } else {
            built = out.Append("{XB01;0000,0000,r,T24,G2,L00,B01,U2=%s%s|}", pc, epc) &&
                    out.Append("{XB02;0000,0000,r,T24,G2,L00,B03|}");
        }
        // The user-memory write follows in both branches, and only when the earlier commands were
        // built.
        built = built && out.Append("{RB02;%s|}", OrEmpty(szTagUser));
        return built ? 1 : kTextRefused;
    });
}

// Both layout builders run FillLayout on a fresh list through Refill and differ only in the table
// they pass.
int MakeLayoutA(CDataList& list, int tagKind, const TagFields& fields) {
    return Refill(list, [&](CDataList& fresh) { return FillLayout(fresh, kLayoutA, tagKind, fields); });
}

int MakeLayoutE(CDataList& list, int tagKind, const TagFields& fields) {
    return Refill(list, [&](CDataList& fresh) { return FillLayout(fresh, kLayoutE, tagKind, fields); });
}
