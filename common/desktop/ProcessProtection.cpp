/*
 * Sets the core file size limit to zero and clears the process's dumpable flag; the results of
 * both calls are ignored.
 */
#include "ProcessProtection.h"

#include <sys/prctl.h>
#include <sys/resource.h>

void KeepSecretsOutOfCoreDumps() {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}
