#!/usr/bin/env bash
# Developer entry point: installs what is missing, builds, then runs the host or the tests.
#   scripts/orvane.sh run [orvane args...]   build and run the host against the demo's game server
#   scripts/orvane.sh test                   build and run the whole test suite (CTest)
#   scripts/orvane.sh test-sanitize          the same in a clang ASan+UBSan tree (build-sanitize/),
#                                            the fuzz targets' smoke runs included
#   scripts/orvane.sh test-tsan              the networking and web-request tests under ThreadSanitizer (build-tsan/)
#   scripts/orvane.sh test-one-core          the threaded suites of build/ once more, all on one core
#   scripts/orvane.sh test-fuzz              only the fuzz targets' smoke runs over their seed corpora,
#                                            in the ASan+UBSan tree (build-sanitize/, without building
#                                            the test programs); for longer runs:
#                                            build-sanitize/fuzz/<name> -max_total_time=300 ...
#   scripts/orvane.sh build                  build only
# ORVANE_CMAKE_ARGS adds configure arguments to every tree (CI: line tables, unity batches, -Og
# test programs). ORVANE_TEST_JOBS: test processes at once (default: one per processor).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="$(nproc)"
test_jobs="${ORVANE_TEST_JOBS:-$jobs}"
cmd="${1:-run}"; shift || true
# ORVANE_DEVELOPER=ON makes compiler warnings errors (CI sets it).
# Unset, a tree keeps what it was configured with (a new tree: OFF), so running the demo in a
# developer's tree does not rebuild it all.
developer_arg=()
if [ -n "${ORVANE_DEVELOPER:-}" ]; then developer_arg=(-DORVANE_DEVELOPER="$ORVANE_DEVELOPER"); fi

bash scripts/deps.sh

read -r -a extra_args <<< "${ORVANE_CMAKE_ARGS:-}"

configure() {  # dir, extra cmake args...
  local dir="$1"; shift
  cmake -S . -B "$dir" -G Ninja "$@" "${developer_arg[@]}" "${extra_args[@]}" > "$dir.configure.log" 2>&1 \
    || { cat "$dir.configure.log"; return 1; }
}
configure_build() {  # dir, extra cmake args...
  configure "$@"
  cmake --build "$1" -j "$jobs"
}

# The clang ASan+UBSan tree; it builds the fuzz targets too (their smoke runs are tests of it).
configure_sanitize() {
  configure build-sanitize -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=ON -DORVANE_FUZZ=ON \
    -DORVANE_BENCHMARKS=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
}

# Tests open real windows (the window back end) and audio devices: without a display they
# run on a virtual X server, and SDL's audio goes to its dummy driver unless one is chosen.
with_display() {
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run > /dev/null; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
  else
    "$@"
  fi
}
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

case "$cmd" in
  build)
    configure_build build ;;
  run)
    configure_build build
    # The demo's game server on free 127.0.0.1 ports for this session, stopped when the host
    # exits; the host's environment names its addresses.
    coproc demo_server { exec ./build/tools/orvane-demo-server --port 0 --ws-port 0; }
    demo_server_pid="$demo_server_PID"
    trap 'kill -TERM "$demo_server_pid" 2>/dev/null; wait "$demo_server_pid" 2>/dev/null || true' EXIT
    read -r -t 30 _ _ tcp_port _ ws_port <&"${demo_server[0]}" || { echo "demo server did not start" >&2; exit 1; }
    echo "demo server: tcp 127.0.0.1:$tcp_port, ws ws://127.0.0.1:$ws_port/"
    host_args=()
    if [[ "${ORVANE_DEMO_REMOTE:-0}" == 1 ]]; then
      # Remote mode: the demo published to a content server on a free 127.0.0.1 port (1.0.0
      # with the lobby only, 1.0.1 adding the games); the host boots from a package of 1.0.0,
      # updates, and downloads each game on its first entry.
      www=build/demo-www
      rm -rf "$www" build/demo-remote-package build/demo-remote-data && mkdir -p "$www"
      python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$www" > build/demo-www.log 2>/dev/null &
      content_pid=$!
      trap 'kill -TERM "$demo_server_pid" "$content_pid" 2>/dev/null; wait "$demo_server_pid" "$content_pid" 2>/dev/null || true' EXIT
      content_port=""
      for _ in $(seq 300); do
        content_port="$(sed -n 's/^Serving HTTP on [^ ]* port \([0-9]*\).*/\1/p' build/demo-www.log)"
        [[ -n "$content_port" ]] && break
        sleep 0.1
      done
      [[ -n "$content_port" ]] || { echo "content server did not start" >&2; exit 1; }
      python3 - "http://127.0.0.1:$content_port" <<'PY'
import re, sys
text = open("demo/pack.json").read()
text = re.sub(r'"gameParam"\s*:\s*"[^"]*"', '"gameParam": "all"', text)
text = re.sub(r'"updateUrl"\s*:\s*"[^"]*"', '"updateUrl": "%s"' % sys.argv[1], text)
open("build/demo-remote-latest.json", "w").write(text)
open("build/demo-remote-shipped.json", "w").write(
    re.sub(r'"scripts"\s*:\s*\{[^}]*\}', '"scripts": {"Start": "lua/Start"}', text))
PY
      pack=./build/tools/orvane-pack
      "$pack" package demo --description build/demo-remote-shipped.json --version 1.0.0 --out build/demo-remote-package
      "$pack" publish demo --description build/demo-remote-shipped.json --version 1.0.0 --server "$www"
      "$pack" publish demo --description build/demo-remote-latest.json --version 1.0.1 --server "$www"
      echo "content server: http://127.0.0.1:$content_port/ ($www)"
      host_args=(--package build/demo-remote-package --data build/demo-remote-data)
    fi
    ORVANE_DEMO_SERVER_TCP="127.0.0.1:$tcp_port" ORVANE_DEMO_SERVER_WS="ws://127.0.0.1:$ws_port/" \
      ./build/app/orvane "${host_args[@]}" "$@" ;;
  test)
    configure_build build
    with_display ctest --test-dir build --output-on-failure -j "$test_jobs" ;;
  test-sanitize)
    configure_sanitize
    cmake --build build-sanitize -j "$jobs"
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # SDL loads the X11 client libraries with dlopen and closes them at exit, so what they keep
    # for the process cannot be told from leaks of ours: the window tests run without the leak
    # check (memory errors are still caught), everything else with it.
    # The tests that open a real window: RenderWindowTest and tests named A/TheWindow...
    window_tests='RenderWindowTest|\.AWindow|\.TheWindow'
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS="suppressions=$root/cmake/lsan-suppressions.txt" \
      with_display ctest --test-dir build-sanitize --output-on-failure -j "$test_jobs" -E "$window_tests"
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
      with_display ctest --test-dir build-sanitize --output-on-failure -j "$test_jobs" -R "$window_tests" ;;
  test-tsan)
    # The threaded networking code under ThreadSanitizer (build-tsan/: the net suite and web
    # requests); only those two programs are built.
    configure build-tsan -DCMAKE_BUILD_TYPE=Debug -DORVANE_TSAN=ON -DORVANE_BENCHMARKS=OFF \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    cmake --build build-tsan -j "$jobs" --target orvane_net_tests orvane_web_tests
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/cmake/tsan-suppressions.txt" \
      ctest --test-dir build-tsan --output-on-failure -j "$test_jobs" -R '^(net|web)\.' ;;
  test-one-core)
    # The suites whose tests wait for real threads (workers, servers, sockets, child
    # processes), every test process on the first processor this script may use: a wait that
    # depends on timing fails here instead of by chance on a busy machine.
    [ -f build/CTestTestfile.cmake ] || configure_build build
    cpu="$(awk '/^Cpus_allowed_list/ { split($2, a, /[-,]/); print a[1] }' /proc/self/status)"
    echo "one core: the threaded suites on processor $cpu"
    with_display taskset -c "$cpu" ctest --test-dir build --output-on-failure -j "$test_jobs" \
      -R '^(resources|boot|net|web|e2e)\.' ;;
  test-fuzz)
    configure_sanitize
    cmake --build build-sanitize -j "$jobs" --target fuzz_targets
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
      ctest --test-dir build-sanitize --output-on-failure -j "$test_jobs" -R '^fuzz\.' ;;
  *)
    echo "usage: scripts/orvane.sh run|test|test-sanitize|test-tsan|test-one-core|test-fuzz|build" >&2; exit 2 ;;
esac
