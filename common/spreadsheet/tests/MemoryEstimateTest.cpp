// The estimates a load's memory bound is built on, against what the
// allocator really hands out: a table's places and texts, a pool of
// repeated texts, and the XML parser's nodes and attributes. An estimate may
// count a little more than the real cost, never less.
#include "MemoryMeasure.h"
#include "SheetTable.h"
#include "XlsxReader.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <functional>

namespace {

// The real cost may stay this close under the estimate's, or above it by
// the allocator's rounding only.
void ExpectEstimate(const char* name, qint64 real, qint64 estimate) {
    EXPECT_LE(real, estimate + estimate / 50 + (64 << 10)) << name << ": real " << real << ", estimated " << estimate;
    EXPECT_GE(real, estimate * 2 / 3) << name << ": real " << real << ", estimated " << estimate;
    std::printf("%-40s real %9lld, estimated %9lld\n", name, real, estimate);
}

struct TableCase {
    const char* name;
    int rows;
    int cols;
    int chars;  // of each text
    int kinds;  // distinct texts of a column, pooled; 0: each text its own
};

TEST(MemoryEstimate, ATablesHeldBytesAreWhatItTakes) {
    if (!kMemoryMeasurable)
        GTEST_SKIP() << kMemoryNotMeasurableReason;
    const TableCase cases[] = {
        {"short texts", 20000, 15, 8, 0},
        {"long texts", 2000, 15, 300, 0},
        {"one row of 1,024 columns", 1, 1024, 3, 0},
        {"a tall sparse column", 100000, 1, 5, 0},
        {"texts of 4 kinds, pooled", 20000, 15, 6, 4},
        {"texts of 200 kinds, pooled", 20000, 15, 30, 200},
    };
    for (const TableCase& c : cases) {
        const qint64 before = heapInUse();
        {
            SheetTable table;
            std::vector<TextPool> pools(size_t(c.cols));
            qint64 pooled = 0;
            for (int r = 0; r < c.rows; ++r) {
                for (int col = 0; col < c.cols; ++col) {
                    const int value = c.kinds ? r % c.kinds : r * c.cols + col;
                    const QString text = QString::number(value).leftJustified(c.chars, u'x');
                    if (c.kinds) {
                        TextPool& pool = pools[size_t(col)];
                        const qint64 held = pool.HeldBytes();
                        table.SetCell(r, col, pool.Take(text));
                        pooled += pool.HeldBytes() - held;
                    } else {
                        table.SetCell(r, col, text);
                    }
                }
            }
            ExpectEstimate(c.name, heapInUse() - before, table.HeldBytes() + pooled);
        }
    }
}

struct ParseCase {
    const char* name;
    QByteArray element;
    int nodes;      // made of one element
    int attributes; // of one element
};

TEST(MemoryEstimate, TheXmlParsersNodesAndAttributesCostWhatTheReaderCounts) {
    if (!kMemoryMeasurable)
        GTEST_SKIP() << kMemoryNotMeasurableReason;
    const ParseCase cases[] = {
        {"empty elements", "<x/>", 1, 0},
        {"elements after characters", ".<x/>", 2, 0},
        {"elements of three attributes", R"(<x a="1" b="2" c="3"/>)", 1, 3},
        {"cells", R"(<c r="A1" s="1" t="s"><v>12</v></c>)", 2, 3},
        {"character data sections", "<x><![CDATA[a]]></x>", 2, 0},
    };
    constexpr int kCount = 200000;
    for (const ParseCase& c : cases) {
        const QByteArray text = "<r>" + c.element.repeated(kCount) + "</r>";
        const qint64 before = heapInUse();
        {
            pugi::xml_document doc;
            ASSERT_TRUE(doc.load_buffer(text.constData(), size_t(text.size()),
                                        pugi::parse_default | pugi::parse_ws_pcdata_single |
                                            pugi::parse_embed_pcdata));
            ExpectEstimate(c.name, heapInUse() - before,
                           text.size() + (1 + qint64(kCount) * c.nodes) * kXmlNodeBytes +
                               qint64(kCount) * c.attributes * kXmlAttributeBytes);
        }
    }
}

} // namespace
