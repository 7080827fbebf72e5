# Shared by the run scripts (sourced first, before anything is installed,
# built or started): each program runs once per user, and a second start of
# it ends at once without a window. The run command says so in one line
# instead, naming the process that holds the program's lock and its folder.
#   refuse_if_running script program class
# script names the command in the line, program the program, class the main
# window's class that names the lock.

# The lock as the programs name it: the main window's class in the runtime
# folder, else in the temporary folder with the user id.
program_lock() {
  if [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -d "$XDG_RUNTIME_DIR" ]; then
    echo "${XDG_RUNTIME_DIR%/}/$1.lock"
  else
    local t=${TMPDIR:-/tmp}
    echo "${t%/}/$1-$(id -u).lock"
  fi
}

lock_holder() {  # path: the id of the process holding a flock on it, if any
  local dev ino id
  read -r dev ino < <(stat -L -c '%d %i' "$1" 2>/dev/null) || return 0
  # /proc/locks names the file as major:minor:inode, the numbers in hex.
  id=$(printf '%02x:%02x:%d' $(((dev >> 8) & 0xfff | ((dev >> 32) & ~0xfff))) \
         $(((dev & 0xff) | ((dev >> 12) & ~0xff))) "$ino")
  awk -v id="$id" '$2 == "FLOCK" && $6 == id { print $5; exit }' /proc/locks
}

refuse_if_running() {
  local holder folder=unknown exe
  holder=$(lock_holder "$(program_lock "$3")")
  [ -n "$holder" ] || return 0
  exe=$(readlink "/proc/$holder/exe" 2>/dev/null || true)
  [ -n "$exe" ] && folder=$(dirname "${exe% (deleted)}")/
  echo "$1: $2 already runs for this user (process $holder, folder $folder); $2 runs once per user, so nothing was started." >&2
  exit 1
}
