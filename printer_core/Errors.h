#pragma once
#include <QString>
#include <stdexcept>

// An error that ends an event handler and reaches the application's standard
// error box with its message.
class EAppError : public std::runtime_error {
public:
    explicit EAppError(const QString& message)
        : std::runtime_error(message.toStdString()), mMessage(message) {}
    const QString& message() const { return mMessage; }
    // A line under the message, for what the code the error passed through
    // has to add (the error box shows the whole text).
    void addLine(const QString& line) { mMessage += u'\n' + line; }

private:
    QString mMessage;
};

// The platform's conversion error (a text that is not the number it must be).
class EConvertError : public EAppError {
public:
    using EAppError::EAppError;
};

// The conversion errors of a text that is not the number it must be. what
// names the value as the operator knows it ("라벨너비", "프린터 응답의 상태
// 코드"); without it the message shows the text alone.
inline EConvertError NotANumberOfKind(const QString& kind, const QString& text, const QString& what) {
    if (what.isEmpty())
        return EConvertError(QStringLiteral("'%1'은(는) %2가 아닙니다.").arg(text, kind));
    if (text.trimmed().isEmpty())
        return EConvertError(QStringLiteral("%1 값이 비어 있습니다. %2여야 합니다.").arg(what, kind));
    return EConvertError(QStringLiteral("%1 값 '%2'은(는) %3가 아닙니다.").arg(what, text, kind));
}

inline EConvertError NotAnInteger(const QString& text, const QString& what = {}) {
    return NotANumberOfKind(QStringLiteral("정수"), text, what);
}

inline EConvertError NotANumber(const QString& text, const QString& what = {}) {
    return NotANumberOfKind(QStringLiteral("숫자"), text, what);
}
