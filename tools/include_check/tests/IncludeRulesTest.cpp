// The tree's includes against ARCHITECTURE.md, and the rules of the check on
// a small tree of its own.
#include "IncludeRules.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

namespace {

using include_check::checkIncludes;
using include_check::Finding;
using include_check::parseRules;
using include_check::Rules;

// A failed open records a non-fatal failure and returns empty text, so the caller goes on and
// later checks can still report.
QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read " << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The C++ files of the host tree: everything but Kelvatrix (a tree of its
// own, with its own page) and build folders.
QMap<QString, QString> hostSources(const QString& root) {
    QMap<QString, QString> files;
    QDirIterator it(root, {"*.h", "*.hpp", "*.cpp", "*.cc"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        QString folder = QFileInfo(path).path();
        bool skipped = relative.startsWith(QStringLiteral("Kelvatrix/")) || relative.startsWith(QStringLiteral(".git/"));
        // Walks up from the file's folder toward the root, and skips the file if any folder on the
        // way holds a CMakeCache.txt.
        for (; !skipped && folder.size() > root.size(); folder = QFileInfo(folder).path())
            skipped = QFile::exists(folder + QStringLiteral("/CMakeCache.txt"));
        if (!skipped)
            files[relative] = readText(path);
    }
    return files;
}

// Gives one "file:line: text" line per finding, for failure output.
std::string describe(const QList<Finding>& findings) {
    std::string text;
    for (const Finding& f : findings)
        text += QStringLiteral("%1:%2: %3\n").arg(f.file).arg(f.line).arg(f.text).toStdString();
    return text;
}

// Parse errors stop the test, and the minimum counts keep it from passing on a page or tree that
// was read as empty.
TEST(Architecture, EveryIncludeCrossesOnlyAnEdgeThePageAllows) {
    const QString root = QStringLiteral(RFID_SOURCE_DIR);
    QStringList errors;
    const Rules rules = parseRules(readText(root + QStringLiteral("/ARCHITECTURE.md")), errors);
    ASSERT_EQ(errors, QStringList());
    ASSERT_GT(rules.uses.size(), 10) << "the page's tables were not found";
    const QMap<QString, QString> files = hostSources(root);
    ASSERT_GT(files.size(), 100);
    const QList<Finding> findings = checkIncludes(rules, files);
    EXPECT_TRUE(findings.isEmpty()) << describe(findings);
}

// A small page: a core with its test support, a library on it, a program on
// the library, a launcher with a settings unit whose name differs from the
// core's only by case, and a simulated device that uses one file of the core.
const char* const kPage = R"(
# Some page

| folder | targets | may use |
|---|---|---|
| `core/` | `core` | Qt |
| `lib/` | `lib` | `core` |
| `app/` | `app` | `lib` |
| `launcher/` | `launcher` | `lib` |
| `sim/` | `sim` | `core/Clock.h` |

Text between the tables.

| folder | what | may use |
|---|---|---|
| `core/testing/` | core's test support | `core` |
| `lib/testing/` | lib's test support | `lib`, `core/testing` |
| `sim/testing/` | runs the device | |

| a table | without those columns |
|---|---|
| `ignored/` | `anything` |
)";

struct IncludeCase {
    const char* name; // what would be wrong if the verdict were the other
    const char* file;
    const char* include;
    const char* finding; // part of the finding; empty: allowed
};

// An own-folder match wins before the reach is asked. So "app/App.cpp" including "Start.h" finds
// "app/Start.h" and never looks at "launcher/Start.h".
const IncludeCase kCases[] = {
    {"own folder", "app/App.cpp", "App.h", ""},
    {"a folder it uses", "app/App.cpp", "Lib.h", ""},
    {"a folder below one it uses", "app/App.cpp", "Core.h", ""},
    {"a folder above", "core/Core.cpp", "Lib.h", "core may not use lib (lib/Lib.h)"},
    {"a folder beside", "lib/Lib.cpp", "Sim.h", "lib may not use sim"},
    {"the one file it may use", "sim/Sim.cpp", "Clock.h", ""},
    {"another file of that folder", "sim/Sim.cpp", "Core.h", "sim may not use core"},
    {"a library's own test support", "lib/Lib.cpp", "CoreSupport.h", "lib may not use core/testing"},
    {"tests and their folder's support", "core/tests/CoreTest.cpp", "CoreSupport.h", ""},
    {"tests and the folder they test", "core/tests/CoreTest.cpp", "Core.h", ""},
    {"tests and support of a level above", "core/tests/CoreTest.cpp", "LibSupport.h",
     "core/tests may not use lib/testing"},
    {"tests and support that uses nothing", "core/tests/CoreTest.cpp", "Device.h", ""},
    {"tests and support below theirs", "app/tests/AppTest.cpp", "LibSupport.h", ""},
    {"a relative path into the tested folder", "lib/tests/LibTest.cpp", "../Lib.h", ""},
    {"a relative path into a folder above", "core/Core.cpp", "../lib/Lib.h", "core may not use lib"},
    {"a name that differs only by case from one of its own folder", "launcher/Login.cpp", "UCommon.h",
     "names launcher/UCOMMON.h in another case"},
    {"a name that two reachable files carry", "launcher/tests/LoginTest.cpp", "UCOMMON.h",
     "names several files, core/UCommon.h, launcher/UCOMMON.h"},
    {"a file of its own folder in the right case", "launcher/Login.cpp", "UCOMMON.h", ""},
    {"a name that only a folder it may not use holds", "app/App.cpp", "Start.h", ""},
    {"the platform's header", "app/App.cpp", "QString", ""},
    {"a folder that no table names", "tools/Tool.cpp", "App.h", "in no folder of ARCHITECTURE.md"},
};

// Every file is empty, so only the file a case adds carries an include. That file replaces or
// joins these paths.
QMap<QString, QString> smallTree() {
    QMap<QString, QString> files;
    for (const char* path :
         {"core/Core.h", "core/Clock.h", "core/UCommon.h", "core/testing/CoreSupport.h", "lib/Lib.h",
          "lib/testing/LibSupport.h", "app/App.h", "app/Start.h", "launcher/UCOMMON.h", "launcher/Start.h",
          "sim/Sim.h", "sim/testing/Device.h"})
        files[QString::fromLatin1(path)] = QString();
    return files;
}

TEST(IncludeRules, AllowOnlyTheEdgesOfThePage) {
    QStringList errors;
    const Rules rules = parseRules(QString::fromUtf8(kPage), errors);
    ASSERT_EQ(errors, QStringList());
    EXPECT_EQ(rules.uses.keys(), QStringList({"app", "core", "core/testing", "launcher", "lib", "lib/testing",
                                              "sim", "sim/testing"}));
    for (const IncludeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        QMap<QString, QString> files = smallTree();
        files[QString::fromLatin1(c.file)] = QStringLiteral("// a file\n#include <vector>\n  #  include \"%1\"\n")
                                                 .arg(QString::fromLatin1(c.include));
        QList<Finding> findings;
        // Only findings for the case's own file are kept, so the expectation concerns that file
        // alone.
        for (const Finding& f : checkIncludes(rules, files)) {
            if (f.file == QString::fromLatin1(c.file))
                findings << f;
        }
        if (!*c.finding) {
            EXPECT_TRUE(findings.isEmpty()) << describe(findings);
            continue;
        }
        ASSERT_EQ(findings.size(), 1) << describe(findings);
        EXPECT_TRUE(findings.first().text.contains(QString::fromLatin1(c.finding))) << describe(findings);
        EXPECT_EQ(findings.first().line, std::string_view(c.finding).starts_with("in no folder") ? 0 : 3);
    }
}

TEST(IncludeRules, APageThatCannotBeReadIsAnError) {
    const std::pair<const char*, const char*> cases[] = {
        {"| folder | may use |\n|---|---|\n| core | |\n", "line 3: a row without a folder in backticks"},
        {"| folder | may use |\n|---|---|\n| `a` | |\n| `a/` | |\n", "line 4: a is named twice"},
        {"| folder | may use |\n|---|---|\n| `a` | `b` |\n", "a may use b, which is in no folder of the page"},
    };
    for (const auto& [page, error] : cases) {
        QStringList errors;
        parseRules(QString::fromLatin1(page), errors);
        EXPECT_EQ(errors, QStringList(QString::fromLatin1(error))) << page;
    }
}

} // namespace
