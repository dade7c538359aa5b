# shellcheck shell=bash
# Sourced by scripts/test and scripts/stress-tests: the one configuration of their sanitizer build
# folders, the compile cache's path rules and the sanitizers' start-up settings. Both scripts use one
# build folder, so they must configure it alike: a cached option one of them left out would keep
# whatever the folder was made with, and a first run of the other would build the tests differently
# (and rebuild them once the next time the first one ran).

# A compile cache kept outside the tree serves every clone: paths inside the tree are made relative
# (CCACHE_BASEDIR) and the build folder is left out of the key (debug information names it). The test
# units compile with a precompiled header (cmake/QuarnArea.cmake), which ccache caches only with the
# sloppiness below: it cannot see the header's macros or whether its code reads the time (no source of
# the tree does). The header itself names the clone's folder, so a test unit hits entries of its own
# folder's builds only.
use_compile_cache() {
    if command -v ccache >/dev/null; then
        export CCACHE_DIR=${CCACHE_DIR:-${HOME:-/root}/.cache/ccache}
        export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
        export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
        export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros}
    fi
}

# Every program the scripts start takes its heap in transparent huge pages where the kernel gives them on
# request (transparent_hugepage "madvise", Debian's default; "always" gives them anyway): the compilers walk
# large graphs of small allocations, and with fewer TLB misses a unit costs about a tenth less CPU, its object
# byte for byte the same (docs/ci.md). A tunable older C libraries do not know is ignored; the sanitizers'
# allocators in the tests do not read it. A value the caller gave for it wins.
use_huge_page_heaps() {
    case ":${GLIBC_TUNABLES:-}:" in
        *:glibc.malloc.hugetlb=*) ;;
        *) export GLIBC_TUNABLES=${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1 ;;
    esac
}

# configure_sanitizer_build <folder> <sanitizer option>: a debug build without benchmarks; the option
# is QUARN_SANITIZE (AddressSanitizer + UndefinedBehaviorSanitizer) or QUARN_TSAN. Test code and the
# generated script registrations compile at -O0 (see QUARN_TEST_COMPILE_OPTIONS and
# QUARN_GENERATED_COMPILE_OPTIONS in cmake/QuarnArea.cmake); the libraries compile at -O1 under both, so
# every test runs the engine's code as an optimiser leaves it (-O0 hides what undefined behaviour does
# once optimised: a smashed stack, reads of padding), the level AddressSanitizer's guide recommends.
# Under AddressSanitizer + UndefinedBehaviorSanitizer it costs the library units twice the CPU of -O0
# and gives most of it back in the tests, which run in half the time (docs/ci.md).
# In the AddressSanitizer + UndefinedBehaviorSanitizer build, test code and the generated script
# registrations compile without line tables (-g0: about a tenth of each test unit and of each
# registration part, docs/ci.md), so a report's frame there names its function without its line (a
# registration's functions are one a class, named for it). It keeps UndefinedBehaviorSanitizer (QUARN_TEST_CODE_UBSAN stays on): a
# test helper's undefined behaviour is a fault the tests must show, as one did on a fresh machine.
# The AddressSanitizer + UndefinedBehaviorSanitizer build compiles with clang 14 when it is installed
# (scripts/install-deps installs it; QUARN_ASAN_CXX=g++ or another compiler overrides): under both
# sanitizers clang took about half the CPU of g++ for the same unit when measured at -O0 (its code
# generation costs a third of g++'s), and that build is most of a cold CI run. The ThreadSanitizer build stays with
# g++ (the system compiler), so CI still compiles every library with both compilers.
# With clang the AddressSanitizer + UndefinedBehaviorSanitizer build is also a fuzz build (QUARN_FUZZ:
# every fuzz executable, the libFuzzer-linked fuzzer too), so CI builds each fuzz target with the fuzzing
# flags. The coverage instrumentation goes into the fuzz targets' own code only
# (QUARN_FUZZ_COVERAGE=FUZZ_TARGETS): in every library it cost a sixth of each unit and a quarter of each
# script registration, for a build that only replays the corpora; scripts/fuzz builds its own folder
# with every library instrumented.
# Both builds make the engine's libraries shared (QUARN_SHARED_LIBRARIES, see quarn_area in
# cmake/QuarnArea.cmake): linked statically, the tests' executables took about 33 GB and the
# ThreadSanitizer build's 43 thread-test executables 12 GB of its 15 (1.4 GB shared, docs/ci.md).
# It compiles for a target with fused multiply-add (-mfma, on an x86-64 processor that has it; every
# arm64 processor has it): the build then could contract floating point, and the sample run's hash,
# which CI checks against the README's, shows that nothing does (cmake/QuarnArea.cmake turns
# contraction off).
# Compiler warnings in the project's own code are errors (QUARN_WARNINGS_AS_ERRORS) in clang's build of the
# whole tree and in g++'s ThreadSanitizer build of the thread tests, so a new warning from either compiler
# fails scripts/test. An AddressSanitizer build with g++ (QUARN_ASAN_CXX, or no clang) keeps them warnings:
# g++ warns in tests across the tree that no checked g++ build compiles (gtest fixtures in unnamed
# namespaces under unity builds, unbraced ifs around assertions).
configure_sanitizer_build() {
    local level=-O1 compilers=() werror=ON test_options=-O0 test_ubsan=ON generated_options=-O0
    if [ "$2" = QUARN_SANITIZE ]; then
        test_options="-O0;-g0"
        generated_options="-O0;-g0"
        if [ "$(uname -m)" = x86_64 ] && grep -qw fma /proc/cpuinfo 2>/dev/null; then
            level="-O1 -mfma"
        fi
        local cxx=${QUARN_ASAN_CXX:-$(command -v clang++-14 || echo c++)}
        case "$cxx" in
            *clang++*) compilers=(-DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="${cxx/clang++/clang}" -DQUARN_FUZZ=ON
                                  -DQUARN_FUZZ_COVERAGE=FUZZ_TARGETS) ;;
            *) compilers=(-DCMAKE_CXX_COMPILER="$cxx" -DQUARN_FUZZ=OFF) werror=OFF ;;
        esac
        # A folder made with another compiler starts again: cmake would drop the cache and with it
        # every option given here.
        local made_with
        made_with=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$1/CMakeCache.txt" 2>/dev/null || true)
        if [ -n "$made_with" ] && [ "$(readlink -f "$made_with")" != "$(readlink -f "$(command -v "$cxx")")" ]; then
            rm -rf "$1/CMakeCache.txt" "$1/CMakeFiles"
        fi
    fi
    cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${compilers[@]}" -DCMAKE_CXX_FLAGS="$level" \
          -DCMAKE_CXX_FLAGS_DEBUG="-g1" "-D$2=ON" -DQUARN_BUILD_BENCHMARKS=OFF -DQUARN_TEST_COMPILE_OPTIONS="$test_options" \
          -DQUARN_GENERATED_COMPILE_OPTIONS="$generated_options" -DQUARN_WARNINGS_AS_ERRORS=$werror \
          -DQUARN_SHARED_LIBRARIES=ON -DQUARN_TEST_CODE_UBSAN=$test_ubsan >/dev/null
}

# Before the test runs (not the build, whose data builder runs with the sanitizers' own defaults):
# the sanitizers' settings unless the caller gave others, and sanitizer_launcher, the prefix of every
# test run. Leak detection is on: a test, a fuzz replay or a run that leaks fails at its exit. g++ 12's
# sanitizers can fail at start-up when the kernel randomises more than 28 bits of mmap addresses; the
# launcher runs without address randomisation then. A report names files and lines through LLVM's
# symbolizer (llvm-14, from scripts/install-deps), which Debian puts on the PATH only as
# llvm-symbolizer-14, a name the sanitizers do not take for it: ASAN_SYMBOLIZER_PATH gives them the
# program itself.
# shellcheck disable=SC2034 # sanitizer_launcher is read by the sourcing script
prepare_sanitizer_runs() {
    sanitizer_launcher=()
    if [ "$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 28)" -gt 28 ]; then
        sanitizer_launcher=(setarch "$(uname -m)" -R)
    fi
    if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ]; then
        local symbolizer
        symbolizer=$(command -v llvm-symbolizer || command -v llvm-symbolizer-14 || true)
        if [ -n "$symbolizer" ]; then
            ASAN_SYMBOLIZER_PATH=$(readlink -f "$symbolizer")
            export ASAN_SYMBOLIZER_PATH
        fi
    fi
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
}
