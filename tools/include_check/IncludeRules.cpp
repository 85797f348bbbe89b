/*
 * Turns the "folder" / "may use" tables of a markdown page into a map from folder to allowed uses,
 * then judges every quoted include of a set of files against that map. parseRules fills Rules, and
 * checkIncludes reads it. Each file is given a Place (the longest named folder above it, plus
 * whether it sits under that folder's tests/). A Reach is built once per place and cached by the
 * place's name: the transitive uses, plus qualifying test support for tests. Each include is
 * resolved through Tree, first in the including file's folder and otherwise anywhere in the tree,
 * filtered by reach. Unknown placements, disallowed edges, ambiguous names and case mismatches
 * become findings.
 */
#include "IncludeRules.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace include_check {

namespace {

// Drops one leading and one trailing bar before splitting, so "| `a` | `b` |" gives the two cells
// "`a`" and "`b`" with no empty cells at the ends.
QStringList cellsOf(const QString& line) {
    QString inner = line.trimmed();
    if (inner.startsWith(u'|'))
        inner.remove(0, 1);
    if (inner.endsWith(u'|'))
        inner.chop(1);
    QStringList cells = inner.split(u'|');
    for (QString& cell : cells)
        cell = cell.trimmed();
    return cells;
}

// Trailing slashes are removed so that "`core/`" and "`core`" give the same key "core". Text
// outside backticks, such as a plain Qt, is ignored, which gives an empty list.
QStringList backticked(const QString& cell) {
    static const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
    QStringList found;
    for (const QRegularExpressionMatch& match : quoted.globalMatch(cell)) {
        QString name = match.captured(1).trimmed();
        while (name.endsWith(u'/'))
            name.chop(1);
        found << name;
    }
    return found;
}

// Only the last path segment counts: "core/testing" qualifies, while "testing/x" and
// "core/testing2" do not.
bool isSupportFolder(const QString& folder) {
    return folder.section(u'/', -1) == QStringLiteral("testing");
}

// The folder of the page that a path belongs to: the longest one above it.
QString pageFolderOf(const Rules& rules, const QString& path) {
    // The trailing slash keeps "lib" from claiming "library/x.h". The longest key wins, so
    // "core/testing/CoreSupport.h" belongs to "core/testing" and not to "core". The result is
    // empty when no key is above the path.
    QString best;
    for (auto it = rules.uses.cbegin(); it != rules.uses.cend(); ++it) {
        if (path.startsWith(it.key() + u'/') && it.key().size() > best.size())
            best = it.key();
    }
    return best;
}

// Where a file stands: its folder of the page, or that folder's tests.
struct Place {
    QString folder;
    bool tests = false;

    bool known() const { return !folder.isEmpty(); }
    QString name() const { return tests ? folder + QStringLiteral("/tests") : folder; }
    // Equality compares both the folder and the tests flag, so a folder and its tests are
    // different places.
    bool operator==(const Place&) const = default;
};

Place placeOf(const Rules& rules, const QString& path) {
    const QString folder = pageFolderOf(rules, path);
    if (folder.isEmpty())
        return {};
    // For example, "core/tests/CoreTest.cpp" gives {core, true}, and "core/Core.cpp" gives {core,
    // false}.
    return {folder, path.mid(folder.size() + 1).startsWith(QStringLiteral("tests/"))};
}

// The folders and single files a place may include from, besides its own.
struct Reach {
    QSet<QString> folders;
    QSet<QString> files;

    // The last clause lets a file path such as "lib/Lib.h" count through its folder "lib". Because
    // pageFolderOf takes the longest key, a subfolder with its own row, such as "core/testing", is
    // only held if it was added itself.
    bool holds(const QString& entry, const Rules& rules) const {
        return folders.contains(entry) || files.contains(entry) ||
               folders.contains(pageFolderOf(rules, entry));
    }
};

// An entry with no row of its own is a single file and is not followed further. The visited check
// stops repeats and cycles. For example, app gives the folders {app, lib, core}.
void addWithUses(const Rules& rules, const QString& entry, Reach& reach) {
    if (!rules.uses.contains(entry)) {
        reach.files.insert(entry);
        return;
    }
    if (reach.folders.contains(entry))
        return;
    reach.folders.insert(entry);
    for (const QString& used : rules.uses.value(entry))
        addWithUses(rules, used, reach);
}

// For tests, each pass tries every support folder not yet held and adds one only if all its
// transitive uses, except itself, are already held. Passes repeat while something was added,
// because an added support can let another one fit. In the test page, core/tests gains
// core/testing (it uses core) and sim/testing (it uses nothing), but not lib/testing (it uses
// lib).
Reach reachOf(const Rules& rules, const Place& place) {
    Reach reach;
    addWithUses(rules, place.folder, reach);
    if (!place.tests)
        return reach;
    // Test support whose own uses stay inside what the tests may use anyway.
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = rules.uses.cbegin(); it != rules.uses.cend(); ++it) {
            if (!isSupportFolder(it.key()) || reach.folders.contains(it.key()))
                continue;
            Reach support;
            addWithUses(rules, it.key(), support);
            // Without this removal the support folder would need to hold itself and could never
            // qualify.
            support.folders.remove(it.key());
            const bool inside =
                std::all_of(support.folders.cbegin(), support.folders.cend(),
                            [&](const QString& f) { return reach.holds(f, rules); }) &&
                std::all_of(support.files.cbegin(), support.files.cend(),
                            [&](const QString& f) { return reach.holds(f, rules); });
            if (inside) {
                addWithUses(rules, it.key(), reach);
                grew = true;
            }
        }
    }
    return reach;
}

class Tree {
public:
    // Keys are whole paths in lower case, each mapped to every real path with that spelling, so a
    // lookup ignores case but still returns the real names.
    explicit Tree(const QMap<QString, QString>& files) {
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            mByLowerPath[it.key().toLower()] << it.key();
    }

    // The files that an include of name from file would find, in the order a
    // compiler looks: the including file's folder, else any folder of the tree.
    QStringList ownFolderMatches(const QString& file, const QString& name) const {
        // A file at the top has no folder. cleanPath resolves "../", so "lib/tests/LibTest.cpp"
        // with "../Lib.h" looks up "lib/Lib.h".
        const QString dir = file.contains(u'/') ? file.section(u'/', 0, -2) + u'/' : QString();
        const QString joined = QDir::cleanPath(dir + name);
        return mByLowerPath.value(joined.toLower());
    }
    // Matches any path equal to the name or ending in "/" plus it, so "UCOMMON.h" finds both
    // "core/UCommon.h" and "launcher/UCOMMON.h".
    QStringList treeMatches(const QString& name) const {
        const QString lower = QDir::cleanPath(name).toLower();
        QStringList found;
        for (auto it = mByLowerPath.cbegin(); it != mByLowerPath.cend(); ++it) {
            if (it.key() == lower || it.key().endsWith(u'/' + lower))
                found << it.value();
        }
        return found;
    }

private:
    QMap<QString, QStringList> mByLowerPath;
};

QString quotedList(const QStringList& paths) {
    return paths.join(QStringLiteral(", "));
}

} // namespace

// Each run of consecutive lines starting with "|" is one table. The first line is the heading and
// the second is skipped as the separator. Tables lacking either column are passed over. Only the
// first backticked name of the folder cell is used, and a missing uses cell gives an empty list. A
// folder named twice is reported, and the later row replaces the earlier one.
Rules parseRules(const QString& markdown, QStringList& errors) {
    Rules rules;
    const QStringList lines = markdown.split(u'\n');
    for (int at = 0; at < lines.size(); ++at) {
        if (!lines[at].trimmed().startsWith(u'|'))
            continue;
        const QStringList heading = cellsOf(lines[at]);
        const qsizetype folderColumn = heading.indexOf(QStringLiteral("folder"));
        const qsizetype usesColumn = heading.indexOf(QStringLiteral("may use"));
        // Skip the rest of this table, whatever its columns.
        int end = at + 1;
        while (end < lines.size() && lines[end].trimmed().startsWith(u'|'))
            ++end;
        if (folderColumn >= 0 && usesColumn >= 0) {
            for (int row = at + 2; row < end; ++row) {
                const QStringList cells = cellsOf(lines[row]);
                const QStringList folder = cells.size() > folderColumn ? backticked(cells[folderColumn]) : QStringList();
                if (folder.isEmpty()) {
                    errors << QStringLiteral("line %1: a row without a folder in backticks").arg(row + 1);
                    continue;
                }
                if (rules.uses.contains(folder.first()))
                    errors << QStringLiteral("line %1: %2 is named twice").arg(row + 1).arg(folder.first());
                rules.uses[folder.first()] = cells.size() > usesColumn ? backticked(cells[usesColumn]) : QStringList();
            }
        }
        // Setting at to end - 1 makes the loop's ++at land on the first line after the table.
        at = end - 1;
    }
    // A use is accepted if it is a row's folder or lies under one, for example "core/Clock.h"
    // under "core".
    for (auto it = rules.uses.cbegin(); it != rules.uses.cend(); ++it) {
        for (const QString& used : it.value()) {
            if (!rules.uses.contains(used) && pageFolderOf(rules, used).isEmpty())
                errors << QStringLiteral("%1 may use %2, which is in no folder of the page").arg(it.key(), used);
        }
    }
    return rules;
}

QList<Finding> checkIncludes(const Rules& rules, const QMap<QString, QString>& files) {
    // Spaces are allowed around "#" and "include". Angle-bracket includes never match and are not
    // checked.
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"));
    const Tree tree(files);
    QMap<QString, Reach> reaches;
    QList<Finding> findings;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString& file = it.key();
        const Place place = placeOf(rules, file);
        if (!place.known()) {
            findings << Finding{file, 0, QStringLiteral("in no folder of ARCHITECTURE.md")};
            continue;
        }
        if (!reaches.contains(place.name()))
            reaches[place.name()] = reachOf(rules, place);
        const Reach& reach = reaches[place.name()];
        const auto reachable = [&](const QString& target) {
            // A target in exactly the same place is always allowed. Otherwise it must be held by
            // the place's reach, so a core test reaches "core/Core.h" through the reach, because
            // {core, false} differs from {core, true}.
            return placeOf(rules, target) == place || reach.holds(target, rules);
        };
        const QStringList lines = it.value().split(u'\n');
        for (int n = 0; n < lines.size(); ++n) {
            const QRegularExpressionMatch match = include.match(lines[n]);
            if (!match.hasMatch())
                continue;
            const QString name = match.captured(1);
            const auto report = [&](const QString& text) {
                findings << Finding{file, n + 1, QStringLiteral("\"%1\": %2").arg(name, text)};
            };
            // A match in the file's own folder is taken without asking the reach. Only when there
            // is none are tree-wide candidates filtered by reach, and a name found nowhere in the
            // tree is skipped.
            QStringList found = tree.ownFolderMatches(file, name);
            if (found.isEmpty()) {
                const QStringList everywhere = tree.treeMatches(name);
                if (everywhere.isEmpty())
                    continue; // the platform's, or made by the build
                for (const QString& candidate : everywhere) {
                    if (reachable(candidate))
                        found << candidate;
                }
                if (found.isEmpty()) {
                    // The place named in the text comes from the first candidate, while every
                    // candidate is listed.
                    report(QStringLiteral("%1 may not use %2 (%3)")
                               .arg(place.name(), placeOf(rules, everywhere.first()).name(), quotedList(everywhere)));
                    continue;
                }
            }
            // Several matches arise from paths differing only by case, or from several reachable
            // candidates sharing the name.
            if (found.size() > 1) {
                report(QStringLiteral("names several files, %1").arg(quotedList(found)));
                continue;
            }
            // After dropping leading "../", the written name is compared with case against the
            // found path's end. For example, "UCommon.h" from "launcher/Login.cpp" finds
            // "launcher/UCOMMON.h", which does not end in "UCommon.h".
            QString written = QDir::cleanPath(name);
            while (written.startsWith(QStringLiteral("../")))
                written.remove(0, 3);
            if (!found.first().endsWith(written))
                report(QStringLiteral("names %1 in another case").arg(found.first()));
            else if (!reachable(found.first()))
                report(QStringLiteral("%1 may not use %2 (%3)")
                           .arg(place.name(), placeOf(rules, found.first()).name(), found.first()));
        }
    }
    return findings;
}

} // namespace include_check
