// The money edit and its drop-down calculator, and the date pickers' Korean
// calendar, as the operator uses them (offscreen).
#include "Calculator.h"
#include "CalendarHeader.h"
#include "KoreanCalendar.h"
#include "MoneyEdit.h"
#include "QStringPrinter.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// Presses keys on a calculator: digits, + - * /, = (Equals), C (Clear), < (Back).
void press(TCalculator& calculator, const char* keys, double smallest = -TCalculator::kLargest) {
    // Each character is one key: the listed signs go to their operations, and any other character
    // is taken as a digit by subtracting '0', so only '0' to '9' belong among them. Every '='
    // passes the same smallest result on to Equals.
    for (const char* k = keys; *k; ++k) {
        switch (*k) {
        case '+': calculator.Operate(TCalculator::Operation::Add); break;
        case '-': calculator.Operate(TCalculator::Operation::Subtract); break;
        case '*': calculator.Operate(TCalculator::Operation::Multiply); break;
        case '/': calculator.Operate(TCalculator::Operation::Divide); break;
        case '=': calculator.Equals(smallest); break;
        case 'C': calculator.Clear(); break;
        case '<': calculator.Back(); break;
        default: calculator.Digit(*k - '0');
        }
    }
}

// One key sequence and the text the display must end with, given in UTF-8 because the error texts
// are Korean. The name also names the generated test.
struct CalculatorCase {
    const char* name;
    const char* keys;
    const char* display;
};

// Google Test finds this overload to print a parameter, so a failure names the case instead of
// dumping the struct's bytes.
void PrintTo(const CalculatorCase& c, std::ostream* os) {
    *os << c.name;
}

class Calculation : public ::testing::TestWithParam<CalculatorCase> {};

// Uses the default smallest, so negative results down to minus the largest value are still shown.
TEST_P(Calculation, ShowsWhatAPocketCalculatorShows) {
    TCalculator calculator;
    press(calculator, GetParam().keys);
    EXPECT_EQ(calculator.Display(), QString::fromUtf8(GetParam().display));
}

// The calculator works left to right: in "2+3*4=", pressing * already works out 5, and = gives 5*4
// = 20. In "9+-3=" the minus replaces the plus, so 9-3 = 6. In "3+=" the shown 3 is taken again,
// giving 6. In "1234567890123" the thirteenth digit is dropped. The naming lambda returns each
// case's name, which holds only letters, as generated test names require.
INSTANTIATE_TEST_SUITE_P(
    Keys, Calculation,
    ::testing::Values(CalculatorCase{"DigitsWithTheirGrouping", "1234567", "1,234,567"},
                      CalculatorCase{"LeftToRightWithoutPrecedence", "2+3*4=", "20"},
                      CalculatorCase{"AnOperatorPressedTwiceCountsAsTheLast", "9+-3=", "6"},
                      CalculatorCase{"EqualsWithoutANumberTakesTheShownOne", "3+=", "6"},
                      CalculatorCase{"AFractionIsShown", "10/4=", "2.5"},
                      CalculatorCase{"ANegativeStepOnTheWay", "5-10+20=", "15"},
                      CalculatorCase{"AnOperatorAfterEqualsGoesOnWithTheResult", "2+3=*2=", "10"},
                      CalculatorCase{"ADigitAfterEqualsStartsAfresh", "2+3=4+1=", "5"},
                      CalculatorCase{"BackTakesTheLastDigit", "123<", "12"},
                      CalculatorCase{"BackOfTheLastDigitShowsZero", "5<", "0"},
                      CalculatorCase{"BackLeavesAResult", "2+3=<", "5"},
                      CalculatorCase{"AtMostTwelveDigits", "1234567890123", "123,456,789,012"},
                      CalculatorCase{"ByZero", "5/0=", "0으로 나눌 수 없음"},
                      CalculatorCase{"BeyondTwelveDigits", "999999999999+1=", "범위 초과"},
                      CalculatorCase{"AnErrorIgnoresOperatorsAndEquals", "5/0=+-=", "0으로 나눌 수 없음"},
                      CalculatorCase{"ClearAfterAnError", "5/0=C", "0"},
                      CalculatorCase{"ADigitAfterAnErrorStartsAfresh", "5/0=7", "7"}),
    [](const auto& info) { return std::string(info.param.name); });

// Start seeds the display with 1500. With a smallest of 0, 1500+500 gives 2,000, but 2000-2001
// would be -1, which is below 0 and is shown as the out-of-range error.
TEST(Calculation, StartsFromAValueAndRefusesAResultBelowTheSmallest) {
    TCalculator calculator;
    calculator.Start(1500);
    press(calculator, "+500=", 0);
    EXPECT_EQ(calculator.Display(), "2,000");
    press(calculator, "-2001=", 0);
    EXPECT_TRUE(calculator.HasError());
    EXPECT_EQ(calculator.Display(), "범위 초과");
}

// The window must be active before key clicks can reach the focused widget, so SetUp fails if it
// never becomes active. The edit is a child of the window and is deleted with it.
class MoneyEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(300, 120);
        edit = new TMoneyEdit(&window);
        edit->setGeometry(20, 20, 160, 24);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Returns null when nothing dropped down and records a failure. Callers assert that the result
    // is not null before they use it.
    QWidget* open() {
        QTest::mouseClick(edit->dropButton(), Qt::LeftButton);
        QWidget* pad = edit->calculator();
        EXPECT_NE(pad, nullptr) << "no calculator dropped down";
        return pad;
    }
    static QString display(QWidget* pad) {
        return pad->findChild<QLabel*>(QStringLiteral("calc_display"))->text();
    }
    // Button names are separated by spaces and carry the "calc_" prefix. A fatal assertion inside
    // a helper only returns from the helper, so a missing button stops the remaining clicks but
    // not the test.
    static void click(QWidget* pad, const char* buttons) {
        for (const QString& name : QString::fromLatin1(buttons).split(u' ')) {
            auto* b = pad->findChild<QPushButton*>(QStringLiteral("calc_") + name);
            ASSERT_NE(b, nullptr) << name.toStdString();
            QTest::mouseClick(b, Qt::LeftButton);
        }
    }

    QWidget window;
    TMoneyEdit* edit = nullptr;
};

TEST_F(MoneyEditTest, TheButtonDropsTheCalculatorStartingFromTheEditsAmount) {
    edit->setValue(1500);
    QWidget* pad = open();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(display(pad), "1,500");
    // Every key of the keypad is there, with its sign.
    QStringList keys;
    for (const char* name : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "add", "subtract", "multiply",
                             "divide", "equals", "clear", "back"})
        keys << pad->findChild<QPushButton*>(QStringLiteral("calc_") + QLatin1String(name))->text();
    // The signs are the typographic minus, times, divide and arrow, not the ASCII characters.
    EXPECT_EQ(keys.join(' '), "0 1 2 3 4 5 6 7 8 9 + − × ÷ = C ←");

    // Trace: 1500 + 500 gives 2000 when multiply is pressed. Then 1 is typed, back removes it, 2
    // is typed, and equals gives 2000*2 = 4000, which is written to the edit.
    click(pad, "add 5 0 0 multiply 1 back 2 equals");
    EXPECT_EQ(edit->text(), "4,000");
    EXPECT_EQ(edit->value(), 4000);
    EXPECT_EQ(edit->calculator(), nullptr) << "= closes the calculator";
}

TEST_F(MoneyEditTest, TheKeyboardReachesTheCalculator) {
    edit->setFocus();
    QTest::keyClick(edit->lineEdit(), Qt::Key_Down, Qt::AltModifier);
    QWidget* pad = edit->calculator();
    ASSERT_NE(pad, nullptr) << "Alt+Down drops the calculator";
    // A digit after an operator starts a new number, so only the 3 is shown.
    QTest::keyClicks(pad, "1200*3");
    EXPECT_EQ(display(pad), "3");
    // Backspace removes the 3. Then, in "12/4", the divide works out 1200*12 and only the 4 is
    // shown.
    QTest::keyClick(pad, Qt::Key_Backspace);
    QTest::keyClicks(pad, "12/4");
    EXPECT_EQ(display(pad), "4");
    // Delete clears everything, the pending result as well, so the next sum stands on its own:
    // 1250000-250000.
    QTest::keyClick(pad, Qt::Key_Delete);
    EXPECT_EQ(display(pad), "0");
    QTest::keyClicks(pad, "1250000-250000");
    // Enter on the keypad acts as equals. It writes the result to the edit and closes the
    // calculator.
    QTest::keyClick(pad, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(edit->text(), "1,000,000");
    EXPECT_EQ(edit->calculator(), nullptr);

    QTest::keyClick(edit->lineEdit(), Qt::Key_F4);
    pad = edit->calculator();
    ASSERT_NE(pad, nullptr) << "F4 drops the calculator";
    // A typed digit replaces the starting amount of 1,000,000, so the result is 10/4 = 2.5.
    QTest::keyClicks(pad, "10/4=");
    EXPECT_EQ(edit->text(), "3") << "the edit holds whole amounts: 2.5 rounds to 3";
}

TEST_F(MoneyEditTest, EscapeAndAResultTheEditCannotHoldLeaveTheEditAsItWas) {
    edit->setValue(700);
    QWidget* pad = open();
    ASSERT_NE(pad, nullptr);
    // 700-800 would be -100, below the edit's smallest amount of 0.
    QTest::keyClicks(pad, "-800=");
    EXPECT_EQ(display(pad), "범위 초과");
    EXPECT_EQ(edit->calculator(), pad) << "the calculator stays to tell why";
    EXPECT_EQ(edit->text(), "700");
    // The digit starts afresh after the error, but Escape closes the calculator without writing it
    // to the edit.
    QTest::keyClicks(pad, "9");
    QTest::keyClick(pad, Qt::Key_Escape);
    EXPECT_EQ(edit->calculator(), nullptr);
    EXPECT_EQ(edit->text(), "700");
}

TEST_F(MoneyEditTest, TypedDigitsTakeTheirGroupingAsTheyAreTyped) {
    QLineEdit* line = edit->lineEdit();
    line->setFocus();
    line->selectAll();
    // The letter is dropped, and the commas are put back after each key, leaving the cursor at the
    // end.
    QTest::keyClicks(line, "12a34567");
    EXPECT_EQ(line->text(), "1,234,567") << "digits only, grouped";
    EXPECT_EQ(line->cursorPosition(), line->text().size());
    EXPECT_EQ(edit->value(), 1234567);
    // A digit typed in the middle stays where it was typed.
    line->setCursorPosition(1);
    QTest::keyClick(line, Qt::Key_9);
    EXPECT_EQ(line->text(), "19,234,567");
    EXPECT_EQ(line->cursorPosition(), 2);
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    line->clearFocus();
    EXPECT_EQ(line->text(), "0") << "an emptied edit shows 0 once left";
    line->selectAll();
    // Thirteen digits are typed; only the first twelve are kept.
    QTest::keyClicks(line, "1234567890123");
    EXPECT_EQ(edit->value(), 123456789012) << "twelve digits at most";
}

TEST_F(MoneyEditTest, SetValueRoundsAndKeepsTheRange) {
    // Fractions round to the nearest whole amount, with 2.5 going up to 3. Negative values become
    // 0, and 1e13 is capped at twelve nines.
    const std::pair<double, const char*> cases[] = {
        {0, "0"}, {1234567.4, "1,234,567"}, {2.5, "3"}, {-0.3, "0"}, {-5, "0"}, {1e13, "999,999,999,999"}};
    for (const auto& [value, shown] : cases) {
        edit->setValue(value);
        EXPECT_EQ(edit->text(), shown) << value;
    }
}

TEST(KoreanCalendar, ReadsYearThenMonthOnEveryPage) {
    TKoreanCalendar shown;
    TKoreanCalendar* calendar = &shown;
    calendar->setSelectedDate(QDate(1995, 12, 1));
    calendar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(calendar));
    EXPECT_EQ(rfid::testing::calendarHeader(*calendar), "1995년 12월");
    // Going from December 1995 to the next month crosses into 1996, and the header still reads
    // year first, then month.
    QTest::mouseClick(calendar->findChild<QToolButton*>("qt_calendar_nextmonth"), Qt::LeftButton);
    EXPECT_EQ(rfid::testing::calendarHeader(*calendar), "1996년 1월");
    // The year is typed over its button; the header keeps its order.
    QTest::mouseClick(calendar->findChild<QToolButton*>("qt_calendar_yearbutton"), Qt::LeftButton);
    // These object names are the ones Qt's calendar widget gives its own navigation parts. The
    // year spin box appears only after the year button is clicked, and Return commits the value
    // typed in it.
    auto* yearEdit = calendar->findChild<QSpinBox*>("qt_calendar_yearedit");
    ASSERT_TRUE(yearEdit && yearEdit->isVisible());
    yearEdit->setValue(2001);
    QTest::keyClick(yearEdit, Qt::Key_Return);
    EXPECT_EQ(rfid::testing::calendarHeader(*calendar), "2001년 1월");
}

// The blank columns between a text and the one after it when the two are
// drawn as one text in font.
int gapInOneText(const QFont& font, const QString& first, const QString& second) {
    // Both images are sized from the joined text plus an 8-pixel margin, so the two drawings share
    // the same left edge and vertical centring, and their ink positions can be compared column by
    // column.
    const auto drawn = [&](const QString& text) {
        QImage image(QFontMetrics(font).boundingRect(first + second).size() + QSize(8, 8), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
        return image;
    };
    const QImage alone = drawn(first);
    const QImage together = drawn(first + second);
    const int firstEnds = rfid::testing::inkIn(alone, alone.rect()).extent.right();
    const QRect afterFirst(firstEnds + 1, 0, together.width() - firstEnds - 1, together.height());
    // The first ink to the right of where the first text ends belongs to the second text. For
    // example, if the first text ends at column 40 and the next ink is at column 44, the gap is 3.
    return rfid::testing::inkIn(together, afterFirst).extent.left() - firstEnds - 1;
}

TEST(KoreanCalendar, TheHeaderShowsTheYearWithItsUnitAsOneWordAndNoWeekNumbers) {
    TKoreanCalendar calendar;
    calendar.setSelectedDate(QDate(1995, 1, 1));
    calendar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar));
    // Waiting processes events, which lets the navigation bar finish painting before it is
    // grabbed.
    QTest::qWait(20);
    rfid::testing::saveScreenshot(calendar, "calendar.png");
    auto* bar = calendar.findChild<QWidget*>("qt_calendar_navigationbar");
    auto* year = calendar.findChild<QToolButton*>("qt_calendar_yearbutton");
    auto* unit = calendar.findChild<QLabel*>("yearUnit");
    ASSERT_TRUE(bar && year && unit);
    const QImage shot = rfid::testing::saveScreenshot(*bar, "calendar-header.png");
    ASSERT_FALSE(shot.isNull());
    const rfid::testing::Ink yearInk = rfid::testing::inkIn(shot, year->geometry());
    const rfid::testing::Ink unitInk = rfid::testing::inkIn(shot, unit->geometry());
    ASSERT_FALSE(yearInk.extent.isEmpty());
    ASSERT_FALSE(unitInk.extent.isEmpty()) << "\"년\" does not stand out from the bar";

    // "년" in the year's colour, font and line.
    EXPECT_LE(rfid::testing::colourDistance(unitInk.colour, yearInk.colour), 48)
        << "\"년\" is drawn in " << qPrintable(QColor(unitInk.colour).name()) << ", the year in "
        << qPrintable(QColor(yearInk.colour).name());
    EXPECT_EQ(QFontInfo(unit->font()).pixelSize(), QFontInfo(year->font()).pixelSize());
    EXPECT_EQ(QFontInfo(unit->font()).bold(), QFontInfo(year->font()).bold());
    EXPECT_NEAR(unitInk.extent.bottom(), yearInk.extent.bottom(), 2) << "not on the year's line";
    // As one word.
    const int gap = unitInk.extent.left() - yearInk.extent.right() - 1;
    const int inOneWord = gapInOneText(year->font(), year->text(), unit->text());
    // The one extra pixel is the slack allowed beyond the spacing the font itself puts between the
    // two texts.
    EXPECT_LE(gap, inOneWord + 1) << "a gap of " << gap << " px after the year; " << inOneWord
                                  << " px when drawn as one word";

    // The days without the ISO week numbers beside them.
    EXPECT_EQ(calendar.findChild<QTableView*>("qt_calendar_calendarview")->model()->columnCount(), 7);
}

} // namespace
