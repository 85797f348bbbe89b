#pragma once
// The statements of the main window, built from the search fields as pure
// functions so that each one can be checked without a window or a database.
#include <QDate>
#include <QString>

// The organisation code and name, from the common-code table.
extern const QString kOrganCodeStatement;

// Head of the register search: the columns, the joins and the start of the
// purchase-date condition, up to the opening quote of the first date.
extern const QString kRegisterSearchHead;

// Which departments the department list holds (item index of RG_Dept).
enum class DeptListMode { Current = 0, StruckOff = 1, All = 2 };

// The department list statement. deptText is the search text as typed; it
// filters only when its trimmed form is not empty, and then goes in untrimmed.
QString departmentListStatement(int deptMode, const QString& deptText, const QDate& today);

// The search fields of the main window, as their controls hold them.
struct RegisterSearchFields {
    QDate buyStart;
    QDate buyEnd;
    QDate update;
    QString deptCode = QStringLiteral("00"); // code of CB_Dept's selected item
    QString catNo;                           // as typed
    QString purcSno;                         // as typed; trimmed in the statement
    QString catName;                         // as typed
    double amountStart = 0;
    double amountEnd = 0;
    int target = 0;     // RG_Target item index
    int updateMode = 1; // RG_Update item index; 0 uses the change date
    int sort = 0;       // RG_Sort item index
};

QString registerSearchStatement(const RegisterSearchFields& fields);

// The shortest decimal text of a number: no decimals for a whole number, a
// point and the needed digits otherwise (at most 15 significant digits).
QString floatToStr(double value);

// A date as the eight digits YYYYMMDD.
QString ymdDigits(const QDate& date);
