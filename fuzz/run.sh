#!/usr/bin/env bash
# Runs the libFuzzer targets on their committed seeds, each for a fixed time:
#   fuzz/run.sh [SECONDS_PER_TARGET] [TARGET ...]      (default 60 s; targets slot_file slot_run script rtf)
# Builds them first with clang in the build folder build-fuzz (OXA_FUZZ=ON; override the folder with
# OXA_FUZZ_BUILD). Inputs that reach new code are kept in <build>/corpus/<target> for the next run; an
# input that crashes is kept in <build>/crashes and makes the script fail. Prints the executions per
# target at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(slot_file slot_run script rtf); fi
build=${OXA_FUZZ_BUILD:-build-fuzz}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DOXA_FUZZ=ON -DOXA_WERROR=ON -DBUILD_TESTING=OFF -DOXA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j2 --target "${targets[@]/#/fuzz_}"

summary=()
for target in "${targets[@]}"; do
  case $target in
    slot_file) seeds=(fuzz/corpus/slot Data); options=(-max_len=65536) ;;
    slot_run) seeds=(fuzz/corpus/slot); options=(-max_len=65536) ;;
    script) seeds=(fuzz/corpus/script tests/scenarios); options=(-max_len=8192 -dict=fuzz/script.dict) ;;
    rtf) seeds=(fuzz/corpus/rtf Data); options=(-max_len=65536 -dict=fuzz/rtf.dict) ;;
    *) echo "unknown fuzz target $target" >&2; exit 2 ;;
  esac
  corpus="$build/corpus/$target"
  mkdir -p "$corpus" "$build/crashes"
  log="$build/fuzz-$target.log"
  echo "+ fuzz_$target for $seconds s"
  status=0
  "$build/fuzz/fuzz_$target" "${options[@]}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/crashes/$target-" "$corpus" "${seeds[@]}" >"$log" 2>&1 ||
    status=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  summary+=("fuzz_$target: ${executions:-?} executions in $seconds s, exit status $status")
  if [ "$status" -ne 0 ]; then
    tail -40 "$log" >&2
    printf '%s\n' "${summary[@]}" >&2
    exit 1
  fi
done
printf '%s\n' "${summary[@]}"
