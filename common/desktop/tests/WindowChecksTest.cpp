// The checks the look tests make on a window find what a person would see:
// each defect planted in an otherwise clean window is reported, by name.
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// For each check, null means that check must report nothing. Otherwise it must report exactly one
// finding that begins with this text.
struct PlantedDefect {
    const char* name;
    std::function<void(QWidget&)> plant;
    const char* cut;
    const char* misplaced;
    const char* hardToRead;
};

void PrintTo(const PlantedDefect& c, std::ostream* os) {
    *os << c.name;
}

// The object name set here is what the findings quote, followed by the label's text.
QLabel* label(QWidget& window, const char* name, const QString& text, const QRect& where) {
    auto* l = new QLabel(text, &window);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(where);
    return l;
}

class WindowChecks : public ::testing::TestWithParam<PlantedDefect> {};

// The base window holds a caption at x 10 to 110 and an edit at x 120 to 270. Both fit the
// 320-pixel width, and the colours are black on white, so only the planted widget can raise a
// finding.
TEST_P(WindowChecks, FindThePlantedDefect) {
    const PlantedDefect& c = GetParam();
    QWidget window;
    window.setStyleSheet(QStringLiteral("QWidget { background: white; color: black; }"));
    window.resize(320, 200);
    label(window, "Caption", QStringLiteral("시리얼번호"), QRect(10, 10, 100, 24));
    auto* edit = new QLineEdit(QStringLiteral("SN-0042"), &window);
    edit->setObjectName(QStringLiteral("Edit"));
    edit->setGeometry(120, 10, 150, 24);
    c.plant(window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The image is grabbed after the window is exposed, so the contrast check reads the pixels as
    // they were actually painted.
    const QImage shot = window.grab().toImage();

    // One finding that begins as expected, or none when nothing was planted.
    const auto check = [](const QStringList& findings, const char* expected) {
        if (!expected)
            EXPECT_EQ(findings, QStringList());
        else
            EXPECT_TRUE(findings.size() == 1 && findings[0].startsWith(QString::fromUtf8(expected)))
                << findings.join('\n').toStdString();
    };
    check(rfid::testing::cutTexts(window), c.cut);
    check(rfid::testing::misplacedControls(window), c.misplaced);
    check(rfid::testing::hardToReadTexts(window, shot), c.hardToRead);
}

INSTANTIATE_TEST_SUITE_P(
    Defects, WindowChecks,
    ::testing::Values(
        PlantedDefect{"none", [](QWidget&) {}, nullptr, nullptr, nullptr},
        PlantedDefect{"a button too narrow for its text",
                      [](QWidget& w) {
                          // A width of 30 pixels cannot hold five Korean syllables.
                          auto* b = new QPushButton(QStringLiteral("태그재발행"), &w);
                          b->setObjectName(QStringLiteral("Narrow"));
                          b->setGeometry(10, 60, 30, 28);
                      },
                      "Narrow \"태그재발행\" needs", nullptr, nullptr},
        PlantedDefect{"a label over an edit",
                      [](QWidget& w) { label(w, "Over", QStringLiteral("겹침"), QRect(130, 10, 60, 24)); },
                      nullptr, "Edit \"SN-0042\" overlaps Over \"겹침\"", nullptr},
        PlantedDefect{"a label beyond the window's edge",
                      [](QWidget& w) { label(w, "Outside", QStringLiteral("바깥"), QRect(300, 60, 60, 24)); },
                      nullptr, "Outside \"바깥\" sticks out of QWidget", nullptr},
        PlantedDefect{"light grey text on white",
                      [](QWidget& w) {
                          // Light grey #c0c0c0 on white gives too little contrast to read.
                          label(w, "Faint", QStringLiteral("흐린 글씨"), QRect(10, 60, 100, 24))
                              ->setStyleSheet(QStringLiteral("color: #c0c0c0;"));
                      },
                      nullptr, nullptr, "Faint \"흐린 글씨\" stands out from its background by"}),
    [](const ::testing::TestParamInfo<PlantedDefect>& info) {
        // Generated test names may hold only letters and digits, so "a label over an edit" becomes
        // "alabeloveranedit".
        QString name = QString::fromLatin1(info.param.name);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QString());
        return name.toStdString();
    });

} // namespace
