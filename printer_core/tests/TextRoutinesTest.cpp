#include "CodePage.h"
#include "Errors.h"
#include "RecordingCoreUi.h"
#include "UCommon.h"

#include <gtest/gtest.h>

namespace {

// Turns a UTF-8 literal into a QString, so Korean test text can be written as it reads.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}
// Builds a QByteArray from unsigned values, so bytes above 0x7F need no casts at the call site.
QByteArray bytes(std::initializer_list<unsigned char> list) {
    QByteArray b;
    for (unsigned char c : list)
        b.append(char(c));
    return b;
}

// Blanks around the number are allowed but a tab is not. A lone '.' counts while a lone sign does
// not, and an exponent makes the text fail.
TEST(IsNumberStr, AcceptsDecimalTextOnly) {
    const std::pair<const char*, bool> cases[] = {
        {"0", true},  {"9", true},   {".", true},    {"12", true},    {" -1.5 ", true},
        {"+3", true}, {"5.", true},  {".25", true},  {"E", false},    {"1e5", false},
        {"", false},  {"  ", false}, {"\t", false},  {"\t5", false},  {"+", false},
        {"-", false}, {"A", false},  {"1 2", false}, {"1.2.3", false}};
    for (const auto& [text, isNumber] : cases)
        EXPECT_EQ(IsNumberStr(u(text)), isNumber) << text;
}

// Width is counted in characters, so one Korean syllable gets two pad characters at width 3. A
// text already at or over the width, or a zero or negative width, returns the text unchanged.
TEST(LPadStr, PadsInFrontAndNeverCuts) {
    EXPECT_EQ(LPadStr("7", '0', 3), "007");
    EXPECT_EQ(LPadStr("12345", '0', 3), "12345");
    EXPECT_EQ(LPadStr("", '0', 4), "0000");
    EXPECT_EQ(LPadStr("ab", '0', 0), "ab");
    EXPECT_EQ(LPadStr("ab", '0', -3), "ab");
    EXPECT_EQ(LPadStr(u("가"), ' ', 3), u("  가"));
}

// The cases follow one rule: values of 16 or more give their low five bits, and smaller values,
// negatives included, give their low four bits. So 40 (binary 101000) gives "01000", and -16 gives
// "0000".
TEST(IntToBinStr, FourOrFiveLowBits) {
    const std::pair<int, const char*> cases[] = {{5, "0101"},   {26, "11010"}, {40, "01000"}, {-1, "1111"},
                                                 {15, "1111"},  {16, "10000"}, {32, "00000"}, {0, "0000"},
                                                 {-16, "0000"}, {9, "1001"}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(IntToBinStr(value), expected) << value;
}

// The text is read as binary from the left, and any character other than '1' counts as a 0 bit, so
// "1x1" gives 5. Thirty-two ones fill every bit of a 32-bit int, which gives -1.
TEST(BinStrToInt, CountsOnlyOnes) {
    const std::pair<const char*, int> cases[] = {{"0101", 5},
                                                 {"1x1", 5},
                                                 {"", 0},
                                                 {"11010", 26},
                                                 {"11111111111111111111111111111111", -1},
                                                 // 33 digits: the top bit leaves 32-bit arithmetic.
                                                 {"100000000000000000000000000000001", 1}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(BinStrToInt(text), expected) << text;
}

// The expected value keeps only the low six bits of the character code: 'A' (0x41) gives "000001"
// and '9' (0x39) gives "111001".
TEST(CharTo6BitStr, DigitsAndLettersGiveTheirLowSixBits) {
    for (char c = '0'; c <= '9'; ++c)
        EXPECT_EQ(CharTo6BitStr(QString(QChar(c))), QString::number(c & 0x3F, 2).rightJustified(6, '0')) << c;
    for (char c = 'A'; c <= 'Z'; ++c)
        EXPECT_EQ(CharTo6BitStr(QString(QChar(c))), QString::number(c & 0x3F, 2).rightJustified(6, '0')) << c;
}

// Lower-case letters give the same code as their upper-case form ('a' and 'A' both give "000001").
// The results for '-' and '~' are not their low six bits, so these cases are spelled out.
TEST(CharTo6BitStr, OtherCharacters) {
    const std::pair<const char*, const char*> cases[] = {{"a", "000001"}, {"z", "011010"}, {"9", "111001"},
                                                         {"E", "000101"}, {"e", "000101"}, {"@", "000000"},
                                                         {"-", "001101"}, {"~", "011110"}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(CharTo6BitStr(u(text)), expected) << text;
}

// Texts that read as numbers but are not whole, a lone '.' included, raise EConvertError instead
// of giving a code.
TEST(CharTo6BitStr, NumberThatIsNotWholeRaisesConversionError) {
    EXPECT_THROW(CharTo6BitStr("1.5"), EConvertError);
    EXPECT_THROW(CharTo6BitStr("."), EConvertError);
}

// Only leading blanks are accepted. A trailing blank, a fraction, hexadecimal and a value one past
// the 32-bit maximum raise EConvertError, while StrToIntDef returns its default for text such as
// "12abc".
TEST(StrToInt, WholeDecimalNumbersOnly) {
    EXPECT_EQ(StrToInt("-5"), -5);
    EXPECT_EQ(StrToInt("+12"), 12);
    EXPECT_EQ(StrToInt(" 7"), 7);
    EXPECT_EQ(StrToInt("2147483647"), 2147483647);
    EXPECT_EQ(StrToInt("-2147483648"), -2147483647 - 1);
    for (const char* bad : {"", "12abc", "1.5", "2147483648", "7 ", "-", "0x10"})
        EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
    EXPECT_EQ(StrToIntDef("12abc", 3), 3);
}

// Each ASCII character becomes a pair whose first byte is 0xC9 and whose second byte is the
// character code plus 0x81: 'A' (0x41) gives 0xC2, '1' (0x31) gives 0xB2, a blank (0x20) gives
// 0xA1 and '}' (0x7D) gives 0xFE.
TEST(ToDoubleByteStr, AsciiBecomesTheUserDefinedRow) {
    EXPECT_EQ(cp949::encode(ToDoubleByteStr("A1")), bytes({0xC9, 0xC2, 0xC9, 0xB2}));
    EXPECT_EQ(cp949::encode(ToDoubleByteStr(" }")), bytes({0xC9, 0xA1, 0xC9, 0xFE}));
}

// A character that already has a two-byte form in the code page passes through unchanged, and the
// ASCII letter next to it is still converted.
TEST(ToDoubleByteStr, KoreanKeepsItsOwnBytes) {
    EXPECT_EQ(cp949::encode(ToDoubleByteStr(u("가A"))), bytes({0xB0, 0xA1, 0xC9, 0xC2}));
    EXPECT_EQ(ToDoubleByteStr(u("똠")), u("똠"));
}

// The output characters are already double-byte, so a second pass must leave them alone.
TEST(ToDoubleByteStr, ConvertingTwiceChangesNothing) {
    const QString once = ToDoubleByteStr(u("서울 A-1"));
    EXPECT_EQ(ToDoubleByteStr(once), once);
}

// Only characters from blank to '}' fit the row, since '~' plus 0x81 would pass 0xFF. Here '~',
// DEL, NUL, CR and LF each become one U+FFFD while 'a' and 'b' are converted, giving seven
// characters with five replacements; the last encodes to 0xC9 0xE3.
TEST(ToDoubleByteStr, CharactersOutsideTheRowBecomeOneReplacementEach) {
    const QString converted = ToDoubleByteStr(QString("a~") + QChar(0x7F) + QChar(0) + "\r\nb");
    EXPECT_FALSE(converted.contains(QChar(0)));
    EXPECT_EQ(converted.size(), 7);
    EXPECT_EQ(converted.count(QChar::ReplacementCharacter), 5);
    EXPECT_EQ(cp949::encode(converted.right(1)), bytes({0xC9, 0xE3}));
}

TEST(ToDoubleByteStr, ASingleByteAboveTheAsciiRangeTakesNoByteAfterIt) {
    // The code page turns U+F8F7 into the single byte 0xFF and U+0080 into
    // 0x80; neither starts a double-byte character, so each frame character
    // after it is converted on its own.
    for (const char16_t single : {char16_t(0xF8F7), char16_t(0x0080)}) {
        // The frame characters are the last three of the row, so their second bytes are 0xFC, 0xFD
        // and 0xFE.
        for (const char frame : {'{', '|', '}'}) {
            const QString converted = ToDoubleByteStr(QString(QChar(single)) + frame);
            EXPECT_EQ(converted.size(), 2) << int(single) << frame;
            EXPECT_EQ(converted[0], QChar::ReplacementCharacter) << int(single) << frame;
            EXPECT_EQ(cp949::encode(converted.right(1)),
                      bytes({0xC9, static_cast<unsigned char>(frame + 0x81)}))
                << int(single) << frame;
        }
    }
    // It counts one byte.
    EXPECT_EQ(ToDoubleByteStrN(QString(QChar(0xF8F7)) + "}x", 1), QString(QChar::ReplacementCharacter));
}

// 70000 characters exceed what a 16-bit length or index can hold, and the last 'x' (0x78) still
// becomes 0xC9 0xF9.
TEST(ToDoubleByteStr, HasNoSixteenBitLimit) {
    const QString converted = ToDoubleByteStr(QString(70000, 'x'));
    EXPECT_EQ(converted.size(), 70000);
    EXPECT_EQ(cp949::encode(converted.right(1)), bytes({0xC9, 0xF9}));
}

// processMessages is called once per input character, whatever its byte width: two ASCII letters
// and one syllable give 3 pumps.
TEST(ToDoubleByteStr, PumpsMessagesOncePerCharacter) {
    RecordingCoreUi ui;
    ToDoubleByteStr(u("AB가"));
    EXPECT_EQ(ui.pumps, 3);
}

// The count limits bytes of the input, not of the output, so 30 single-byte characters with count
// 26 give 26 converted characters. The check comes after a character is converted, so a count of 0
// still converts the first character, and empty input gives empty output.
TEST(ToDoubleByteStrN, StopsAtTheByteCount) {
    EXPECT_EQ(ToDoubleByteStrN(QString(30, 'x'), 26).size(), 26);
    EXPECT_EQ(ToDoubleByteStrN(QString(26, 'x'), 26).size(), 26);
    EXPECT_EQ(ToDoubleByteStrN(QString(27, 'x'), 26).size(), 26);
    EXPECT_EQ(ToDoubleByteStrN("xyz", 0), ToDoubleByteStr("x"));
    EXPECT_EQ(ToDoubleByteStrN("", 5), "");
}

TEST(ToDoubleByteStrN, CharacterReachingTheCountIsConvertedWhole) {
    // 25 single bytes, then a two-byte character at bytes 26-27.
    const QString text = QString(25, 'x') + u("가나");
    const QString converted = ToDoubleByteStrN(text, 26);
    EXPECT_EQ(converted.size(), 26);
    // The result is 25 converted 'x' plus the whole first syllable, 26 characters in all, and the
    // second syllable is dropped.
    EXPECT_EQ(converted.right(1), u("가"));
}

// Every character whose code is at most the blank (0x20) is removed from both ends, so NUL and
// control characters go, while the same characters inside the text stay.
TEST(Trim, RemovesEveryCharacterUpToTheBlankAtBothEnds) {
    const QString nul(QChar(u'\0'));
    const std::pair<QString, QString> cases[] = {
        {"  x  ", "x"},
        {"\x01", ""},
        {"\t\r\n x \x1f", "x"},
        {nul + "a b" + nul, "a b"},
        {"\x01" "a\x02" "b\x03", "a\x02" "b"},
        // Only characters up to the blank: wider blanks and DEL stay.
        {u("\u3000x\u00a0"), u("\u3000x\u00a0")},
        {"\x7f", "\x7f"},
        {"", ""}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Trim(text), expected) << text.toStdString();
}

// With eight or more characters, the first eight are split 4-2-2 with a dash between the parts,
// whatever they contain. "2016-11-03" gives "2016", "-1" and "1-", hence "2016--1-1-"; seven
// characters give an empty result.
TEST(FormatYmdStr, EightCharactersBecomeADate) {
    const std::pair<const char*, const char*> cases[] = {
        {"20161103", "2016-11-03"},        {"2016-11-03", "2016--1-1-"}, {"2016110", ""}, {" 20161103", ""},
        {"20161103 123456", "2016-11-03"}, {"abcdefgh", "abcd-ef-gh"},   {"", ""}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(FormatYmdStr(text, "/"), expected) << text;
}

} // namespace
