#pragma once
// What the main window itself knows of the TAG IDs its grid shows that the
// register does not hold:
// - printed: a run printed the TAG ID and left it in its row although the
//   register never took it (the next issue prints and registers that same
//   ID). Known by the ID itself, as the sequence never repeats one.
// - test: a test issue wrote the TAG ID into its row. Its serial is the row
//   number, which a sequence value may equal, so it is known by its row: the
//   row shows a test TAG ID while it shows the very ID the test issue wrote
//   there. A real issue never keeps it.
// A search shows the register again and forgets both; a load or look-up puts
// other items in the rows and forgets the test ones. What the window does not
// know (a list loaded from a file, a restart), the runs ask the register.
#include <QHash>
#include <QSet>
#include <QString>

class KnownUnregisteredTagIds {
public:
    void addPrinted(const QString& tagId) { mPrinted.insert(tagId); }
    void addTest(int row, const QString& tagId) { mTest.insert(row, tagId); }

    // The register took tagId; row no longer shows a test TAG ID.
    void registered(int row, const QString& tagId) {
        mPrinted.remove(tagId);
        mTest.remove(row);
    }
    // A real tag was printed for row: whatever the row shows from now on is
    // no test TAG ID.
    void realTagPrinted(int row) { mTest.remove(row); }

    bool isPrinted(const QString& tagId) const { return mPrinted.contains(tagId); }
    // Whether row shows, in its TAG ID cell `shown`, the ID a test issue wrote.
    bool isTest(int row, const QString& shown) const {
        const auto it = mTest.constFind(row);
        return it != mTest.constEnd() && !shown.isEmpty() && *it == shown;
    }
    // Whether the register does not hold the TAG ID that row shows.
    bool isUnregistered(int row, const QString& shown) const {
        return isPrinted(shown) || isTest(row, shown);
    }

    // The row stops showing `shown`; true when that TAG ID was unregistered.
    bool forget(int row, const QString& shown) {
        const bool test = isTest(row, shown);
        if (test)
            mTest.remove(row);
        return mPrinted.remove(shown) || test;
    }
    void forgetTestRows() { mTest.clear(); }
    void clear() {
        mPrinted.clear();
        mTest.clear();
    }

private:
    QSet<QString> mPrinted;
    QHash<int, QString> mTest; // grid row -> the TAG ID its test issue wrote
};
