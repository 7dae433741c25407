# The tool with the real avrdude against the simulated Uno: shared by the real-parts tests and
# the benchmark of a real flash; sourced after scripts/lib/setup.sh, not run.
#
#   real_setup                  builds and starts what is needed (avrdude, the board, the display)
#   real_tool DIR PORT HEX AUTO [BOARD]
#                               starts the tool from DIR (made here) with those settings (the
#                               board "Uno" unless given), avrdude.exe and avrdude.conf beside it
#                               from REAL_AVRDUDE_EXE and REAL_AVRDUDE_CONF (folders; the
#                               shipped avrdude's unless set); its
#                               status changes go to DIR/status.log, one stamped line each;
#                               with REAL_RUSSIAN=1 it runs as on a Russian Windows (code page 1251),
#                               with REAL_ENGLISH=1 under an English display language
#   real_start DIR LOG_DIR [LOCALE]  starts the tool already in DIR from there, as Explorer does;
#                               its status changes go to LOG_DIR/status.log; LOCALE russian runs
#                               it as on a Russian Windows, own (the default) in the test's code
#                               page with a Russian display language, english with an English one
#   real_wait DIR TEXT SECONDS  waits for a status line that holds TEXT (0 when seen)
#   real_rebuild_until_changed HEX DIR [ARGS...]  rebuilds the demo into HEX (with the build's
#                               ARGS) until the tool of DIR shows the change
#   real_click [BUTTON]         clicks the status picture (a flash by hand; button 3: the
#                               right-click that opens the whole output)
#   real_close DIR              closes the tool
#   real_board_start N ARGS...  the simulated Uno on COMN, its lines in $REAL_WORK/comN.log

real_setup() {
  tamrik_ensure_packages windows wine native board firmware avrdude
  REAL_AVRDUDE=$(tamrik_ensure_avrdude)
  tamrik_build_windows --target tamrik_uploader status_watch >/dev/null
  tamrik_ensure_board
  tamrik_ensure_display
  tamrik_ensure_wine
  # The status is read from "the" tool's window: none other may run in this prefix.
  wine taskkill /f /im tamrik_uploader.exe >/dev/null 2>&1 || true
  REAL_WORK=$(mktemp -d "$TAMRIK_ROOT/build/real.XXXXXX")
  REAL_PORTS=()
  REAL_PIDS=()
  trap real_cleanup EXIT
}

real_cleanup() {
  set +e  # the clean-up does all it can; what fails here must not change the outcome
  local p n
  for p in "${REAL_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  for n in "${REAL_PORTS[@]}"; do tamrik_board_stop "$n"; tamrik_port_listed "$n" off; rm -f "$WINEPREFIX/dosdevices/com$n"; done
  wine taskkill /f /im tamrik_uploader.exe >/dev/null 2>&1 || true
  rm -rf "$REAL_WORK"
  tamrik_cleanup
  return 0
}

real_board_start() {
  local n=$1; shift
  REAL_PORTS+=("$n")
  TAMRIK_BOARD_LOG="$REAL_WORK/com$n.log" tamrik_board_start "$n" "$@"
}

real_tool() {
  local dir=$1 port=$2 hex=$3 auto=$4 board=${5:-Uno}
  mkdir -p "$dir"
  cp build/windows/tamrik_uploader.exe "${REAL_AVRDUDE_EXE:-$REAL_AVRDUDE}/avrdude.exe" \
    "${REAL_AVRDUDE_CONF:-$REAL_AVRDUDE}/avrdude.conf" "$dir/"
  tamrik_write_settings "$dir/tamrik_uploader.ini" "$hex" "$port" "$board" "$auto"
  local locale=own
  [ "${REAL_RUSSIAN:-0}" = 1 ] && locale=russian
  [ "${REAL_ENGLISH:-0}" = 1 ] && locale=english
  real_start "$dir" "$dir" "$locale"
  if [ "$locale" = english ]; then real_wait "$dir" "No changes." 30; else real_wait "$dir" "Нет изменений." 30; fi
}

real_start() {
  # The tests read the Russian texts: the display language is Russian unless LOCALE is english;
  # "own" keeps the test's code page (1252).
  local dir=$1 log_dir=$2 locale=${3:-own}
  # The status watch starts first and waits for the window to be ready.
  wine build/windows/status_watch.exe --wait </dev/null >"$log_dir/status.log" 2>"$log_dir/status.err" &
  REAL_WATCH_PID=$!
  REAL_PIDS+=($!)
  (cd "$dir" &&
    case "$locale" in
      russian) tamrik_exec_as_russian_windows tamrik_uploader.exe ;;
      english) tamrik_exec_in_display_language en tamrik_uploader.exe ;;
      *) tamrik_exec_in_display_language ru tamrik_uploader.exe ;;
    esac >/dev/null 2>&1 </dev/null) &
  REAL_TOOL_PID=$!
  REAL_PIDS+=($!)
  local i
  for i in $(seq 1 300); do
    xdotool search --onlyvisible --name '^Tamrik Uploader$' >/dev/null 2>&1 && break
    sleep 0.1
  done
}

real_wait() {
  local dir=$1 text=$2 seconds=$3 i
  for i in $(seq 1 $((seconds * 10))); do
    grep -qF -- "$text" "$dir/status.log" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "no status \"$text\" within $seconds s; the tool said:" >&2
  sed 's/^/    /' "$dir/status.log" >&2
  # What the status watch itself said (no window found, or none that answered), and whether it
  # still runs: a watch that ended without a word never got going.
  [ -s "$dir/status.err" ] && sed 's/^/    status watch: /' "$dir/status.err" >&2
  if [ -n "${REAL_WATCH_PID:-}" ] && ! kill -0 "$REAL_WATCH_PID" 2>/dev/null; then
    local code=0
    wait "$REAL_WATCH_PID" 2>/dev/null || code=$?
    echo "    status watch: ended, exit code $code" >&2
  fi
  # The system's list of serial ports now: a port a run says is missing is not in it.
  echo "    the system's serial ports:" >&2
  wine reg query 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' 2>&1 </dev/null | tr -d '\r' | grep 'REG_SZ' | sed 's/^ */      /' >&2
  # What each simulated board did last, its LED aside: a reset that no flash followed is an
  # avrdude that opened the port and never got the bootloader's answer.
  local log
  for log in "${REAL_WORK:-/nonexistent}"/com*.log; do
    [ -s "$log" ] || continue
    grep -v ': LED ' "$log" | tail -n 8 | sed "s/^/    $(basename "$log" .log) /" >&2
  done
  return 1
}

# The watch opens the HEX file's folder on its own thread, some time after the window shows or
# the path changes: the rebuild is made again until the tool shows it.
real_rebuild_until_changed() {
  local hex=$1 dir=$2 i
  shift 2
  for i in $(seq 1 20); do
    scripts/demo-build --out "$hex" "$@" >/dev/null 2>&1
    real_wait "$dir" "Прошивка изменилась!" 1 2>/dev/null && return 0
  done
  real_wait "$dir" "Прошивка изменилась!" 1
}

real_click() {
  local wid X Y WIDTH HEIGHT SCREEN
  wid=$(xdotool search --onlyvisible --name '^Tamrik Uploader$' | head -n1)
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool mousemove $((X + 20)) $((Y + 20)) click "${1:-1}"
}

real_close() {
  wine taskkill /im tamrik_uploader.exe >/dev/null 2>&1 || true  # a close request, as Alt+F4
  local i
  for i in $(seq 1 100); do
    kill -0 "$REAL_TOOL_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill "$REAL_TOOL_PID" "$REAL_WATCH_PID" 2>/dev/null || true
  wait "$REAL_TOOL_PID" "$REAL_WATCH_PID" 2>/dev/null || true
  # Not a window of it left, so the next tool's status is not read from this one.
  for i in $(seq 1 100); do
    xdotool search --name '^Tamrik Uploader$' >/dev/null 2>&1 || break
    sleep 0.1
  done
}

# The flash the board holds, from its dump, equals the HEX file's bytes.
real_flash_equals() {
  local dump=$1 hex=$2 bin
  bin="$REAL_WORK/$(basename "$hex").bin"
  avr-objcopy -I ihex -O binary "$hex" "$bin"
  cmp -n "$(stat -c %s "$bin")" "$bin" "$dump"
}
