#!/usr/bin/env bash
# The level host side by side with nginx on the same file, on 127.0.0.1, measured with wrk:
#   keep-alive on one connection (requests/s and p99), 100 connections (requests/s and p99), and one
#   connection's p99 while 1,000 slow or silent clients hang on.
# Needs wrk and nginx (apt-get install wrk nginx-light); they are for this script only.
#   bench/level_host.sh [build-dir]      (default build/release, configured and built if missing)
# Every run sends traffic only to 127.0.0.1, for a fixed time.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
seconds="${SECONDS_PER_RUN:-5}"
for tool in wrk nginx python3; do
  command -v "$tool" >/dev/null || { echo "bench/level_host.sh: needs $tool (apt-get install wrk nginx-light)" >&2; exit 2; }
done
if [ ! -x "$build/rowfall-levels" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DROWFALL_BUILD_TESTS=OFF -DROWFALL_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target rowfall-levels >/dev/null

work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$build/rowfall-levels" generate --year 2020 --out "$work/levels" >/dev/null
threads="${THREADS:-2}"
ours=18765
theirs=18766

"$build/rowfall-levels" serve --root "$work/levels" --port "$ours" --threads "$threads" \
  --access-log "$work/ours.log" 2>"$work/ours.err" &
pids+=($!)
mkdir -p "$work/nginx"
cat >"$work/nginx/nginx.conf" <<CONF
worker_processes $threads;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
daemon off;
events { worker_connections 4096; }
http {
  access_log $work/nginx/access.log combined;
  client_body_temp_path $work/nginx; proxy_temp_path $work/nginx; fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx; scgi_temp_path $work/nginx;
  sendfile on; tcp_nodelay on; keepalive_requests 1000000;
  server {
    listen 127.0.0.1:$theirs;
    location ~ "^/dailychallenge/([0-9]{8})$" {
      alias $work/levels/\$1;
      default_type application/json;
    }
  }
}
CONF
nginx -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log" &
pids+=($!)
sleep 0.5

url() { echo "http://127.0.0.1:$1/dailychallenge/01012020"; }
# Prints "requests/s p99" of one wrk run.
run() {
  local out
  out="$(wrk --latency -t "$2" -c "$3" -d "${seconds}s" "$(url "$1")")"
  local rps p99
  rps="$(awk '/Requests\/sec/ {print $2}' <<<"$out")"
  p99="$(awk '$1 == "99%" {print $2}' <<<"$out")"
  echo "$rps $p99"
}

printf '%-44s %14s %10s %14s %10s %7s\n' "run (${seconds} s each, $threads threads)" "rowfall req/s" "p99" "nginx req/s" "p99" "ratio"
row() {
  local name="$1" a b
  a=($(run "$ours" "$2" "$3"))
  b=($(run "$theirs" "$2" "$3"))
  printf '%-44s %14s %10s %14s %10s %7s\n' "$name" "${a[0]}" "${a[1]}" "${b[0]}" "${b[1]}" \
    "$(awk -v x="${a[0]}" -v y="${b[0]}" 'BEGIN { printf "%.2f", x / y }')"
}
row "keep-alive, 1 connection" 1 1
row "keep-alive, 100 connections" 2 100

python3 bench/slow_clients.py --port "$ours" --count 1000 --seconds $((seconds + 4)) >"$work/slow_ours.txt" &
slow1=$!
python3 bench/slow_clients.py --port "$theirs" --count 1000 --seconds $((seconds + 4)) >"$work/slow_theirs.txt" &
slow2=$!
sleep 2
row "1 connection beside 1,000 slow clients" 1 1
wait "$slow1" "$slow2"
echo "rowfall: $(cat "$work/slow_ours.txt")"
echo "nginx:   $(cat "$work/slow_theirs.txt")"
