# The fuzz targets of tests/fuzz, built with clang in build/fuzz; each runs over its
# seed corpus (tests/fuzz/corpus/NAME). The whole-program targets start the program on
# a session bus of their own; the in-process ones fuzz a pure piece alone.
program_fuzz_targets=(timer_file numeric_entry dde_server report_log)
piece_fuzz_targets=(record_figures numeric_filter bus_names)
fuzz_targets=("${program_fuzz_targets[@]}" "${piece_fuzz_targets[@]}")

build_fuzzers() {
    CXX=clang++ configure_and_build fuzz -DKBX_WERROR=ON -DKBX_FUZZ=ON -DKBX_TESTS=OFF
}

# run_fuzzer NAME SECONDS CORPUS [LIBFUZZER OPTIONS...]: new inputs go to CORPUS, a
# failing input to build/fuzz/artifacts/NAME-*. Non-zero when the target failed.
run_fuzzer() {
    local name=$1 seconds=$2 corpus=$3
    shift 3
    local artifacts="$top/build/fuzz/artifacts"
    mkdir -p "$corpus" "$artifacts"
    QT_QPA_PLATFORM=offscreen \
        ASAN_OPTIONS=abort_on_error=1 \
        LSAN_OPTIONS=suppressions=$top/tests/lsan.supp:print_suppressions=0 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$top/build/fuzz/tests/fuzz/fuzz_$name" "$corpus" "$top/tests/fuzz/corpus/$name" \
        -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$artifacts/$name-" "$@"
}

# The count of inputs a finished run tried, from its log.
fuzz_runs() { sed -n 's/^stat::number_of_executed_units: *//p' "$1" | tail -n1; }
