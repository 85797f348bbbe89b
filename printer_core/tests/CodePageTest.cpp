#include "CodePage.h"

#include <gtest/gtest.h>

TEST(CodePage, MicrosoftTableNotIcus) {
    // 똠 is 8C 63 in Microsoft's table; ICU's CP949 would give AF FE.
    EXPECT_EQ(cp949::encode(QString::fromUtf8("똠")), QByteArray("\x8C\x63", 2));
    EXPECT_EQ(cp949::decode(QByteArray("\xB0\xA1", 2)), QString::fromUtf8("가"));
}

TEST(CodePage, UserDefinedRowRoundTrips) {
    const QByteArray pairs("\xC9\xA1\xC9\xC2\xC9\xFE", 6);
    EXPECT_EQ(cp949::encode(cp949::decode(pairs)), pairs);
}
