#pragma once
// The windows' edit boxes hold one line, as the target platform's do: a text
// pasted, dropped or set into one keeps only what comes before its first line
// break (CR or LF) or NUL. Nothing after it can reach a setting, a statement
// or a printer command.
#include <QValidator>

class QLineEdit;

class SingleLineValidator : public QValidator {
public:
    // inner: the edit's own rule (digits only, upper case), applied to the
    // kept line; may be null.
    explicit SingleLineValidator(QValidator* inner, QObject* parent);
    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    QValidator* mInner;
};

// Makes edit hold one line; the validator it has already keeps its rule.
// Call it after setting the edit's own validator.
void KeepSingleLine(QLineEdit* edit);
