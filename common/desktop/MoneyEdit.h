#pragma once
// A money edit: an amount shown with its digit grouping (1,234,567), typed
// into the edit or worked out on the calculator that drops down from the
// button at its side (or with Alt+Down or F4 in the edit). The calculator
// starts from the edit's amount and has a keypad of digits, + − × ÷, =, C and
// ← (back), which the keyboard reaches too (digits, + - * /, = or Enter, Delete
// for C, Backspace). = puts the result, rounded to a whole amount, into the
// edit and closes the calculator; a result the edit cannot hold stays on the
// calculator as "범위 초과". Escape or a click elsewhere closes it and leaves
// the edit as it was.
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QToolButton;
class TCalculatorPad;

class TMoneyEdit : public QWidget {
    Q_OBJECT
public:
    explicit TMoneyEdit(QWidget* parent = nullptr);

    double value() const;
    // Rounded to a whole amount and kept between 0 and the calculator's
    // largest amount (twelve digits).
    void setValue(double value);
    // As shown, with the digit grouping.
    QString text() const;

    QLineEdit* lineEdit() const { return mEdit; }
    QToolButton* dropButton() const { return mButton; }
    // The calculator while it is dropped down, else null.
    QWidget* calculator() const;
    void showCalculator();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void regroupTypedText();
    void showAmount(const QString& text);

    QLineEdit* mEdit;
    QToolButton* mButton;
    QPointer<TCalculatorPad> mPad;
};
