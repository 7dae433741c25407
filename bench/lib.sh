# What the benchmark scripts share (bench/first_flash, bench/real_flash); sourced, not run.
#
#   bench_now_ms                        the wall clock in milliseconds
#   bench_stats WIDTH DIGITS NAME VALUES...
#                                       one line: NAME in WIDTH columns, then the median, min
#                                       and max of VALUES (milliseconds), each in DIGITS columns

bench_now_ms() { echo $(($(date +%s%N) / 1000000)); }

bench_stats() {
  local width=$1 digits=$2 name=$3
  shift 3
  local sorted=($(printf '%s\n' "$@" | sort -n))
  printf "%-${width}s median %${digits}d ms   min %${digits}d   max %${digits}d\n" "$name" \
    "${sorted[$(( ${#sorted[@]} / 2 ))]}" "${sorted[0]}" "${sorted[-1]}"
}
