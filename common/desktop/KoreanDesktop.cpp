#include "KoreanDesktop.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace rfid::ui {

namespace {

const QByteArray kKoreanLocaleName = "ko_KR.UTF-8";

// The categories whose formats Qt takes as the system's (the file dialog's
// dates and sizes among them).
const char* const kFormatCategories[] = {"LC_NUMERIC", "LC_TIME", "LC_MONETARY", "LC_MEASUREMENT"};
// The others, which keep what the environment says.
const char* const kOtherCategories[] = {"LC_CTYPE",   "LC_COLLATE", "LC_MESSAGES",  "LC_PAPER",
                                        "LC_NAME",    "LC_ADDRESS", "LC_TELEPHONE", "LC_IDENTIFICATION"};

// Qt's Korean file names the kinds of entries the file dialog lists ("폴더",
// "드라이브") under the dialog's own context, where Qt no longer looks them up.
class FileKindTranslator : public QTranslator {
public:
    FileKindTranslator(const QTranslator& qtKorean, QObject* parent) : QTranslator(parent), mQtKorean(qtKorean) {}

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        Q_UNUSED(disambiguation);
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        return mQtKorean.translate("QFileDialog", sourceText, nullptr, n);
    }
    bool isEmpty() const override { return false; }

private:
    const QTranslator& mQtKorean;
};

} // namespace

void UseKoreanFormats() {
    // LC_ALL would override every category: hand its value to the categories
    // that keep the environment's choice.
    const QByteArray all = qgetenv("LC_ALL");
    if (!all.isEmpty()) {
        for (const char* category : kOtherCategories)
            qputenv(category, all);
        qunsetenv("LC_ALL");
    }
    for (const char* category : kFormatCategories)
        qputenv(category, kKoreanLocaleName);
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
}

bool SetUpKoreanDesktop(QApplication& app) {
    QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
    // Korean whatever the system's language: the programs' own texts are Korean.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ko"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QApplication::installTranslator(translator) &&
           QApplication::installTranslator(new FileKindTranslator(*translator, &app));
}

} // namespace rfid::ui
