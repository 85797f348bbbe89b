#pragma once
// Which folder may include the headers of which: the rules come from the
// tables of ARCHITECTURE.md, so that the page and the check cannot drift.
//
// A table with the columns "folder" and "may use" names a folder per row and,
// in backticks, the folders (or single files) it may use. A folder may
// include its own files and those of everything it may use, and of what
// those may use in turn. A folder's tests (its tests/ folder) may include the
// same, and every test support (a folder ending in "testing") that uses
// nothing beyond that. Every other folder of the tree belongs to the nearest
// folder above it that a table names.
//
// A quoted include is found as a compiler finds it: in the including file's
// own folder first, then in the folders it may use; and names are compared
// without regard to case, as on the file systems the programs were made for,
// so that no include can find another file there.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace include_check {

struct Rules {
    // folder (no trailing slash) -> the folders and files it may use, as written
    QMap<QString, QStringList> uses;
};

// The rules of every table of the page with the columns "folder" and "may
// use". A row without a folder in backticks, a folder named twice and a use
// that no row names are errors.
Rules parseRules(const QString& markdown, QStringList& errors);

struct Finding {
    QString file; // relative to the tree
    int line = 0;
    QString text;
};

// The quoted includes of the files (path relative to the tree -> content) that
// the rules do not allow, each with the reason; also files in no folder of
// the page. Includes that name no file of the tree (the platform's, generated
// ones) are left alone.
QList<Finding> checkIncludes(const Rules& rules, const QMap<QString, QString>& files);

} // namespace include_check
