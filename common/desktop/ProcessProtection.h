#pragma once
// The programs hold the database password in memory. A core dump would write
// it to disk, and a debugger of the same user could read it out.

// Turns core dumps off for this process (and what it starts) and makes it
// non-dumpable, which also stops processes without administrator rights from
// attaching to it. Both programs call it first thing at start.
void KeepSecretsOutOfCoreDumps();
