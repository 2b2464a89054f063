#!/bin/sh
# Fuzzes the driver with what a scanner sends, then the network scanner server's reader of scan
# settings with what a client sends, for SECONDS (default 60) each: builds the `fuzz`
# preset (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer), writes the seed
# corpus from clean simulator transcripts and runs the target. A crash, leak, out-of-bounds
# access, undefined behaviour or hang ends the run with a non-zero status and leaves the input
# in build/fuzz/findings/.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build/fuzz

[ -f "$build/CMakeCache.txt" ] || cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"

mkdir -p "$build/seeds" "$build/corpus" "$build/findings"
"$build/fuzz/fuzz_seed_transcripts" "$build/seeds"

# New inputs go to corpus/ (kept between runs on one machine); the seeds are read only.
"$build/fuzz/tarnwick_fuzz" -dict=fuzz/tarnwick.dict -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/findings/" "$build/corpus" "$build/seeds"

mkdir -p "$build/settings-corpus"
exec "$build/fuzz/tarnwick_scan_settings_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=8192 -print_final_stats=1 -artifact_prefix="$build/findings/settings-" "$build/settings-corpus" \
  fuzz/scan_settings_seeds
