/*
 * Edits a whole money amount as digits with commas and lets a drop-down calculator compute it.
 * AmountValidator limits typing to digits and commas, and regroupTypedText re-formats the text
 * after each keystroke through GroupedAmount. The button, Alt+Down or F4 opens a TCalculatorPad
 * popup seeded with value(). The pad feeds its buttons and keys through press() into a
 * TCalculator. An error-free = emits chosen, which the edit stores through setValue before the pad
 * closes and deletes itself. mPad is a QPointer, so it reads null once that deletion has happened.
 */
#include "MoneyEdit.h"

#include "Calculator.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QValidator>

#include <algorithm>
#include <cmath>

namespace {

// Keeps every character QChar::isDigit accepts, in order, so "1,234" gives "1234"; text with no
// digit gives an empty string.
QString digitsOf(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits += c;
    return digits;
}

// Digits with the group separators where the operator typed them or not;
// nothing else, and no more digits than an amount has.
class AmountValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Any character other than an ASCII digit or a comma is refused, so a sign or decimal point
    // cannot be typed; commas may stand anywhere, since regroupTypedText puts them right
    // afterwards, and an empty text is Acceptable.
    State validate(QString& input, int&) const override {
        for (const QChar c : input)
            if (!(c >= u'0' && c <= u'9') && c != u',')
                return Invalid;
        // The limit counts digits only, so the commas of a grouped amount never count against
        // kMaxDigits.
        return digitsOf(input).size() <= TCalculator::kMaxDigits ? Acceptable : Invalid;
    }
};

enum class Key { Digit, Operate, Equals, Clear, Back };
using Operation = TCalculator::Operation;

// A key of the calculator: what it does and, for a digit or an operator,
// which one.
struct Press {
    Key key;
    int digit = 0;
    Operation operation = Operation::None;
};

// row and col count grid cells below the display, which takes grid row 0; the spans default to one
// cell.
struct PadButton {
    const char* name;
    const char16_t* text;
    Press press;
    int row, col, rowSpan = 1, colSpan = 1;
};

// The keypad, four columns wide.
const PadButton kPadButtons[] = {
    {"calc_clear", u"C", {Key::Clear}, 0, 0},
    {"calc_back", u"←", {Key::Back}, 0, 1},
    {"calc_divide", u"÷", {Key::Operate, 0, Operation::Divide}, 0, 2},
    {"calc_multiply", u"×", {Key::Operate, 0, Operation::Multiply}, 0, 3},
    {"calc_7", u"7", {Key::Digit, 7}, 1, 0},
    {"calc_8", u"8", {Key::Digit, 8}, 1, 1},
    {"calc_9", u"9", {Key::Digit, 9}, 1, 2},
    {"calc_subtract", u"−", {Key::Operate, 0, Operation::Subtract}, 1, 3},
    {"calc_4", u"4", {Key::Digit, 4}, 2, 0},
    {"calc_5", u"5", {Key::Digit, 5}, 2, 1},
    {"calc_6", u"6", {Key::Digit, 6}, 2, 2},
    {"calc_add", u"+", {Key::Operate, 0, Operation::Add}, 2, 3},
    {"calc_1", u"1", {Key::Digit, 1}, 3, 0},
    {"calc_2", u"2", {Key::Digit, 2}, 3, 1},
    {"calc_3", u"3", {Key::Digit, 3}, 3, 2},
    {"calc_equals", u"=", {Key::Equals}, 3, 3, 2, 1},
    {"calc_0", u"0", {Key::Digit, 0}, 4, 0, 1, 3},
};

// The keyboard's keys besides the digits.
const std::pair<int, Press> kKeyboard[] = {
    {Qt::Key_Plus, {Key::Operate, 0, Operation::Add}},
    {Qt::Key_Minus, {Key::Operate, 0, Operation::Subtract}},
    {Qt::Key_Asterisk, {Key::Operate, 0, Operation::Multiply}},
    {Qt::Key_multiply, {Key::Operate, 0, Operation::Multiply}},
    {Qt::Key_Slash, {Key::Operate, 0, Operation::Divide}},
    {Qt::Key_division, {Key::Operate, 0, Operation::Divide}},
    {Qt::Key_Equal, {Key::Equals}},
    {Qt::Key_Return, {Key::Equals}},
    {Qt::Key_Enter, {Key::Equals}},
    {Qt::Key_Delete, {Key::Clear}},
    {Qt::Key_C, {Key::Clear}},
    {Qt::Key_Backspace, {Key::Back}},
};

// The selectors #calculator and #calc_display match the object names the pad's constructor gives
// itself and its display.
const char* const kPadStyle = R"(
#calculator { background: #f8fafc; border: 1px solid #8fa3bb; }
#calc_display { background: white; border: 1px solid #b7c3d3; padding: 2px 6px; color: #1d2f44; }
QPushButton { padding: 0; min-width: 34px; min-height: 26px; }
)";

} // namespace

// The calculator dropped down from a money edit; it closes (and is freed)
// once the operator is done with it.
class TCalculatorPad : public QFrame {
    Q_OBJECT
public:
    // Qt::Popup makes the pad a popup window that closes on a click outside it; WA_DeleteOnClose
    // then deletes it, which nulls the edit's QPointer.
    TCalculatorPad(double start, QWidget* parent) : QFrame(parent, Qt::Popup) {
        setObjectName(QStringLiteral("calculator"));
        setAttribute(Qt::WA_DeleteOnClose);
        setStyleSheet(QString::fromLatin1(kPadStyle));
        mCalculator.Start(start);

        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(6, 6, 6, 6);
        grid->setSpacing(4);
        mDisplay = new QLabel(this);
        mDisplay->setObjectName(QStringLiteral("calc_display"));
        mDisplay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        mDisplay->setMinimumHeight(28);
        QFont big = mDisplay->font();
        // The display's font grows by a third, e.g. 9 pt becomes 12 pt.
        big.setPointSizeF(big.pointSizeF() * 4 / 3);
        mDisplay->setFont(big);
        grid->addWidget(mDisplay, 0, 0, 1, 4);
        for (const PadButton& b : kPadButtons) {
            auto* button = new QPushButton(QString::fromUtf16(b.text), this);
            button->setObjectName(QLatin1String(b.name));
            // The buttons take no focus, so keystrokes keep reaching the pad's keyPressEvent.
            button->setFocusPolicy(Qt::NoFocus);
            button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
            // The lambda holds its own copy of the table entry and hands its Press to press() on
            // each click.
            connect(button, &QPushButton::clicked, this, [this, b] { press(b.press); });
            grid->addWidget(button, b.row + 1, b.col, b.rowSpan, b.colSpan);
        }
        // Room for the largest amount with its separators.
        mDisplay->setMinimumWidth(mDisplay->fontMetrics().horizontalAdvance(QStringLiteral("-999,999,999,999")) + 16);
        // The pad opens already showing the amount it was started from.
        showDisplay();
    }

signals:
    void chosen(double value);

protected:
    // Digit keys map by their offset from Key_0 (Key_7 gives 7). Escape closes without emitting
    // chosen, so the edit keeps its amount. Other keys are looked up in kKeyboard, and keys not
    // found there go to QFrame.
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return press({Key::Digit, key - Qt::Key_0});
        if (key == Qt::Key_Escape) {
            close();
            return;
        }
        for (const auto& [known, action] : kKeyboard)
            if (key == known)
                return press(action);
        QFrame::keyPressEvent(event);
    }

private:
    // Each key updates the calculator and then the display, so the display shows the state after
    // every press, error text included.
    void press(const Press& p) {
        switch (p.key) {
        case Key::Digit:
            mCalculator.Digit(p.digit);
            break;
        case Key::Operate:
            mCalculator.Operate(p.operation);
            break;
        case Key::Equals:
            // The edit holds amounts from 0; it rounds a fraction.
            mCalculator.Equals(0);
            break;
        case Key::Clear:
            mCalculator.Clear();
            break;
        case Key::Back:
            mCalculator.Back();
            break;
        }
        showDisplay();
        // After an = that leaves an error, the pad stays open with the error shown. Otherwise
        // chosen is emitted before close(), so the edit's handler runs while the pad still exists.
        if (p.key == Key::Equals && !mCalculator.HasError()) {
            emit chosen(mCalculator.Value());
            close();
        }
    }
    void showDisplay() { mDisplay->setText(mCalculator.Display()); }

    TCalculator mCalculator;
    QLabel* mDisplay;
};

// The edit starts at "0". Its validator is parented to the edit and goes with it. The event filter
// catches Alt+Down and F4, and the focus proxy passes focus given to this widget on to the edit.
TMoneyEdit::TMoneyEdit(QWidget* parent) : QWidget(parent) {
    mEdit = new QLineEdit(QStringLiteral("0"), this);
    mEdit->setObjectName(QStringLiteral("amountEdit"));
    mEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mEdit->setValidator(new AmountValidator(mEdit));
    mEdit->setInputMethodHints(Qt::ImhDigitsOnly);
    mEdit->installEventFilter(this);
    mButton = new QToolButton(this);
    mButton->setObjectName(QStringLiteral("calculatorButton"));
    mButton->setArrowType(Qt::DownArrow);
    mButton->setFocusPolicy(Qt::NoFocus);
    mButton->setToolTip(QStringLiteral("계산기"));
    mButton->setFixedWidth(20);
    mButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(mEdit, 1);
    row->addWidget(mButton);
    setFocusProxy(mEdit);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    connect(mButton, &QToolButton::clicked, this, &TMoneyEdit::showCalculator);
    // textEdited fires only on the operator's edits, not on setText, so the regrouping's own
    // setText does not call it again.
    connect(mEdit, &QLineEdit::textEdited, this, &TMoneyEdit::regroupTypedText);
    // When editing ends, the amount is written in full form: "007" reads as 7 and is shown as
    // GroupedAmount(7).
    connect(mEdit, &QLineEdit::editingFinished, this, [this] { showAmount(GroupedAmount(value())); });
}

// Only the digits count, so "1,234,567" gives 1234567; an empty field reads as 0.
double TMoneyEdit::value() const {
    const QString digits = digitsOf(mEdit->text());
    return digits.isEmpty() ? 0 : digits.toDouble();
}

void TMoneyEdit::setValue(double value) {
    // Rounding comes before the clamp: -5.7 becomes -6 and then 0, and 2.5 becomes 3, since
    // std::round rounds halves away from zero.
    const double amount = std::clamp(std::round(value), 0.0, TCalculator::kLargest);
    // + 0.0 turns a rounded -0.3 (-0) into 0.
    showAmount(GroupedAmount(amount + 0.0));
}

QString TMoneyEdit::text() const {
    return mEdit->text();
}

QWidget* TMoneyEdit::calculator() const {
    // mPad is null once the pad has been deleted, and a pad that exists but is hidden also counts
    // as no calculator.
    return mPad && mPad->isVisible() ? mPad.data() : nullptr;
}

// A second request while the pad is up does nothing, and a disabled edit opens nothing.
void TMoneyEdit::showCalculator() {
    if (calculator() || !isEnabled())
        return;
    mPad = new TCalculatorPad(value(), this);
    // The result goes through setValue, so it is rounded and clamped like any set amount, and
    // focus returns to the edit.
    connect(mPad.data(), &TCalculatorPad::chosen, this, [this](double result) {
        setValue(result);
        mEdit->setFocus(Qt::PopupFocusReason);
    });
    mPad->adjustSize();
    // Below the edit, its right edge under the button; above it when the
    // screen ends below, and never past the screen's sides.
    const QRect screen = this->screen()->availableGeometry();
    // The pad's right edge lines up with this widget's right edge, e.g. a 200-wide widget at
    // global x 500 and a 180-wide pad give x 520, just below the widget.
    QPoint at = mapToGlobal(QPoint(width() - mPad->width(), height()));
    if (at.y() + mPad->height() > screen.bottom())
        at.setY(mapToGlobal(QPoint(0, 0)).y() - mPad->height());
    // std::max keeps the upper bound no lower than screen.left() when the pad is wider than the
    // screen, because std::clamp needs its low bound at most its high bound.
    at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() - mPad->width())));
    mPad->move(at);
    mPad->show();
}

bool TMoneyEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mEdit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Alt+Down counts with other modifiers held too, while F4 counts only with none, so Alt+F4
        // and the like pass on; a matched key is swallowed by returning true.
        const bool altDown = key->key() == Qt::Key_Down && key->modifiers().testFlag(Qt::AltModifier);
        if (altDown || (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier)) {
            showCalculator();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Regroups the digits after each keystroke, the cursor staying behind the
// same digit.
void TMoneyEdit::regroupTypedText() {
    // Worked example: typing 5 at the end of "1,234" gives "1,2345" with the cursor at 6, so 5
    // digits lie before it; "12345" is regrouped as "12,345", and the walk below passes five
    // digits and one comma to position 6. Typing 7 after a lone "0" gives "07", regrouped as "7"
    // with one digit dropped, so the cursor lands at 1.
    const QString typed = mEdit->text();
    const int digitsBeforeCursor = int(digitsOf(typed.left(mEdit->cursorPosition())).size());
    const QString digits = digitsOf(typed);
    // An emptied field stays empty instead of becoming "0", so the operator can clear it and type
    // anew; value() reads it as 0.
    QString grouped = digits.isEmpty() ? QString() : GroupedAmount(digits.toDouble());
    // Leading zeros go; the cursor counts the digits that stay.
    const int dropped = int(digits.size()) - int(digitsOf(grouped).size());
    showAmount(grouped);
    int wanted = std::max(0, digitsBeforeCursor - dropped);
    int position = 0;
    // The walk stops right after the wanted-th digit and skips commas; when wanted is 0 the cursor
    // goes to the start.
    for (; position < grouped.size() && wanted > 0; ++position)
        wanted -= grouped[position].isDigit() ? 1 : 0;
    mEdit->setCursorPosition(position);
}

void TMoneyEdit::showAmount(const QString& text) {
    // Setting the same text again would move the cursor to the end.
    if (mEdit->text() != text)
        mEdit->setText(text);
}

#include "MoneyEdit.moc"
