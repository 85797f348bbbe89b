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
