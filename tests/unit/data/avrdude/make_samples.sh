#!/usr/bin/env bash
# Records what the real avrdude.exe (scripts/lib/avrdude.sh) writes to its standard error, and its
# exit code, for a flash that succeeds and for each way one fails. It runs under Wine as the
# tool runs it: from the tool's folder, with the default parameter line
#   avrdude.exe -F -v -pm328p -cstk500v1 -P\\.\COMn -b115200 -D -Uflash:w:"<HEX>":i
# and the standard error going into a pipe (avrdude draws its progress bars differently for a
# terminal). The board is the simulated Uno (scripts/lib/board.sh). Each case is written here as
# CASE.txt, byte for byte; CASE.rc holds the exit code. README.md explains the cases.
#
# Usage: tests/unit/data/avrdude/make_samples.sh [CASE...]   (default: every case)
# TAMRIK_SAMPLES_OUT=DIR writes the records to DIR instead (to compare with these).
set -euo pipefail
source "$(cd "$(dirname "$0")" && pwd)/../../../../scripts/lib/setup.sh"
here=${TAMRIK_SAMPLES_OUT:-$TAMRIK_ROOT/tests/unit/data/avrdude}
mkdir -p "$here"
here=$(cd "$here" && pwd)
cd "$TAMRIK_ROOT"

tamrik_ensure_packages wine native board firmware avrdude
avrdude_dir=$(tamrik_ensure_avrdude)
tamrik_ensure_board
tamrik_ensure_display
tamrik_ensure_wine

# The tool's folder and a firmware folder on drive C: of the prefix, so the paths avrdude
# prints are plain Windows paths.
tool_dir="$WINEPREFIX/drive_c/tamrik_uploader"
fw_dir="$WINEPREFIX/drive_c/firmware"
mkdir -p "$tool_dir" "$fw_dir"
cp "$avrdude_dir/avrdude.exe" "$avrdude_dir/avrdude.conf" "$tool_dir/"
scripts/demo-build --out "$fw_dir/blink.hex" >/dev/null 2>&1
printf 'This is a note, not a firmware image.\r\n' >"$fw_dir/notes.hex"
# Intel HEX with the given number of bytes from address 0 (16 per record).
make_hex() {
  python3 - "$1" <<'PY'
import sys
size = int(sys.argv[1])
base = None
for address in range(0, size, 16):
    if address >> 16 != base:
        base = address >> 16
        record = bytes([2, 0, 0, 4, base >> 8, base & 0xFF])
        print(":" + record.hex().upper() + "%02X" % (-sum(record) & 0xFF))
    data = bytes((address + i) * 7 & 0xFF for i in range(min(16, size - address)))
    record = bytes([len(data), (address >> 8) & 0xFF, address & 0xFF, 0]) + data
    print(":" + record.hex().upper() + "%02X" % (-sum(record) & 0xFF), end="\r\n")
print(":00000001FF", end="\r\n")
PY
}
make_hex 33024 >"$fw_dir/too_large.hex"   # 32768 bytes of flash, 256 more
make_hex 30720 >"$fw_dir/large.hex"       # fits below the bootloader; long enough to interrupt

tmp=$(mktemp -d)
board_pid=""
socat_pid=""
finish() {
  tamrik_board_stop 3
  [ -n "$socat_pid" ] && kill "$socat_pid" 2>/dev/null
  rm -rf "$tmp"
  tamrik_cleanup
}
trap finish EXIT

# avrdude PORT HEX_WINDOWS_PATH NAME [SECONDS]: runs avrdude from the tool's folder, cut off
# (killed, exit code 124) after SECONDS when given. The tool's command line quotes the HEX path;
# the C runtime's argument parsing removes those quotes, so the argument avrdude sees is the
# one given here without them.
avrdude() {
  local port=$1 hex=$2 name=$3 limit=()
  [ -n "${4:-}" ] && limit=(timeout -k 5 "$4")
  (set +e
    cd "$tool_dir" || exit 1
    { "${limit[@]}" wine 'C:\tamrik_uploader\avrdude.exe' -F -v -pm328p -cstk500v1 "-P\\\\.\\$port" -b115200 -D \
        "-Uflash:w:$hex:i" 2>&1 1>&3 | cat >"$here/$name.txt"; } 3>"$tmp/$name.stdout"
    echo "${PIPESTATUS[0]}" >"$here/$name.rc")
}

record() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  printf '%-16s exit %s, %3d s, %5d bytes of output\n' "$name" "$(cat "$here/$name.rc")" \
    $((SECONDS - start)) "$(wc -c <"$here/$name.txt")"
  [ -s "$tmp/$name.stdout" ] && echo "  (and on standard output: $(wc -c <"$tmp/$name.stdout") bytes)"
  return 0
}

with_board() {
  tamrik_board_start 3 >/dev/null
  avrdude "$@"
  tamrik_board_stop 3
}

no_board() {
  # A pseudo-terminal nobody answers on.
  socat pty,raw,echo=0,link="$tmp/silent" pty,raw,echo=0,link="$tmp/other" >/dev/null 2>&1 &
  socat_pid=$!
  local i
  for i in $(seq 1 100); do [ -e "$tmp/silent" ] && break; sleep 0.05; done
  ln -sfn "$(readlink "$tmp/silent")" "$WINEPREFIX/dosdevices/com3"
  avrdude COM3 'C:\firmware\blink.hex' no_board
  rm -f "$WINEPREFIX/dosdevices/com3"
  kill "$socat_pid" 2>/dev/null
  socat_pid=""
}

no_port() {
  rm -f "$WINEPREFIX/dosdevices/com9"
  avrdude COM9 'C:\firmware\blink.hex' no_port
}

board_killed() {
  tamrik_board_start 3 >/dev/null
  local pid i
  pid=$(cat "$(tamrik_board_pidfile 3)")
  # avrdude does not give up by itself here: after the failed page it writes the image again
  # byte by byte, and every byte waits out the serial timeout. The record stops a minute after
  # the board has gone.
  avrdude COM3 'C:\firmware\large.hex' board_killed 75 &
  local run=$!
  # Killed a moment after the writing has begun.
  for i in $(seq 1 400); do
    grep -q 'Writing' "$here/board_killed.txt" 2>/dev/null && break
    sleep 0.05
  done
  sleep 1
  kill -9 "$pid"
  wait "$run"
  tamrik_board_stop 3
}

busy_port() {
  # A port another program holds: a name linked to a folder opens with error 5, the code Windows
  # gives for a busy port.
  mkdir -p "$tmp/busy"
  ln -sfn "$tmp/busy" "$WINEPREFIX/dosdevices/com3"
  avrdude COM3 'C:\firmware\blink.hex' busy_port
  rm -f "$WINEPREFIX/dosdevices/com3"
}

no_config() {
  # avrdude.exe without its avrdude.conf beside it.
  local bare="$WINEPREFIX/drive_c/tamrik_uploader_bare"
  mkdir -p "$bare"
  cp "$tool_dir/avrdude.exe" "$bare/"
  (set +e
    cd "$bare" || exit 1
    { wine 'C:\tamrik_uploader_bare\avrdude.exe' -F -v -pm328p -cstk500v1 '-P\\.\COM3' -b115200 -D \
        '-Uflash:w:C:\firmware\blink.hex:i' 2>&1 1>&3 | cat >"$here/no_config.txt"; } 3>"$tmp/no_config.stdout"
    echo "${PIPESTATUS[0]}" >"$here/no_config.rc")
  rm -rf "$bare"
}

cases=("$@")
[ ${#cases[@]} -eq 0 ] && cases=(success no_board missing_hex no_port not_hex too_large board_killed busy_port no_config)
for c in "${cases[@]}"; do
  case "$c" in
    success)      record success with_board COM3 'C:\firmware\blink.hex' success ;;
    no_board)     record no_board no_board ;;
    missing_hex)  record missing_hex with_board COM3 'C:\firmware\missing.hex' missing_hex ;;
    no_port)      record no_port no_port ;;
    not_hex)      record not_hex with_board COM3 'C:\firmware\notes.hex' not_hex ;;
    too_large)    record too_large with_board COM3 'C:\firmware\too_large.hex' too_large ;;
    board_killed) record board_killed board_killed ;;
    busy_port)    record busy_port busy_port ;;
    no_config)    record no_config no_config ;;
    *) echo "unknown case $c" >&2; exit 2 ;;
  esac
done
