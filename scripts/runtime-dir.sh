# Sourced by the demo and test commands. Qt warns on every program start when
# the login has no runtime folder (no desktop session, as over ssh or in CI);
# the programs' single-instance locks live there too. A private folder of the
# user's own takes its place, where Qt would look for it.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="/tmp/runtime-$(id -u)"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
fi
