#include "KoreanDesktop.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

namespace rfid::ui {

bool SetUpKoreanDesktop(QApplication& app) {
    QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
    // Korean whatever the system's language: the programs' own texts are Korean.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ko"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QApplication::installTranslator(translator);
}

} // namespace rfid::ui
