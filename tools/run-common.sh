# Shared by the run scripts (sourced): the packages, the build folder's first
# configuration, and a virtual screen over VNC when there is no display.
# Expects top and build; sets headless and pids, ends pids on exit.
# Descriptor 9 is run-orvo.sh's run lock: nothing started here gets it.

headless=0
[ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ] && headless=1
if ((headless)); then bash "$top/tools/setup.sh" run display 9>&-; else bash "$top/tools/setup.sh" run 9>&-; fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  # A fresh folder: the tests and benchmarks only where their packages are
  # there (tools/test-all.sh turns both on).
  have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
  tests=OFF bench=OFF
  have libgtest-dev && tests=ON
  have libbenchmark-dev && bench=ON
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVO_TESTS=$tests -DORVO_BENCH=$bench >/dev/null 9>&-
fi

# Put before a command: it ends (on SIGTERM) when this script ends, even by
# SIGKILL, when no trap runs. An array, not a function, so that a command
# started in the background is this script's own child and its $! is that.
with_script=(setpriv --pdeathsig TERM)

pids=()
run_cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
}
trap run_cleanup EXIT

# The build of the named targets, stopped with this script.
run_build() { "${with_script[@]}" ninja -C "$build" "$@" 9>&-; }

# Whether the window manager manages the screen: it names its check window
# on the root window once it does.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# file script: what the sed script prints of the first line it matches in
# the file, once a server that is starting wrote it there (10 s at most),
# else nothing; the file is removed.
said_in() {
  local got="" _
  for _ in $(seq 100); do
    got=$(sed -n "$2" "$1" | head -1)
    [ -n "$got" ] && break
    sleep 0.1
  done
  rm -f "$1"
  echo "$got"
}

# name: starts the virtual screen when there is no display, and says where
# the program named shows itself. Returns once the window manager manages
# the screen, so that the program's first window gets the focus.
run_virtual_screen() {
  ((headless)) || return 0
  local n port said
  # The servers take a free display number and a free port themselves and
  # say which: two runs never pick the same one.
  said=$(mktemp)
  "${with_script[@]}" Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$said" >/dev/null 2>&1 9>&- &
  pids+=($!)
  n=$(said_in "$said" '/^[0-9][0-9]*$/p')
  [ -n "$n" ] || { echo "run: the virtual screen (Xvfb) did not start." >&2; exit 1; }
  export DISPLAY=":$n"
  # No session bus on the run's screen: without an address the programs on
  # it would start one through the X server (dbus-launch), which outlives
  # the run. They need none.
  export DBUS_SESSION_BUS_ADDRESS=disabled:
  # A window manager, so that the windows carry their titles; this one
  # leaves out the title-bar buttons that a form's hints leave out. The
  # screen is the run's own, so there is no other manager to replace.
  "${with_script[@]}" metacity >/dev/null 2>&1 9>&- &
  pids+=($!)
  said=$(mktemp)
  "${with_script[@]}" x11vnc -display ":$n" -localhost -autoport 5900 -forever -shared -nopw -noxdamage -quiet \
    >"$said" 2>/dev/null 9>&- &
  pids+=($!)
  port=$(said_in "$said" 's/^PORT=\([0-9][0-9]*\)$/\1/p')
  for _ in $(seq 100); do wm_ready && break; sleep 0.1; done
  wm_ready || echo "run: the window manager did not take the screen; $1 starts without it (no focus until a click)." >&2
  if [ -z "$port" ]; then
    echo "No display: $1 shows itself on the virtual screen :$n (DISPLAY=:$n); the VNC server (x11vnc) did not start." >&2
    return 0
  fi
  echo "No display: $1 shows itself on the virtual screen :$n (DISPLAY=:$n), over VNC on 127.0.0.1:$port (loopback only)."
  echo "  View it with a VNC viewer, e.g.: vncviewer 127.0.0.1:$port   (Debian package tigervnc-viewer)"
  echo "  From another machine: ssh -L $port:127.0.0.1:$port this-host, then view 127.0.0.1:$port there."
}
