#!/usr/bin/env bash
# Records what each avrdude.exe a user may bring writes to its standard error, and its exit
# code, for the cases the tool meets, against the simulated board: the shipped 7.1
# (scripts/lib/avrdude.sh) and the builds of 6.3, 7.3 and 8.1 in BUILDS (one folder per version,
# each with its avrdude.exe and avrdude.conf). Each run is as the tool makes it: from the
# avrdude's folder, with the built-in parameter line
#   avrdude.exe -F -v -pm328p -cstk500v1 -P\\.\COMn -b<baud> -D -Uflash:w:"<HEX>":i
# the standard input empty and the standard error going into a pipe. Every HEX file lies in a folder named
# "failed builds", whose words must never make a line an error.
#
# Usage: tests/unit/data/avrdude_versions/record.sh BUILDS [VERSION...]   (default: 6.3 7.1 7.3 8.1)
# TAMRIK_RECORD_CASES="CASE..." records those cases only.
# Writes VERSION/CASE.txt (byte for byte) and VERSION/CASE.rc (the exit code; 124 when the run
# was cut off) beside this script; README.md there tells the cases.
set -euo pipefail
builds=$(cd "${1:?the folder of the avrdude builds (6.3, 7.3, 8.1)}" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../../../scripts/lib/setup.sh"
cd "$TAMRIK_ROOT"
versions=("$@")
[ ${#versions[@]} -eq 0 ] && versions=(6.3 7.1 7.3 8.1)

tamrik_ensure_packages wine native board firmware avrdude
shipped=$(tamrik_ensure_avrdude)
tamrik_ensure_board
tamrik_ensure_display
tamrik_ensure_wine

folder_of() { if [ "$1" = 7.1 ]; then echo "$shipped"; else echo "$builds/$1"; fi; }
# The avrdude.conf of another version, as a user who drops a new avrdude.exe into the release
# has it: the release's 7.1 one, and for 7.1 itself the newest.
other_conf() { if [ "$1" = 7.1 ]; then echo 8.1; else echo 7.1; fi; }

fw="$WINEPREFIX/drive_c/firmware/failed builds"
fw_win='C:\firmware\failed builds'
mkdir -p "$fw"
scripts/demo-build --out "$fw/blink.hex" >/dev/null 2>&1
make_hex() {  # BYTES: Intel HEX of that many bytes from address 0, 16 a record
  python3 - "$1" <<'PY'
import sys
size = int(sys.argv[1])
for address in range(0, size, 16):
    data = bytes((address + i) * 7 & 0xFF for i in range(min(16, size - address)))
    record = bytes([len(data), (address >> 8) & 0xFF, address & 0xFF, 0]) + data
    print(":" + record.hex().upper() + "%02X" % (-sum(record) & 0xFF), end="\r\n")
print(":00000001FF", end="\r\n")
PY
}
make_hex 30720 >"$fw/large.hex"      # long enough to go silent in the middle of
make_hex 33024 >"$fw/too_large.hex"  # 256 bytes more than the chip's flash
# Intel HEX whose second line is broken (too short for its length byte).
{ head -n1 "$fw/blink.hex"; printf ':10001000FFFF\r\n'; tail -n +2 "$fw/blink.hex"; } >"$fw/malformed.hex"

tmp=$(mktemp -d)
socats=()  # the silent ports
runs=()    # the no-answer runs going on
finish() {
  local p n
  for p in ${runs[@]+"${runs[@]}"} ${socats[@]+"${socats[@]}"}; do kill "$p" 2>/dev/null || true; done
  for n in 3 4 5 6 11 12 13 14 15 16; do tamrik_board_stop "$n"; rm -f "$WINEPREFIX/dosdevices/com$n"; done
  rm -rf "$tmp"
  tamrik_cleanup
}
trap finish EXIT

# install VERSION CONF_VERSION DIR: that avrdude.exe with that avrdude.conf in C:\DIR.
install() {
  local dir="$WINEPREFIX/drive_c/$3"
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$(folder_of "$1")/avrdude.exe" "$dir/"
  cp "$(folder_of "$2")/avrdude.conf" "$dir/"
}

# run DIR PORT BAUD HEX OUT [SECONDS]: avrdude from C:\DIR; cut off after SECONDS when given.
run() {
  local dir=$1 port=$2 baud=$3 hex=$4 out=$5 limit=()
  case " ${TAMRIK_RECORD_CASES:-$(basename "$out")} " in *" $(basename "$out") "*) ;; *) return 0 ;; esac
  [ -n "${6:-}" ] && limit=(timeout -k 5 "$6")
  (set +e
    cd "$WINEPREFIX/drive_c/$dir" || exit 1
    { "${limit[@]}" wine "C:\\$dir\\avrdude.exe" -F -v -pm328p -cstk500v1 "-P\\\\.\\$port" "-b$baud" -D \
        "-Uflash:w:$hex:i" 2>&1 1>&3 </dev/null | cat >"$out.txt"; } 3>/dev/null
    echo "${PIPESTATUS[0]}" >"$out.rc")
}

# on_board DIR BAUD HEX OUT [SECONDS]: run on COM3 with a board started for it.
on_board() {
  case " ${TAMRIK_RECORD_CASES:-$(basename "$4")} " in *" $(basename "$4") "*) ;; *) return 0 ;; esac
  tamrik_board_start 3 >/dev/null
  run "$1" COM3 "$2" "$3" "$4" ${5:+"$5"}
  tamrik_board_stop 3
}

silent_port() {  # N: COM<N> is a pseudo-terminal nobody answers on
  socat pty,raw,echo=0,link="$tmp/silent$1" pty,raw,echo=0,link="$tmp/other$1" >/dev/null 2>&1 &
  socats+=($!)
  local i
  for i in $(seq 1 100); do [ -e "$tmp/silent$1" ] && break; sleep 0.05; done
  ln -sfn "$(readlink "$tmp/silent$1")" "$WINEPREFIX/dosdevices/com$1"
}

# stall DIR OUT: the board goes silent a second into the write (its simulation killed); the
# record is cut off 40 s later, where an avrdude does not give up by itself.
stall() {
  tamrik_board_start 3 >/dev/null
  local pid i
  pid=$(cat "$(tamrik_board_pidfile 3)")
  run "$1" COM3 115200 "$fw_win\\large.hex" "$2" 40 &
  local r=$!
  for i in $(seq 1 400); do grep -q 'Writing' "$2.txt" 2>/dev/null && break; sleep 0.05; done
  sleep 1
  kill -9 "$pid"
  wait "$r"
  tamrik_board_stop 3
}

record_version() {
  local v=$1 out="$here/$1" dir conf_dir start=$SECONDS n
  mkdir -p "$out"
  dir="avrdude_$v"
  conf_dir="avrdude_${v}_conf$(other_conf "$v")"
  install "$v" "$v" "$dir"
  install "$v" "$(other_conf "$v")" "$conf_dir"
  # Nobody answers: avrdude's own retries, about 100 s; run beside the rest on a port of its own.
  n=$((11 + ${#runs[@]}))
  silent_port "$n"
  if [ -z "${TAMRIK_RECORD_CASES:-}" ] || [[ " $TAMRIK_RECORD_CASES " = *" no_answer "* ]]; then
    run "$dir" "COM$n" 115200 "$fw_win\\blink.hex" "$out/no_answer" &
    runs+=($!)
  fi
  # A board freshly started for each run, as one plugged in: a run that ends in the middle of
  # the bootloader's session leaves it out of step with the next.
  on_board "$dir" 115200 "$fw_win\\blink.hex" "$out/success"
  # A Nano with the newer bootloader tried at 57600: the tool ends avrdude once it has seen
  # the first attempt fail and goes on at 115200 (then the success above); cut off after 25 s,
  # past the first attempt's end in every version.
  on_board "$dir" 57600 "$fw_win\\blink.hex" "$out/wrong_speed" 25
  on_board "$dir" 115200 "$fw_win\\missing.hex" "$out/missing_hex"
  on_board "$dir" 115200 "$fw_win\\malformed.hex" "$out/malformed_hex"
  on_board "$dir" 115200 "$fw_win\\too_large.hex" "$out/too_large"
  on_board "$conf_dir" 115200 "$fw_win\\blink.hex" "$out/conf_success"
  on_board "$conf_dir" 57600 "$fw_win\\blink.hex" "$out/conf_wrong_speed" 25
  on_board "$conf_dir" 115200 "$fw_win\\missing.hex" "$out/conf_missing_hex"
  # A port another program holds: a name linked to a folder opens with error 5, as a busy port.
  mkdir -p "$tmp/busy"
  ln -sfn "$tmp/busy" "$WINEPREFIX/dosdevices/com4"
  run "$dir" COM4 115200 "$fw_win\\blink.hex" "$out/busy_port"
  rm -f "$WINEPREFIX/dosdevices/com4"
  case " ${TAMRIK_RECORD_CASES:-stall} " in *" stall "*) stall "$dir" "$out/stall" ;; esac
  echo "$v: recorded in $((SECONDS - start)) s (no_answer goes on)" >&2
}

for v in "${versions[@]}"; do record_version "$v"; done
echo "waiting for the no-answer runs" >&2
wait ${runs[@]+"${runs[@]}"} 2>/dev/null || true
for v in "${versions[@]}"; do
  for f in "$here/$v"/*.rc; do printf '%-4s %-18s exit %3s %6d bytes\n' "$v" "$(basename "$f" .rc)" "$(cat "$f")" \
    "$(wc -c <"${f%.rc}.txt")"; done
done
