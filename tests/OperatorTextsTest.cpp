// Every text the programs write for the operator (messages, error texts, log
// lines, captions) is Korean, unless it is one of the system's English texts
// that stay word for word (kept-english-texts.txt). The test reads the
// programs' sources rather than a copy of their texts, so a new English
// message fails it wherever it is written.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct Literal {
    QString file;
    int line = 0;
    QString text; // as written in the source, escapes included; adjacent literals joined
};

// The string literals of a C++ source text, outside comments, character
// literals and #include lines.
QList<Literal> literalsOf(const QString& source, const QString& file) {
    QList<Literal> literals;
    const qsizetype n = source.size();
    int line = 1;
    bool joinable = false; // only blanks and comments since the last literal
    const auto at = [&](qsizetype i) { return i < n ? source[i] : QChar(); };
    for (qsizetype i = 0; i < n;) {
        const QChar c = source[i];
        if (c == u'\n') {
            ++line;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'/' && at(i + 1) == u'/') {
            while (i < n && source[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && at(i + 1) == u'*') {
            const qsizetype end = source.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            line += int(QStringView(source).mid(i, stop - i).count(u'\n'));
            i = stop;
            continue;
        }
        if (c == u'#' && QStringView(source).mid(i).startsWith(u"#include")) {
            while (i < n && source[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'\'') {
            for (++i; i < n && source[i] != u'\''; ++i) {
                if (source[i] == u'\\')
                    ++i;
            }
            ++i;
            joinable = false;
            continue;
        }
        if (c == u'"') {
            const int startLine = line;
            QString text;
            if (i > 0 && source[i - 1] == u'R') {
                const qsizetype open = source.indexOf(u'(', i);
                const QString close = u')' + source.mid(i + 1, open - i - 1) + u'"';
                const qsizetype end = source.indexOf(close, open);
                text = source.mid(open + 1, end - open - 1);
                line += int(text.count(u'\n'));
                i = end + close.size();
            } else {
                qsizetype j = i + 1;
                for (; j < n && source[j] != u'"'; ++j) {
                    if (source[j] == u'\\')
                        ++j;
                }
                text = source.mid(i + 1, j - i - 1);
                i = j + 1;
            }
            if (joinable && !literals.isEmpty())
                literals.last().text += text;
            else
                literals.append({file, startLine, text});
            joinable = true;
            continue;
        }
        joinable = false;
        ++i;
    }
    return literals;
}

bool hasHangul(const QString& text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0xAC00 && u <= 0xD7A3) || (u >= 0x3131 && u <= 0x318E))
            return true;
    }
    return false;
}

// The plain words of a text: blank-separated runs of two or more Latin
// letters, with brackets, quotes and punctuation around them taken off.
QStringList wordsOf(const QString& text) {
    static const QRegularExpression word(QStringLiteral("^[\\(\\[\\{'\"]*([A-Za-z]{2,})[\\.,:;!?\\)\\]\\}'\"]*$"));
    QStringList words;
    for (const QString& token : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = word.match(token);
        if (m.hasMatch())
            words << m.captured(1);
    }
    return words;
}

// A statement text (or a piece of one) starts with a word of the statement
// language; it goes to the database, not to the operator.
bool isStatement(const QStringList& words) {
    static const QSet<QString> leading{"select", "from",  "where", "and",    "or",     "on",   "left",
                                       "join",   "order", "group", "insert", "update", "delete", "call"};
    return !words.isEmpty() && leading.contains(words.first().toLower());
}

// A style sheet's rules ("QLabel { color: white; }") style the windows.
bool isStyleSheet(const QString& text) {
    static const QRegularExpression rule(QStringLiteral("\\{[^{}]*:[^{}]*;[^{}]*\\}"));
    return rule.match(text).hasMatch();
}

// Whether a literal reads as English words that the operator would see.
bool readsAsEnglish(const QString& text) {
    if (hasHangul(text) || isStyleSheet(text))
        return false;
    const QStringList words = wordsOf(text);
    return words.size() >= 2 && !isStatement(words);
}

QString sourceDir() {
    return QStringLiteral(RFID_SOURCE_DIR);
}

// The sources of the programs: the libraries and programs that PELKORA and
// DRANVEL are built from, without their tests and test support.
QList<Literal> programLiterals(QSet<QString>* foldersSeen = nullptr) {
    QList<Literal> all;
    for (const QString folder : {"printer_core", "common", "issuing_app", "login_launcher"}) {
        QDirIterator it(sourceDir() + "/" + folder, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = QDir(sourceDir()).relativeFilePath(path);
            if (relative.contains(QLatin1String("/tests/")) || relative.contains(QLatin1String("/testing/")))
                continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            all += literalsOf(QString::fromUtf8(file.readAll()), relative);
            if (foldersSeen)
                foldersSeen->insert(folder);
        }
    }
    return all;
}

// The English texts that stay: one a line, compared without the blanks at
// either end; lines starting with "#" explain.
QSet<QString> keptTexts() {
    QFile file(sourceDir() + QStringLiteral("/tests/kept-english-texts.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QSet<QString> kept;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (!line.trimmed().isEmpty() && !line.startsWith(u'#'))
            kept.insert(line.trimmed());
    }
    return kept;
}

TEST(OperatorTextsTest, EveryTextOfTheProgramsIsKoreanOrKept) {
    QSet<QString> folders;
    const QList<Literal> literals = programLiterals(&folders);
    ASSERT_EQ(folders.size(), 4) << "the sources were not found under " << sourceDir().toStdString();
    const QSet<QString> kept = keptTexts();
    QStringList english;
    for (const Literal& literal : literals) {
        if (readsAsEnglish(literal.text) && !kept.contains(literal.text.trimmed()))
            english << QStringLiteral("%1:%2: \"%3\"").arg(literal.file).arg(literal.line).arg(literal.text);
    }
    EXPECT_TRUE(english.isEmpty()) << "English texts that reach the operator; write them in Korean (or, if the "
                                      "system has always shown them word for word, add them to "
                                      "tests/kept-english-texts.txt):\n  "
                                   << english.join("\n  ").toStdString();
}

TEST(OperatorTextsTest, EveryKeptTextIsStillInThePrograms) {
    QSet<QString> texts;
    for (const Literal& literal : programLiterals())
        texts.insert(literal.text.trimmed());
    QStringList gone;
    for (const QString& text : keptTexts()) {
        if (!texts.contains(text))
            gone << text;
    }
    EXPECT_TRUE(gone.isEmpty()) << "kept texts no program writes any more; take them off the list:\n  "
                                << gone.join("\n  ").toStdString();
}

// The reading of the sources itself, so that the test above cannot pass by
// finding nothing.
TEST(OperatorTextsTest, ReadsTheLiteralsAnOperatorWouldSee) {
    const QString source = QStringLiteral(
        "#include \"Skipped Header.h\"\n"
        "// \"a comment is no text\"\n"
        "/* \"nor is\n this one\" */\n"
        "char q = '\"'; auto a = QStringLiteral(\"Cannot save \" \"the file\");\n"
        "auto b = R\"x(raw \"quoted\" text)x\"; auto c = u\"프린터 응답 거부\";\n"
        "f(\"one\", \"two words\");\n");
    const QList<Literal> literals = literalsOf(source, "x.cpp");
    QStringList texts;
    for (const Literal& l : literals)
        texts << QStringLiteral("%1:%2").arg(l.line).arg(l.text);
    EXPECT_EQ(texts, QStringList({"5:Cannot save the file", "6:raw \"quoted\" text", "6:프린터 응답 거부", "7:one",
                                  "7:two words"}));

    const struct {
        const char* name;
        const char* text;
        bool english;
    } cases[] = {
        {"an English message", "Reply refused: %1 bytes without a line end", true},
        {"an English message with a placeholder", "Cannot open file \\\"%1\\\". %2", true},
        {"a Korean message", "엑셀 파일 %1을(를) 저장할 수 없습니다: %2", false},
        {"Korean with English names in it", "ISSUE RETRY를 확인하세요.", false},
        {"one word", "Feeding", false},
        {"a statement", "select * from slfanrfiddept", false},
        {"a piece of a statement", " and A.dept_code = '", false},
        {"names with dots and underscores", "A.atcl_siz_no, nvl(B.atcl_siz_nm,'') atcl_siz_nm,", false},
        {"a date format", "yyyy-MM-dd HH:mm:ss", false},
        {"a model list", "B-EX4T : 3, 5, 8, A, C, E", false},
        {"a style sheet", "QLabel#Title { color: #14467a; background: transparent; }", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readsAsEnglish(QString::fromUtf8(c.text)), c.english) << c.name;
}

} // namespace
