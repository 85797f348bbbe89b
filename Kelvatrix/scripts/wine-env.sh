# The Wine settings of every Kelvatrix script; sourced, not run.
#
# Debian's /usr/bin/wine takes the 32-bit loader whenever wine32 is installed,
# for 64-bit programs too, and some kernels run no 32-bit programs at all
# ("32-bit emulation disabled"): there every plain `wine` fails. So each
# architecture names its own loader, and nothing of the x86_64 suite needs the
# 32-bit one.
export WINEDEBUG=-all LC_ALL=ko_KR.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml="
wine64_loader=/usr/lib/wine/wine64
# KELVATRIX_WINE32_LOADER replaces the 32-bit loader: tests/i686-paths.sh puts
# a stand-in there, which checks the paths of the i686 suite's programs on a
# machine that runs no 32-bit program.
wine32_loader="${KELVATRIX_WINE32_LOADER:-/usr/lib/wine/wine}"

# The loader of an architecture's programs: wine_loader x86_64|i686
wine_loader() {
  case "$1" in
    x86_64) echo "$wine64_loader" ;;
    i686) echo "$wine32_loader" ;;
    *) echo "wine_loader: unknown architecture '$1' (x86_64 or i686)" >&2; return 2 ;;
  esac
}

# The machine field of a Windows program's header: 8664 (x86_64), 014c (i686),
# empty for a file that is none.
pe_machine() {
  local header
  header="$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ')" || true
  [ -n "$header" ] || return 0
  od -An -tx2 -j"$((header + 4))" -N2 "$1" 2>/dev/null | tr -d ' ' || true
}
