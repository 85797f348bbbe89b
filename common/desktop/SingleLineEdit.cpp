#include "SingleLineEdit.h"

#include <QLineEdit>

namespace {

// The first line of text: everything before its first CR, LF or NUL.
QString FirstLineOf(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n' || c == u'\0')
            return text.left(i);
    }
    return text;
}

} // namespace

SingleLineValidator::SingleLineValidator(QValidator* inner, QObject* parent)
    : QValidator(parent), mInner(inner) {}

QValidator::State SingleLineValidator::validate(QString& input, int& pos) const {
    input = FirstLineOf(input);
    pos = qMin(pos, int(input.size()));
    return mInner ? mInner->validate(input, pos) : Acceptable;
}

void SingleLineValidator::fixup(QString& input) const {
    input = FirstLineOf(input);
    if (mInner)
        mInner->fixup(input);
}

void KeepSingleLine(QLineEdit* edit) {
    // The edit's own validator stays its child and becomes the inner rule.
    edit->setValidator(new SingleLineValidator(const_cast<QValidator*>(edit->validator()), edit));
}
