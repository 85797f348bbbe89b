/*
 * Calls one stored procedure on a shared procedure object in a fixed order: name, first hook,
 * parameter list, prepare, values by name, second hook, execute. A scope guard un-prepares the
 * object on every exit; only an execution error becomes false, and earlier errors propagate.
 */
#include "StoredProcCall.h"

#include "DbAccess.h"

namespace {

// Un-prepares the procedure object when the call leaves, however it leaves.
class UnprepareOnExit {
public:
    explicit UnprepareOnExit(TADStoredProc& proc) : mProc(proc) {}
    ~UnprepareOnExit() { mProc.Unprepare(); }
    UnprepareOnExit(const UnprepareOnExit&) = delete;
    UnprepareOnExit& operator=(const UnprepareOnExit&) = delete;

private:
    TADStoredProc& mProc;
};

} // namespace

bool CallStoredProc(TADStoredProc& proc, const QString& procName,
                    const std::vector<ProcParam>& params, const StoredProcHooks& hooks) {
    // Declared first, so its destructor runs after any exception thrown below.
    const UnprepareOnExit unprepare(proc);
    proc.StoredProcName = procName;
    if (hooks.afterNaming)
        hooks.afterNaming();
    proc.FillParams();
    proc.Prepare();
    for (const ProcParam& p : params)
        proc.SetParamValue(p.name, p.value);
    if (hooks.beforeExecute)
        hooks.beforeExecute();
    try {
        proc.Execute();
    } catch (const EDatabaseError& e) {
        if (hooks.executeError)
            *hooks.executeError = e.message();
        return false;
    }
    return true;
}
