#!/usr/bin/env bash
# Builds the fuzz targets with clang (build-fuzz/) and runs each for SECONDS
# (default 60), as many at once as the machine has cores.
#   tools/fuzz.sh [SECONDS]        fuzz; new inputs go to build-fuzz/corpus/<target>/
#   tools/fuzz.sh --corpus-only    each target once over fuzz/corpus/<target>/ (tools/test.sh)
# A crash or broken invariant leaves its input in build-fuzz/findings/<target>/;
# logs are in build-fuzz/logs/. At the end each target's executions and the
# function coverage of its decoder (llvm-cov, build-fuzz-cov/) are shown.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=fuzz
seconds=60
case "${1:-}" in
  --corpus-only) mode=corpus ;;
  "") ;;
  *) seconds=$1 ;;
esac

if [ "$mode" = fuzz ]; then tools/setup.sh --fuzz-deps; fi
CXX=$(command -v clang++-14 || command -v clang++)
CC=$(command -v clang-14 || command -v clang)
CC=$CC CXX=$CXX cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVINDREL_FUZZ=ON \
  -DVINDREL_GUI=OFF -DVINDREL_BENCHMARKS=OFF > /dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_all

targets=$(cd fuzz/corpus && ls)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
# The file readers' targets write a file per input: in memory where possible.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build-fuzz/logs build-fuzz/findings

if [ "$mode" = corpus ]; then
  for t in $targets; do
    build-fuzz/bin/"$t" -runs=0 fuzz/corpus/"$t" > build-fuzz/logs/"$t".corpus.log 2>&1 ||
      { cat build-fuzz/logs/"$t".corpus.log; echo "fuzz: $t failed on its corpus"; exit 1; }
  done
  echo "fuzz: every corpus passed"
  exit 0
fi

run() {
  local t=$1
  mkdir -p build-fuzz/corpus/"$t" build-fuzz/findings/"$t"
  build-fuzz/bin/"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/findings/"$t"/ \
    build-fuzz/corpus/"$t" fuzz/corpus/"$t" > build-fuzz/logs/"$t".log 2>&1
}

failed=0
running=0
for t in $targets; do
  run "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$(nproc)" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done

# Function coverage of each decoder's own source files: the corpus reached
# (seeds and what the run added) replayed by a coverage build.
declare -A decoders=(
  [fuzz_qj_frame]="families/ascii/AsciiTableDevice.cpp families/ascii/AsciiCommandTable.cpp"
  [fuzz_wqyd_frame]="families/wq/WQcommands.cpp families/yd/YDcommands.cpp families/yd/YDdevice.cpp"
  [fuzz_hart_frame]="families/jv/JVcodec.cpp families/jv/CustomJVdevice.cpp"
  [fuzz_sim_answers]="families/ascii/AsciiSimulation.cpp families/qj/QJsimulation.cpp families/jv/JVsimulation.cpp"
  [fuzz_ini]="recording/IniFile.cpp"
  [fuzz_trackfile]="recording/TrackFile.cpp"
  [fuzz_config]="app/ConfigFile.cpp"
  [fuzz_language]="app/Language.cpp"
  [fuzz_setupfile]="bus/DeviceSetupFile.cpp families/ascii/AsciiTableDevice.cpp families/jv/CustomJVdevice.cpp"
  [fuzz_framing]="bus/ReceiveFraming.cpp"
)
CC=$CC CXX=$CXX cmake -S . -B build-fuzz-cov -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVINDREL_FUZZ=ON \
  -DVINDREL_FUZZ_COVERAGE=ON -DVINDREL_GUI=OFF -DVINDREL_BENCHMARKS=OFF > /dev/null
cmake --build build-fuzz-cov -j "$(nproc)" --target fuzz_all > /dev/null
mkdir -p build-fuzz-cov/profiles
for t in $targets; do
  log=build-fuzz/logs/$t.log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  printf '%-18s %12s runs\n' "$t" "${execs:-?}"
  if grep -qE '^(==[0-9]+==ERROR|SUMMARY|invariant broken)' "$log"; then
    echo "    finding: see $log and build-fuzz/findings/$t/"
  fi
  prof=build-fuzz-cov/profiles/$t
  LLVM_PROFILE_FILE=$prof.profraw build-fuzz-cov/bin/"$t" -runs=0 build-fuzz/corpus/"$t" fuzz/corpus/"$t" \
    > /dev/null 2>&1 || true
  llvm-profdata-14 merge -o "$prof.profdata" "$prof.profraw"
  files=()
  for f in ${decoders[$t]}; do files+=("src/$f"); done
  llvm-cov-14 report build-fuzz-cov/bin/"$t" -instr-profile="$prof.profdata" "${files[@]}" |
    awk '$1 ~ /\.cpp$/ { printf "    %-40s functions entered %3d of %3d, regions %d of %d\n", $1, $5 - $6, $5, $2 - $3, $2 }'
done
[ "$failed" = 0 ] || { echo "fuzz: a target stopped with a finding"; exit 1; }
echo "fuzz: no findings"
