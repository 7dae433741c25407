# Shared set-up for the project's scripts; sourced, not run (the commands are scripts/*, the
# libraries they source scripts/lib/*.sh).
# Installs what is missing of the package groups a command asks for (Debian packages),
# prepares a Wine prefix of the project's own and a virtual X display when none is given, and
# runs Windows programs as on a Russian or an English Windows.

TAMRIK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# The Debian packages each part of the work needs, by group: a command asks for the groups it
# uses (tamrik_ensure_packages native windows ...), scripts/test for every one.
declare -gA TAMRIK_PACKAGE_GROUPS=(
  # The portable logic and its unit tests, built with the host's compiler.
  [native]="cmake make g++ googletest libgtest-dev"
  # The libFuzzer targets (clang with its sanitizer runtimes).
  [fuzz]="cmake make clang libclang-rt-dev"
  # The MinGW-w64 cross build of the tool and its Wine tests (GoogleTest from its source).
  [windows]="cmake make googletest g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64"
  # Windows programs under Wine on a virtual display, driven and looked at from outside; serial
  # ports as pseudo-terminals; the X drag client (python3); the Russian locale a Russian Windows
  # is played with (localedef).
  [wine]="wine wine64 xvfb xauth fonts-wine xdotool x11-utils imagemagick socat python3 python3-xlib locales"
  # The simulated Arduino Uno: simavr, and Optiboot built from its source with avr-gcc.
  [board]="simavr libsimavr-dev libsimavrparts1 arduino-core-avr gcc-avr avr-libc binutils-avr"
  # The demo firmware.
  [firmware]="gcc-avr avr-libc binutils-avr"
  # The real avrdude for Windows, cross-built from Debian's source package.
  [avrdude]="dpkg-dev xz-utils bison flex cmake make g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64"
  # The release zip, and the licences of what is linked into it.
  [packaging]="zip unzip xz-utils mingw-w64-x86-64-dev gcc-mingw-w64-x86-64-posix-runtime base-files"
  # The virtual display seen from a VNC viewer or a browser (scripts/start).
  [vnc]="x11vnc novnc websockify"
)

tamrik_log() { printf '== %s\n' "$*" >&2; }

# Installs the packages of the named groups that are missing. With everything installed it
# costs one dpkg-query.
tamrik_ensure_packages() {
  local group p wanted=() missing=()
  if [ $# -eq 0 ]; then
    echo "tamrik_ensure_packages: name the package groups (${!TAMRIK_PACKAGE_GROUPS[*]})" >&2
    return 2
  fi
  for group in "$@"; do
    if [ -z "${TAMRIK_PACKAGE_GROUPS[$group]+set}" ]; then
      echo "tamrik_ensure_packages: no package group '$group' (${!TAMRIK_PACKAGE_GROUPS[*]})" >&2
      return 2
    fi
    read -r -a p <<<"${TAMRIK_PACKAGE_GROUPS[$group]}"
    wanted+=("${p[@]}")
  done
  local -A installed=() seen=()
  local status name
  while read -r status name; do
    [ "$status" = installed ] && installed[$name]=1
  done < <(dpkg-query -W -f='${db:Status-Status} ${Package}\n' "${wanted[@]}" 2>/dev/null || true)
  for p in "${wanted[@]}"; do
    [ -n "${installed[$p]:-}" ] || [ -n "${seen[$p]:-}" ] || missing+=("$p")
    seen[$p]=1
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  tamrik_log "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  # Other programs may be installing at the same moment: wait for the package lock.
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "${missing[@]}" >/dev/null
}

# A display: the caller's, or a virtual one of our own that ends with the script, of the size
# in TAMRIK_SCREEN (1280x800 unless given).
tamrik_ensure_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local n i
  for n in $(seq 91 140); do
    [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] && continue
    Xvfb ":$n" -screen 0 "${TAMRIK_SCREEN:-1280x800}x24" -nolisten tcp >/dev/null 2>&1 &
    TAMRIK_XVFB_PID=$!
    TAMRIK_XVFB_OWNER=$BASHPID
    for i in $(seq 1 100); do
      DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && break
      kill -0 "$TAMRIK_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
      export DISPLAY=":$n"
      trap 'tamrik_cleanup' EXIT
      tamrik_log "virtual display $DISPLAY"
      return 0
    fi
    kill "$TAMRIK_XVFB_PID" 2>/dev/null || true  # that number is taken after all: try the next
  done
  echo "no free X display number" >&2
  return 1
}

tamrik_cleanup() {
  # The Wine server of each prefix this script used ends with every process of that prefix
  # (Wine's services, winedevice, plugplay, svchost, rpcss), however the script ends; other
  # prefixes' processes are left alone.
  # Under set -e a failing last command of an && list would end the script with its code.
  local prefix
  for prefix in ${TAMRIK_WINE_PREFIXES[@]+"${TAMRIK_WINE_PREFIXES[@]}"}; do
    WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
  done
  # Only the shell that started the display ends it: a subshell's exit (one display scale's
  # prefix in scripts/test) leaves it to the next steps.
  if [ -n "${TAMRIK_XVFB_PID:-}" ] && [ "${TAMRIK_XVFB_OWNER:-}" = "$BASHPID" ]; then
    kill "$TAMRIK_XVFB_PID" >/dev/null 2>&1 || true
  fi
  return 0
}

# The prefix in WINEPREFIX is ended with the script (tamrik_cleanup at its exit, also a failed
# one; bash runs the exit trap on INT, TERM and HUP too).
tamrik_end_wine_at_exit() {
  local prefix
  for prefix in ${TAMRIK_WINE_PREFIXES[@]+"${TAMRIK_WINE_PREFIXES[@]}"}; do
    [ "$prefix" = "$WINEPREFIX" ] && return 0
  done
  TAMRIK_WINE_PREFIXES+=("$WINEPREFIX")
  trap 'tamrik_cleanup' EXIT
}

# The project's own Wine prefix under build/, with the fonts the window is designed for and
# the X11 driver unmanaged (without a window manager, closing a window otherwise takes 2 s).
tamrik_ensure_wine() {
  export WINEPREFIX="${TAMRIK_WINEPREFIX:-$TAMRIK_ROOT/build/wineprefix}"
  tamrik_end_wine_at_exit
  export WINEDEBUG="${WINEDEBUG:--all}"
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # Wine names Linux files in the locale's character set: without UTF-8 a file with a Cyrillic
  # name has no Linux name at all (wine_get_unix_file_name fails).
  [ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
  # The same fonts on every machine: the prefix's own, none of the machine's (see the file).
  export FONTCONFIG_FILE="$TAMRIK_ROOT/scripts/wine-fonts.conf"
  if [ ! -f "$WINEPREFIX/.tamrik-ready" ]; then
    tamrik_log "preparing Wine prefix $WINEPREFIX"
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || { echo "wineboot failed (display $DISPLAY)" >&2; return 1; }
    wineserver -w
    dpkg -L fonts-wine | grep -iE '\.(ttf|fon)$' | xargs -r -I{} cp {} "$WINEPREFIX/drive_c/windows/Fonts/"
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.tamrik-ready"
  fi
  # Keep one server alive for the whole script: each program then starts in a fraction of a second.
  wineserver -p >/dev/null 2>&1 || true  # fails when a server already runs
  # Start Wine's background processes now, detached from our output: started by the first
  # test instead, they would inherit CTest's pipes and keep it waiting.
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}

# The tests of a CTest log (run with --repeat until-pass) that failed and then passed, one name
# a line.
tamrik_flaky_tests() {
  awk '
    match($0, /Test +#[0-9]+: [^ ]+ /) {
      name = substr($0, RSTART, RLENGTH); sub(/^Test +#[0-9]+: /, "", name); sub(/ $/, "", name)
      if ($0 ~ /\*\*\*(Failed|Timeout|Exception|Not Run)/) failed[name] = 1
      else if ($0 ~ / Passed /) passed[name] = 1
    }
    END { for (n in failed) if (n in passed) print n }' "$1" | sort
}

# The project's Wine prefix with its screens at another scale: a copy of it (made once, in
# build/wineprefix-dpiN) whose LogPixels is `dpi`; 96 is the project's prefix itself. Wine
# reads the scale when its server starts, so each scale has a prefix and a server of its own
# and tests at 100 % running meanwhile are not disturbed.
tamrik_ensure_wine_dpi() {
  local dpi=$1
  tamrik_ensure_wine
  [ "$dpi" = 96 ] && return 0
  local base=$WINEPREFIX
  local dir="${base}-dpi${dpi}"
  # The cleanup at exit stops the server of the prefix in use: the project's one stops here.
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  if [ ! -f "$dir/.tamrik-ready" ]; then
    tamrik_log "preparing Wine prefix $dir (LogPixels $dpi)"
    rm -rf "$dir"
    cp -a "$base" "$dir"
    WINEPREFIX="$dir" wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    WINEPREFIX="$dir" wineserver -k >/dev/null 2>&1 || true
    WINEPREFIX="$dir" wineserver -w >/dev/null 2>&1 || true
    touch "$dir/.tamrik-ready"
  fi
  export WINEPREFIX="$dir"
  tamrik_end_wine_at_exit
  wineserver -p >/dev/null 2>&1 || true
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}

# A folder holding the locale ru_RU.UTF-8 for LOCPATH (made there when missing), so that a
# Wine program runs as on a Russian Windows: Wine takes the ANSI code page (1251) from the
# locale, without changing the system's locales.
tamrik_russian_locale() {
  local dir="$TAMRIK_ROOT/build/locale"
  if [ ! -d "$dir/ru_RU.UTF-8" ]; then
    mkdir -p "$dir"
    localedef -i ru_RU -f UTF-8 "$dir/ru_RU.UTF-8" >/dev/null 2>&1 || true
  fi
  echo "$dir"
}

# Runs a Windows program under Wine as on a Russian Windows: the ANSI code page 1251, which
# Wine takes from the Linux locale. TAMRIK_EXPECT_ACP tells a test the code page it must see.
# It takes the shell's place (exec): call it last, or in a subshell.
tamrik_exec_as_russian_windows() {
  exec env LOCPATH="$(tamrik_russian_locale)" LC_ALL=ru_RU.UTF-8 TAMRIK_EXPECT_ACP=1251 wine "$@"
}

# Runs a Windows program under Wine with the display (UI) language of a Russian or an English
# Windows: tamrik_exec_in_display_language ru|en PROGRAM [ARGUMENTS]. Wine takes the display
# language from the Linux LC_MESSAGES of each process, and the programs it starts inherit it;
# the ANSI code page (from LC_CTYPE) stays 1252, as on a Windows whose code page was never
# changed. TAMRIK_EXPECT_DISPLAY tells a test the language it must see. It takes the shell's
# place (exec): call it last, or in a subshell.
tamrik_exec_in_display_language() {
  local language=$1 messages
  case "$language" in
    ru) messages=ru_RU.UTF-8 ;;
    en) messages=en_US.UTF-8 ;;  # a missing locale falls back to C: English as well
    *) echo "display language: ru or en, not '$language'" >&2; return 2 ;;
  esac
  shift
  exec env -u LC_ALL -u LANGUAGE LOCPATH="$(tamrik_russian_locale)" LC_CTYPE=C.UTF-8 LC_MESSAGES="$messages" \
    TAMRIK_EXPECT_DISPLAY="$language" wine "$@"
}

# Writes the tool's settings file: tamrik_write_settings FILE HEX PORT BOARD AUTO, HEX a Linux
# path. UTF-16 with a byte-order mark, as the tool writes it, so a path in any language reads
# the same in any code page.
tamrik_write_settings() {
  local file=$1 hex=$2 port=$3 board=$4 auto=$5
  { printf '\xff\xfe'
    printf '[Init]\r\nHEX=%s\r\nPort=%s\r\nArduino=%s\r\nAuto=%s\r\n' "$(winepath -w "$hex")" "$port" "$board" "$auto" |
      iconv -f UTF-8 -t UTF-16LE
  } >"$file"
}

tamrik_build_windows() {
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j2 "$@"
}

tamrik_build_native() {
  cmake --preset native >/dev/null
  cmake --build --preset native -j2 "$@"
}

# The real avrdude for Windows (tamrik_ensure_avrdude).
source "$TAMRIK_ROOT/scripts/lib/avrdude.sh"
# The simulated Arduino Uno (tamrik_ensure_board, tamrik_board_start, tamrik_board_stop).
source "$TAMRIK_ROOT/scripts/lib/board.sh"
