#include "CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace cp949 {

// "windows-949" is Microsoft's table; ICU's "CP949" differs in places.
static constexpr const char* kCodecName = "windows-949";

QByteArray encode(const QString& text) {
    QStringEncoder encoder(kCodecName, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString decode(const QByteArray& bytes) {
    QStringDecoder decoder(kCodecName, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace cp949
