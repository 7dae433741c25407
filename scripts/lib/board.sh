# The simulated Arduino Uno (build/native/uno_sim) on a serial port of the Wine prefix;
# sourced by setup.sh, not run.
#
#   tamrik_board_start N [uno_sim options...]   starts it in the background on COM<N> of
#                                               $WINEPREFIX; its "board: ..." lines go to
#                                               this shell's output (or TAMRIK_BOARD_LOG)
#   tamrik_board_stop N                         stops it and removes the link
#   tamrik_port_listed N on|off                 enters COM<N> into the system's list of
#                                               serial ports, or takes it out (status 1
#                                               when the list does not take it)
#
# The process id is kept in build/board/comN.pid, so another shell can stop it.

tamrik_board_exe() { echo "$TAMRIK_ROOT/build/native/uno_sim"; }

tamrik_ensure_board() {
  tamrik_ensure_packages native board || return 1
  (cd "$TAMRIK_ROOT" && tamrik_build_native --target uno_sim >/dev/null) || return 1
  [ -x "$(tamrik_board_exe)" ] || { echo "build/native/uno_sim was not built (is simavr installed?)" >&2; return 1; }
}

tamrik_board_pidfile() { echo "$TAMRIK_ROOT/build/board/com$1.pid"; }

tamrik_board_start() {
  local n=${1:?port number}; shift
  [ -n "${WINEPREFIX:-}" ] || { echo "tamrik_board_start: WINEPREFIX is not set" >&2; return 1; }
  local link="$WINEPREFIX/dosdevices/com$n" pidfile
  pidfile=$(tamrik_board_pidfile "$n")
  tamrik_board_stop "$n"
  mkdir -p "$(dirname "$pidfile")" "$WINEPREFIX/dosdevices"
  if [ -n "${TAMRIK_BOARD_LOG:-}" ]; then
    "$(tamrik_board_exe)" --link "$link" "$@" >>"$TAMRIK_BOARD_LOG" 2>&1 </dev/null &
  else
    "$(tamrik_board_exe)" --link "$link" "$@" </dev/null &
  fi
  local pid=$! i
  echo "$pid" >"$pidfile"
  for i in $(seq 1 100); do
    case "$(readlink "$link" 2>/dev/null)" in /dev/pts/*) tamrik_port_listed "$n" on; return ;; esac
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "the simulated board did not start on COM$n" >&2
  tamrik_board_stop "$n"
  return 1
}

tamrik_board_stop() {
  local n=${1:?port number} pidfile pid i
  pidfile=$(tamrik_board_pidfile "$n")
  [ -f "$pidfile" ] || return 0
  tamrik_port_listed "$n" off || true
  pid=$(cat "$pidfile")
  rm -f "$pidfile"
  # Only our own simulation: the process id must still belong to uno_sim.
  if [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = uno_sim ]; then
    kill "$pid" 2>/dev/null
    for i in $(seq 1 60); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    kill -9 "$pid" 2>/dev/null || true
  fi
  # A link left by a simulation that was killed points nowhere.
  local link="${WINEPREFIX:-/nonexistent}/dosdevices/com$n"
  if [ -L "$link" ] && [ ! -e "$link" ]; then rm -f "$link"; fi
  return 0
}

# Every serial driver enters its ports into HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, the list the
# tool shows; Wine enters none for a port linked by hand, so the board's is entered as a driver
# would. The key is volatile: it goes with the Wine server. The entry is read back: a change
# that did not take is said with what reg said and made once more, and fails (status 1) when
# the second one does not take either.
tamrik_port_listed() {
  local n=${1:?port number} want=${2:-on} key='HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' name said try
  name="\\Device\\TamrikBoard$n"
  [ -n "${WINEPREFIX:-}" ] || return 0
  for try in 1 2; do
    if [ "$want" = on ]; then
      said=$(wine reg add "$key" /v "$name" /t REG_SZ /d "COM$n" /f 2>&1 </dev/null) && said=
    else
      said=$(wine reg delete "$key" /v "$name" /f 2>&1 </dev/null) && said=
    fi
    if wine reg query "$key" /v "$name" >/dev/null 2>&1 </dev/null; then
      [ "$want" = on ] && return 0
    else
      [ "$want" = on ] || return 0
    fi
    echo "COM$n: the system's list of serial ports did not take '$want' (try $try; reg said: $(tr '\n' ' ' <<<"${said:-nothing}"))" >&2
  done
  return 1
}
