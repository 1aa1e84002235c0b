# What the bench/*_peers.sh scripts share; sourced, not run.

# install_missing PACKAGE...: installs the Debian packages named (the peers a measurement needs,
# and /usr/bin/time) with apt-get, as root or through sudo; nothing when none is named.
install_missing() {
  [ $# -gt 0 ] || return 0
  echo "installing $* for the measurement" >&2
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y --no-install-recommends "$@" >&2
}

# measure COMMAND...: runs the command RUNS times under /usr/bin/time -v, its output in run.out
# and run.err (of the last run); prints "wall_s cpu_s maxrss_MiB status" (best wall, best
# processor time, largest peak, the last run's exit status).
measure() {
  local best_wall="" best_cpu="" peak=0 status=0
  for _ in $(seq "$RUNS"); do
    status=0
    /usr/bin/time -v -o time.txt "$@" >run.out 2>run.err || status=$?
    local wall cpu rss
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0;
                         for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' time.txt)
    cpu=$(awk -F': ' '/User time/ {u = $2} /System time/ {s = $2} END {print u + s}' time.txt)
    rss=$(awk -F': ' '/Maximum resident set size/ {printf "%.0f", $2 / 1024}' time.txt)
    if [ -z "$best_wall" ] || awk "BEGIN {exit !($wall < $best_wall)}"; then best_wall=$wall; fi
    if [ -z "$best_cpu" ] || awk "BEGIN {exit !($cpu < $best_cpu)}"; then best_cpu=$cpu; fi
    [ "$rss" -gt "$peak" ] && peak=$rss
  done
  echo "$best_wall $best_cpu $peak $status"
}
