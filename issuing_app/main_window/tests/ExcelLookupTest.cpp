/*
 * Tests the serial lookup. The fixed statement head is pinned by its length, by the lengths of its
 * blank runs and by a few fixed pieces. The statement is checked as that head plus the cleaned
 * cell in quotes, and the two messages as fixed text around the unchanged cell.
 */
#include "ExcelLookup.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(SerialLookup, HeadIsTheRegisterSearchWithTheDisposalCodeAndTheSerialCondition) {
    EXPECT_EQ(kSerialLookupHead.size(), 937);
    std::vector<qsizetype> runs;
    const QRegularExpression blanks(QStringLiteral(" {2,}"));
    for (auto it = blanks.globalMatch(kSerialLookupHead); it.hasNext();)
        runs.push_back(it.next().capturedLength());
    // Each run of two or more blanks is listed in order, so a spacing change anywhere in the head
    // fails here even where the pieces checked below still match.
    EXPECT_EQ(runs, (std::vector<qsizetype>{8, 7, 27, 7, 37, 27, 31, 21, 28, 38, 41, 36, 39}));
    EXPECT_TRUE(
        kSerialLookupHead.startsWith("select A.purc_sno, A.atcl_cat_no, nvl(B.atcl_cat_nm,'') atcl_cat_nm,"));
    EXPECT_TRUE(kSerialLookupHead.contains("A.update_date, A.chg_code       from slfanrfidmaster A"));
    EXPECT_TRUE(kSerialLookupHead.endsWith("on (a.dept_code = c.dept_code)" + QString(39, u' ') +
                                           "where A.purc_sno = "));
}

TEST(SerialLookup, KeyLosesApostrophesAndSurroundingBlanks) {
    const std::pair<QString, QString> cases[] = {
        {"000123", "'000123'"},
        {"'000123 ", "'000123'"}, // the spreadsheet program's text mark and a blank
        {"  12'34  ", "'1234'"},
        {"x' or '1'='1", "'x or 1=1'"}, // no quote survives to end the literal
        {"", "''"},
    };
    // Each expected statement is the whole head followed by the cleaned key in single quotes, so
    // an empty cell still ends in a pair of quotes.
    for (const auto& [cell, literal] : cases)
        EXPECT_EQ(SerialLookupStatement(cell), kSerialLookupHead + literal) << cell.toStdString();
}

TEST(SerialLookup, MessagesQuoteTheCellUnchanged) {
    EXPECT_EQ(MissingSerialMessage("'000123 "), "구입일련번호 ['000123 ] 가 존재하지 않습니다.");
    EXPECT_EQ(DisposalMessage("03", "A1"), "구입일련번호 [A1]는 불용처리 대상입니다.");
    EXPECT_EQ(DisposalMessage("04", "A1"), "구입일련번호 [A1]는 불용품 입니다.");
    // Only the exact codes 03 and 04 give a message; a trailing blank, a missing leading zero or
    // any other code gives an empty string.
    for (const char* other : {"", "01", "02", "05", "3", "04 "})
        EXPECT_EQ(DisposalMessage(other, "A1"), "") << other;
}

} // namespace
