# The real avrdude for Windows, cross-built from the machine's own distribution's source
# package; sourced by setup.sh, not run.
#
# tamrik_ensure_avrdude prints the folder that holds avrdude.exe and avrdude.conf and exports it
# as TAMRIK_AVRDUDE_DIR. The folder lives in a cache outside the clone and is built only when
# missing: the source package comes through apt with a private configuration (its own source
# list, package lists and cache under the cache folder) whose deb-src entries are derived from
# the machine's apt sources, so nothing on the system changes.
#
# The folder's source/ keeps the archives the build was unpacked from (avrdude's licence asks
# that they travel with the binary): Debian's source package, or, where its Debian packaging
# archive cannot be had, the upstream archive alone.
#
# TAMRIK_AVRDUDE_DIR, when set to a folder holding avrdude.exe, is used as it is.

TAMRIK_CACHE="${TAMRIK_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tamrik-uploader}"
# avrdude's own CMake options for the build, beside the MinGW-w64 toolchain file
# (cmake/mingw-w64-x86_64.cmake) and the source path map (tamrik_build_avrdude); the release's
# source/ tells them too.
# The build's recipe: a cached build made by another recipe is made again. 2: the executable
# holds no path of the machine that built it and no link time; source/ keeps the archives.
TAMRIK_AVRDUDE_RECIPE=2
TAMRIK_AVRDUDE_CMAKE_OPTIONS=(
  -DCMAKE_CROSSCOMPILING_EMULATOR=
  -DCMAKE_BUILD_TYPE=Release
  "-DCMAKE_EXE_LINKER_FLAGS=-static -static-libgcc -s -Wl,--no-insert-timestamp"
  -DBUILD_DOC=OFF -DHAVE_LINUXGPIO=OFF -DHAVE_LINUXSPI=OFF -DHAVE_PARPORT=OFF
  -DUSE_EXTERNAL_LIBS=OFF -DUSE_LIBUSBWIN32=OFF
)

# deb-src entries for every "deb" entry of the machine's apt sources, one-line and deb822 alike,
# written as deb822 stanzas. Only suites of this release (its code name, alone or with a suffix
# such as -updates or -security) are kept, so third-party repositories without sources are left
# out; when no entry names the code name, every entry is kept. Reads the given files, or the
# machine's sources.
tamrik_apt_source_entries() {
  local codename
  codename=$(. /etc/os-release 2>/dev/null; echo "${VERSION_CODENAME:-}")
  local files=("$@") f
  if [ $# -eq 0 ]; then
    [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
    for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] && files+=("$f")
    done
  fi
  [ ${#files[@]} -eq 0 ] && return 0
  awk -v codename="$codename" '
    function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
    function keep_suite(s) { return codename == "" || s == codename || index(s, codename "-") == 1 }
    function emit(uris, suites, comps, signed,    n, i, list, kept) {
      n = split(suites, list, /[ \t]+/); kept = ""
      for (i = 1; i <= n; i++) if (list[i] != "" && keep_suite(list[i])) kept = kept (kept == "" ? "" : " ") list[i]
      if (kept == "") { if (codename != "") skipped = skipped uris "\t" suites "\t" comps "\t" signed "\n"; return }
      print "Types: deb-src"; print "URIs: " uris; print "Suites: " kept
      if (comps != "") print "Components: " comps
      if (signed != "") print "Signed-By: " signed
      print ""; any = 1
    }
    function flush() {
      if (types ~ /(^|[ \t])deb([ \t]|$)/ && enabled !~ /^[Nn][Oo]$/ && uris != "" && suites != "")
        emit(uris, suites, comps, signed)
      types = uris = suites = comps = signed = enabled = ""; field = ""
    }
    FNR == 1 { flush(); deb822 = (FILENAME ~ /\.sources$/) }
    deb822 {
      if ($0 ~ /^[ \t]*$/) { flush(); next }
      if ($0 ~ /^#/) next
      if ($0 ~ /^[ \t]/) { if (field == "signed-by") signed = ""; next }  # an inline key: let apt use its keyrings
      i = index($0, ":"); if (i == 0) next
      field = tolower(trim(substr($0, 1, i - 1))); value = trim(substr($0, i + 1))
      if (field == "types") types = value
      else if (field == "uris") uris = value
      else if (field == "suites") suites = value
      else if (field == "components") comps = value
      else if (field == "signed-by") signed = value
      else if (field == "enabled") enabled = value
      next
    }
    {
      line = $0; sub(/#.*/, "", line); line = trim(line)
      if (line !~ /^deb[ \t]/) next
      line = trim(substr(line, 4)); opts = ""
      if (substr(line, 1, 1) == "[") { i = index(line, "]"); opts = substr(line, 2, i - 2); line = trim(substr(line, i + 1)) }
      n = split(line, w, /[ \t]+/); if (n < 2) next
      c = ""; for (i = 3; i <= n; i++) c = c (c == "" ? "" : " ") w[i]
      s = ""; m = split(opts, o, /[ \t]+/)
      for (i = 1; i <= m; i++) if (tolower(o[i]) ~ /^signed-by=/) s = substr(o[i], 11)
      emit(w[1], w[2], c, s)
    }
    END {
      flush()
      if (!any && skipped != "") {  # no entry of this release: keep them all
        n = split(skipped, rows, "\n")
        for (i = 1; i < n; i++) { split(rows[i], r, "\t"); codename = ""; emit(r[1], r[2], r[3], r[4]) }
      }
    }' "${files[@]}"
}

# Runs apt-get with the private configuration under $1.
tamrik_private_apt() {
  local dir=$1; shift
  apt-get -q \
    -o Dir::Etc::sourcelist=/dev/null \
    -o Dir::Etc::sourceparts="$dir/sources.list.d" \
    -o Dir::State::Lists="$dir/lists" \
    -o Dir::Cache="$dir/cache" \
    -o APT::Sandbox::User="$(id -un)" \
    "$@"
}

# The private apt configuration under the cache, with fresh lists; prints its folder.
tamrik_avrdude_apt() {
  local apt="$TAMRIK_CACHE/apt"
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
  tamrik_apt_source_entries >"$apt/sources.list.d/tamrik-src.sources"
  if [ ! -s "$apt/sources.list.d/tamrik-src.sources" ]; then
    echo "no apt source entry found in /etc/apt to derive a deb-src entry from" >&2
    return 1
  fi
  # A repository without one of the indexes makes update complain; the source lookup decides.
  tamrik_private_apt "$apt" update >"$apt/update.log" 2>&1 || true
  echo "$apt"
}

# Fetches and unpacks avrdude's source package into $1 (a new folder); prints the unpacked tree,
# leaves the package version in $1/version and the names of the archives the tree was unpacked
# from in $1/archives.
tamrik_fetch_avrdude_source() {
  local work=$1 apt
  mkdir -p "$work"
  tamrik_log "fetching avrdude's source package (private apt lists in $TAMRIK_CACHE/apt)"
  apt=$(tamrik_avrdude_apt) || return 1
  local tree dsc orig
  if (cd "$work" && tamrik_private_apt "$apt" source avrdude) >"$work/source.log" 2>&1; then
    tree=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'avrdude-*' | head -n1)
    (cd "$work" && ls avrdude_*.dsc avrdude_*.tar.*) >"$work/archives"
  else
    # Some mirrors lack the Debian packaging archive of an older revision. apt has then still
    # downloaded (and checked) the description and the upstream archive, and the upstream
    # source is all the cross build needs.
    orig=$(find "$work" -maxdepth 1 -name 'avrdude_*.orig.tar.*' | head -n1)
    if [ -z "$orig" ]; then
      cat "$apt/update.log" "$work/source.log" >&2
      return 1
    fi
    tamrik_log "the Debian packaging archive is not available: building the upstream source of $(basename "$orig")"
    mkdir -p "$work/orig"
    tar -xf "$orig" -C "$work/orig" || return 1
    basename "$orig" >"$work/archives"
    tree=$(find "$work/orig" -mindepth 1 -maxdepth 1 -type d | head -n1)
  fi
  dsc=$(find "$work" -maxdepth 1 -name 'avrdude_*.dsc' | head -n1)
  [ -n "$tree" ] && [ -n "$dsc" ] || { cat "$work/source.log" >&2; return 1; }
  sed -n 's/^Version: *//p' "$dsc" | head -n1 >"$work/version"
  echo "$tree"
}

# Cross-builds the unpacked source tree $1 into the folder $2 (avrdude.exe and avrdude.conf).
tamrik_build_avrdude() {
  local src=$1 out=$2 build="$1/build-mingw"
  tamrik_log "building avrdude.exe (MinGW-w64, serial programmers only)"
  # Only the serial programmers: no USB, FTDI, HID, ELF or readline libraries are looked for
  # in the cross root, and the Linux-only GPIO/SPI programmers stay off.
  # The source file names that avrdude's messages carry read from the unpacked tree's own
  # folder name, not from the temporary folder it was unpacked in.
  cmake -S "$src" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$TAMRIK_ROOT/cmake/mingw-w64-x86_64.cmake" \
    "${TAMRIK_AVRDUDE_CMAKE_OPTIONS[@]}" \
    "-DCMAKE_C_FLAGS=-ffile-prefix-map=$src=$(basename "$src")" \
    >"$src/configure.log" 2>&1 || { cat "$src/configure.log" >&2; return 1; }
  cmake --build "$build" -j2 >"$src/build.log" 2>&1 || { tail -n 40 "$src/build.log" >&2; return 1; }
  local exe conf
  exe=$(find "$build" -name avrdude.exe -type f | head -n1)
  conf=$(find "$build" -name avrdude.conf -type f | head -n1)
  [ -n "$exe" ] && [ -n "$conf" ] || { echo "avrdude.exe or avrdude.conf missing after the build" >&2; return 1; }
  mkdir -p "$out"
  cp "$exe" "$conf" "$out/"
  echo "$TAMRIK_AVRDUDE_RECIPE" >"$out/recipe"
}

tamrik_ensure_avrdude() {
  if [ -n "${TAMRIK_AVRDUDE_DIR:-}" ] && [ -f "$TAMRIK_AVRDUDE_DIR/avrdude.exe" ]; then
    echo "$TAMRIK_AVRDUDE_DIR"; return 0
  fi
  local found
  found=$(ls -d "$TAMRIK_CACHE"/avrdude-*/ 2>/dev/null | sort -V | while read -r d; do
      [ -f "$d/avrdude.exe" ] && [ -f "$d/avrdude.conf" ] &&
        [ "$(cat "$d/recipe" 2>/dev/null)" = "$TAMRIK_AVRDUDE_RECIPE" ] && echo "${d%/}"
    done | tail -n1)
  if [ -z "$found" ]; then
    tamrik_ensure_packages avrdude || return 1
    local work tree version start=$SECONDS
    mkdir -p "$TAMRIK_CACHE"
    work=$(mktemp -d "$TAMRIK_CACHE/avrdude-source.XXXXXX")
    tree=$(tamrik_fetch_avrdude_source "$work") &&
      version=$(cat "$work/version") && [ -n "$version" ] &&
      tamrik_build_avrdude "$tree" "$work/out" &&
      mkdir -p "$work/out/source" &&
      (cd "$work" && xargs cp -t "$work/out/source" <"$work/archives") || { rm -rf "$work"; return 1; }
    found="$TAMRIK_CACHE/avrdude-$version"
    # A build of an older recipe gives way at once: other clones may be using it.
    [ -e "$found" ] && mv "$found" "$work/older"
    mv "$work/out" "$found"
    rm -rf "$work"
    tamrik_log "avrdude $version built in $((SECONDS - start)) s: $found"
  fi
  export TAMRIK_AVRDUDE_DIR="$found"
  echo "$found"
}

