# The simulated Arduino Uno (build/native/uno_sim) on a serial port of the Wine prefix;
# sourced by setup.sh, not run.
#
#   tamrik_board_start N [uno_sim options...]   starts it in the background on COM<N> of
#                                               $WINEPREFIX; its "board: ..." lines go to
#                                               this shell's output (or TAMRIK_BOARD_LOG)
#   tamrik_board_stop N                         stops it and removes the link
#   tamrik_port_listed N on|off                 enters COM<N> into the system's list of
#                                               serial ports, or takes it out
#
# The process id is kept in build/board/comN.pid, so another shell can stop it.

TAMRIK_BOARD_PACKAGES=(simavr libsimavr-dev libsimavrparts1 arduino-core-avr gcc-avr avr-libc binutils-avr)

tamrik_board_exe() { echo "$TAMRIK_ROOT/build/native/uno_sim"; }

tamrik_ensure_board() {
  tamrik_ensure_packages "${TAMRIK_BOARD_PACKAGES[@]}" || return 1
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
    case "$(readlink "$link" 2>/dev/null)" in /dev/pts/*) tamrik_port_listed "$n" on; return 0 ;; esac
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
  tamrik_port_listed "$n" off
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
# would. The key is volatile: it goes with the Wine server.
tamrik_port_listed() {
  local n=${1:?port number} key='HKLM\HARDWARE\DEVICEMAP\SERIALCOMM'
  [ -n "${WINEPREFIX:-}" ] || return 0
  if [ "${2:-on}" = on ]; then
    wine reg add "$key" /v "\\Device\\TamrikBoard$n" /t REG_SZ /d "COM$n" /f >/dev/null 2>&1 || true
  else
    wine reg delete "$key" /v "\\Device\\TamrikBoard$n" /f >/dev/null 2>&1 || true
  fi
}
