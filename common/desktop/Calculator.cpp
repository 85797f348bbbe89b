/*
 * Implements the calculator's state: digits collect in mTyped, apply() folds the pending operation
 * of mAccumulator and the current Value() into mShown, and a text in mError stops every key but
 * Digit and Clear until the calculator is cleared. GroupedAmount formats any value with the Korean
 * digit grouping for the display.
 */
#include "Calculator.h"

#include <QLocale>

#include <cmath>

namespace {

const QString kOutOfRange = QStringLiteral("범위 초과");

const QLocale& korean() {
    static const QLocale locale(QLocale::Korean, QLocale::SouthKorea);
    return locale;
}

} // namespace

// Whole values get no decimals; others get six, then their trailing zeros and a bare decimal point
// are chopped: 2.5 gives "2.500000", then "2.5".
QString GroupedAmount(double value) {
    if (value == std::trunc(value))
        return korean().toString(value, 'f', 0);
    QString text = korean().toString(value, 'f', 6);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(korean().decimalPoint()))
        text.chop(korean().decimalPoint().size());
    return text;
}

void TCalculator::Start(double value) {
    Clear();
    mShown = value;
}

void TCalculator::Digit(int digit) {
    if (HasError())
        Clear();
    // A lone "0", as Back leaves it, gives way to the next digit, so no leading zero stays; 0
    // typed on it stays "0".
    if (mTyped == QLatin1String("0"))
        mTyped.clear();
    if (mTyped.size() >= kMaxDigits)
        return;
    mTyped += QChar(u'0' + digit);
}

void TCalculator::Operate(Operation operation) {
    if (HasError())
        return;
    // With nothing typed and an operation pending, apply is skipped and only the operator changes
    // (2 + × counts as ×); with none pending, apply copies Value() into mShown.
    if (!mTyped.isEmpty() || mPending == Operation::None)
        apply();
    if (!HasError()) {
        mAccumulator = mShown;
        mPending = operation;
    }
}

void TCalculator::Equals(double smallest) {
    if (HasError())
        return;
    // With nothing typed, Value() is mShown, so 3 + = adds 3 to 3 and shows 6.
    apply();
    mPending = Operation::None;
    if (!HasError() && mShown < smallest)
        mError = kOutOfRange;
}

void TCalculator::Clear() {
    *this = TCalculator();
}

void TCalculator::Back() {
    if (HasError() || mTyped.isEmpty())
        return;
    mTyped.chop(1);
    if (mTyped.isEmpty())
        mTyped = QStringLiteral("0");
}

QString TCalculator::Display() const {
    if (HasError())
        return mError;
    return GroupedAmount(Value());
}

double TCalculator::Value() const {
    return mTyped.isEmpty() ? mShown : mTyped.toDouble();
}

// The pending operation on the accumulator and the number shown; the result
// is shown and typing starts a new number.
void TCalculator::apply() {
    const double operand = Value();
    double result = operand;
    switch (mPending) {
    case Operation::None:
        break;
    case Operation::Add:
        result = mAccumulator + operand;
        break;
    case Operation::Subtract:
        result = mAccumulator - operand;
        break;
    case Operation::Multiply:
        result = mAccumulator * operand;
        break;
    case Operation::Divide:
        // Returns before mTyped is cleared; the error text then hides the operand.
        if (operand == 0) {
            mError = QStringLiteral("0으로 나눌 수 없음");
            return;
        }
        result = mAccumulator / operand;
        break;
    }
    mTyped.clear();
    // The magnitude check covers both signs, so a result past ±kLargest becomes the out-of-range
    // error and mShown keeps its old value.
    if (std::fabs(result) > kLargest) {
        mError = kOutOfRange;
        return;
    }
    mShown = result;
}
