# Sourced by the demo and its test. Each program holds a single-instance lock,
# <name>.lock in the runtime folder, for as long as it runs (flock; the kernel
# frees it with the process). The kernel's table of locks names the holder,
# whatever session it runs in: PELKORA runs in one of its own, started by the
# launcher, so neither Ctrl+C nor the end of a script reaches it by itself.
# Looking does not take the lock, so a program that is starting is not
# disturbed.

# Prints the process that holds lock $1 ("RFID", "DRANVEL"); fails when none does.
lock_holder() {
  local lock="$XDG_RUNTIME_DIR/$1.lock"
  [ -e "$lock" ] || return 1
  # Lines read "1: FLOCK  ADVISORY  WRITE <pid> <major>:<minor>:<inode> 0 EOF";
  # a waiter's line has "->" in the second field.
  awk -v inode="$(stat -c %i "$lock")" \
    '$2 == "FLOCK" { n = split($6, id, ":"); if (id[n] == inode) { print $5; found = 1; exit } }
     END { exit !found }' /proc/locks
}

# Whether process $1 still runs (an ended one that nobody has reaped does not).
running() {
  [ -e "/proc/$1" ] && [ "$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1)" != Z ]
}
