#pragma once
// The arithmetic of a money edit's drop-down calculator, as a pocket
// calculator does it: each operator works on what stood before it, from left
// to right (2 + 3 × 4 = 20), an operator pressed twice in a row counts as the
// last one, and = with no number after the operator takes the one shown
// (3 + = gives 6). Amounts are whole numbers of at most 12 digits; a result
// may carry a fraction (10 ÷ 4 = 2.5) until the edit takes it.
#include <QString>

class TCalculator {
public:
    enum class Operation { None, Add, Subtract, Multiply, Divide };

    // Amounts are whole numbers of at most this many digits, on the
    // calculator and in the money edit alike.
    static constexpr int kMaxDigits = 12;
    // The largest amount a number or result may reach, either sign: the
    // largest of kMaxDigits digits.
    static constexpr double kLargest = [] {
        double nines = 0;
        for (int i = 0; i < kMaxDigits; ++i)
            nines = nines * 10 + 9;
        return nines;
    }();

    // Starts afresh with value shown, as if it had just been calculated.
    void Start(double value);
    void Digit(int digit);
    void Operate(Operation operation);
    // Ends the calculation; a result below smallest (such as a negative
    // amount for an edit of amounts from 0) is refused as out of range.
    void Equals(double smallest = -kLargest);
    // Everything back to 0, also after an error.
    void Clear();
    // Takes the last digit of the number being typed away.
    void Back();

    // The display: the number with its digit grouping, or the error.
    QString Display() const;
    // The number the display shows; meaningless while HasError.
    double Value() const;
    bool HasError() const { return !mError.isEmpty(); }

private:
    void apply();

    double mAccumulator = 0;
    double mShown = 0;
    Operation mPending = Operation::None;
    QString mTyped; // the digits being typed; empty while a result is shown
    QString mError;
};

// value with the Korean digit grouping: whole numbers as #,##0, others with
// up to six decimals.
QString GroupedAmount(double value);
