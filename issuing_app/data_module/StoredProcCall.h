#pragma once
// One call of a stored procedure on the data module's shared procedure object:
// the names, the parameter list read from the database, the values by name,
// the execution, and the object left un-prepared whatever happened.
#include <QString>
#include <functional>
#include <vector>

class TADStoredProc;

struct ProcParam {
    QString name;
    QString value;
};

// False when the execution failed (the database's error is not passed on).
// A failure before the execution (naming, reading the parameter list,
// preparing, a parameter name the procedure lacks) raises EDatabaseError.
// afterNaming runs once the names are set, before the parameter list is read;
// beforeExecute once the values are set, right before the execution. A failed
// execution leaves the database's message in executeError when given.
struct StoredProcHooks {
    std::function<void()> afterNaming;
    std::function<void()> beforeExecute;
    QString* executeError = nullptr;
};
bool CallStoredProc(TADStoredProc& proc, const QString& procName,
                    const std::vector<ProcParam>& params, const StoredProcHooks& hooks = {});
