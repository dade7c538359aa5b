# Shared compile settings of every target.
add_library(quarn_build INTERFACE)
target_include_directories(quarn_build INTERFACE ${PROJECT_SOURCE_DIR})
# Log entries and assertion texts name files relative to the repository, whatever folder it was
# cloned into (it also keeps absolute build paths out of the binaries).
target_compile_options(quarn_build INTERFACE -Wall -Wextra -Wno-unused-parameter -fno-strict-aliasing
                                             -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
target_link_libraries(quarn_build INTERFACE Threads::Threads)
# Warnings as errors (QUARN_WARNINGS_AS_ERRORS), except in targets of code another tool writes
# (QUARN_FOREIGN_CODE). Headers found on system include paths (Debian's libraries) never warn.
if(QUARN_WARNINGS_AS_ERRORS)
    target_compile_options(quarn_build INTERFACE $<$<NOT:$<BOOL:$<TARGET_PROPERTY:QUARN_FOREIGN_CODE>>>:-Werror>)
endif()
# No floating-point contraction, for every compiler, build type and target: a fused multiply-add rounds
# once where a multiply and an add round twice, so a compiler free to fuse (g++ by default, clang and every
# arm64 compiler within an expression) changes the simulation's bits with the target's instruction set
# (the sample run's hash is the check). No fast-math either, for the same reason.
target_compile_options(quarn_build INTERFACE -ffp-contract=off)
if(QUARN_SHARED_LIBRARIES)
    # A library's calls and global accesses within itself go direct, as in a static link, rather than
    # through its PLT and GOT (no library's definition is meant to be replaced at load time).
    target_compile_options(quarn_build INTERFACE
                           $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>:-fno-semantic-interposition>)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # g++ declares the sized forms of operator delete in C++14 and later; clang 14 only with the first
    # flag. The generated registration and call lists fold over more entries than clang's default
    # bracket depth of 256.
    target_compile_options(quarn_build INTERFACE -fsized-deallocation -fbracket-depth=1024)
endif()
if(QUARN_SANITIZE)
    # Without QUARN_TEST_CODE_UBSAN, test code (QUARN_TEST_CODE, see quarn_test_options) goes without
    # UndefinedBehaviorSanitizer: the option must follow the sanitizer list to take effect.
    target_compile_options(quarn_build INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                 -fno-sanitize-recover=undefined
                           $<$<AND:$<NOT:$<BOOL:${QUARN_TEST_CODE_UBSAN}>>,$<BOOL:$<TARGET_PROPERTY:QUARN_TEST_CODE>>>:-fno-sanitize=undefined>)
    target_link_options(quarn_build INTERFACE -fsanitize=address,undefined)
    target_compile_definitions(quarn_build INTERFACE QUARN_ADDRESS_SANITIZER=1)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # Relative to the build folder where Ninja runs every compile from there: the compile cache
        # keys on the option as written, and an absolute path would keep every other clone or
        # worktree from sharing the cache (CCACHE_BASEDIR rewrites include paths, not this one).
        set(ignorelist ${PROJECT_SOURCE_DIR}/cmake/clang-ubsan-ignorelist.txt)
        if(CMAKE_GENERATOR MATCHES "Ninja")
            file(RELATIVE_PATH ignorelist ${CMAKE_BINARY_DIR} ${ignorelist})
        endif()
        target_compile_options(quarn_build INTERFACE -fsanitize-ignorelist=${ignorelist})
    endif()
endif()
if(QUARN_TSAN)
    target_compile_options(quarn_build INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(quarn_build INTERFACE -fsanitize=thread)
    target_compile_definitions(quarn_build INTERFACE QUARN_THREAD_SANITIZER=1)
endif()
if(QUARN_FUZZ)
    # clang 14 cannot emit a coroutine compiled with both UBSan's function-type check and libFuzzer's
    # coverage counters ("Cannot represent a difference across sections"); the fuzz build leaves that
    # one check to the tests' build, which keeps it.
    target_compile_options(quarn_build INTERFACE -fno-sanitize=function)
endif()
if(QUARN_FUZZ AND QUARN_FUZZ_COVERAGE STREQUAL "ALL")
    # libFuzzer's coverage instrumentation in every target but those that set QUARN_NO_COVERAGE.
    target_compile_options(quarn_build INTERFACE
                           $<$<NOT:$<BOOL:$<TARGET_PROPERTY:QUARN_NO_COVERAGE>>>:-fsanitize=fuzzer-no-link>)
elseif(QUARN_FUZZ)
    # Only in the fuzz targets' own code (QUARN_FUZZ_CODE, set in Tests/Fuzz/CMakeLists.txt).
    target_compile_options(quarn_build INTERFACE $<$<BOOL:$<TARGET_PROPERTY:QUARN_FUZZ_CODE>>:-fsanitize=fuzzer-no-link>)
endif()
if(QUARN_OVERRIDE_NEW_DELETE)
    target_compile_definitions(quarn_build INTERFACE QUARN_OVERRIDE_NEW_DELETE=1)
endif()

# Extra compile options of test code only. The test script compiles tests at -O0 (and so the
# libraries, but under ThreadSanitizer, where they stay at -O1): sanitizer-checked test bodies cost
# far more to optimise than they gain.
set(QUARN_TEST_COMPILE_OPTIONS "" CACHE STRING "Extra compile options of test executables (e.g. -O0)")
# quarn_test_options(<target>): the compile settings of a test executable or its main. Test code goes
# without libFuzzer's coverage instrumentation (QUARN_NO_COVERAGE): no fuzzer runs it, and clang 14
# cannot compile a coroutine that is not an instance member function under it together with UBSan's
# function-type check ("Cannot represent a difference across sections").
function(quarn_test_options TARGET)
    target_compile_options(${TARGET} PRIVATE ${QUARN_TEST_COMPILE_OPTIONS})
    set_target_properties(${TARGET} PROPERTIES QUARN_NO_COVERAGE ON QUARN_TEST_CODE ON)
    # The tests' shared precompiled header, in every target that uses GoogleTest (quarn_test_headers).
    get_target_property(libraries ${TARGET} LINK_LIBRARIES)
    if("GTest::gtest" IN_LIST libraries)
        quarn_use_precompiled_header(QuarnTestHeaders ${TARGET})
    endif()
endfunction()

# Shared precompiled headers (QUARN_PRECOMPILED_HEADERS): the standard headers, and for test code
# GoogleTest's and gMock's, parsed (and, by clang, their templates instantiated) once for a whole group
# of targets instead of once a unit (docs/ci.md: a fifth to a quarter of a test unit, half of a fuzz
# target). One header serves a group because its targets compile alike (the same language, sanitizer,
# optimisation and warning options); clang and g++ both take it in a unit that defines macros the header
# was made without, and these headers test none of the project's. A header either compiler refuses is a
# warning (-Winvalid-pch, an error where warnings are). Files still include what they use: the header
# check compiles each one alone without the header, and leaves to the build only a source whose header
# holds nothing but its own includes (Tools/HeaderCheck/build_units.py).
option(QUARN_PRECOMPILED_HEADERS "Test code, fuzz targets and registration parts share precompiled headers" ON)
# The headers a precompiled header includes keep their warnings: CMake's default first line makes each of
# them a system header, which would silence warnings in the templates a registration part instantiates.
# The standard and GoogleTest headers are system headers by their folders anyway.
set(CMAKE_PCH_PROLOGUE "")
set(QUARN_PRECOMPILED_STANDARD_HEADERS <algorithm> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
    <filesystem> <fstream> <functional> <iterator> <limits> <map> <memory> <mutex> <optional> <random> <set> <string>
    <thread> <utility> <vector>)
# quarn_precompiled_header(<target> <headers...>): <target>, an object library whose one unit makes the
# precompiled header of <headers> that the group's targets take with quarn_use_precompiled_header. Its
# compile settings are set by the caller as the group's are. Without QUARN_PRECOMPILED_HEADERS no target
# is made.
function(quarn_precompiled_header TARGET)
    if(NOT QUARN_PRECOMPILED_HEADERS)
        return()
    endif()
    # Written only when it changes, so a new configuration compiles nothing again.
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${TARGET}.cpp
         CONTENT "// The unit that makes the precompiled header of ${TARGET}.\n")
    add_library(${TARGET} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${TARGET}.cpp)
    quarn_precompile_headers(${TARGET} ${ARGN})
endfunction()
# quarn_precompile_headers(<target> <headers...>): <target>'s units compile with one precompiled header
# of <headers>.
function(quarn_precompile_headers TARGET)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # No time stamps of the headers in it: the compile cache takes clang's header only without them.
        target_compile_options(${TARGET} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
    target_precompile_headers(${TARGET} PRIVATE ${ARGN})
endfunction()
# quarn_use_precompiled_header(<header target> <targets...>): the targets compile with that header, when
# it was made.
function(quarn_use_precompiled_header HEADER)
    if(TARGET ${HEADER})
        foreach(target IN LISTS ARGN)
            if(NOT target STREQUAL HEADER)
                target_precompile_headers(${target} REUSE_FROM ${HEADER})
            endif()
        endforeach()
    endif()
endfunction()
# The header of every GoogleTest executable's and test library's units (quarn_test_options).
macro(quarn_test_headers)
    if(QUARN_BUILD_TESTS)
        quarn_precompiled_header(QuarnTestHeaders <gtest/gtest.h> <gmock/gmock.h> ${QUARN_PRECOMPILED_STANDARD_HEADERS})
        if(TARGET QuarnTestHeaders)
            target_link_libraries(QuarnTestHeaders PRIVATE quarn_build GTest::gtest GTest::gmock)
            quarn_test_options(QuarnTestHeaders)
        endif()
    endif()
endmacro()

# Compile options of the generated script registrations (in the Generated/ folders of their
# libraries, each a unit of its own outside the unity batches). The test script builds them at -O0:
# tests gain nothing from fast registration code, and each part of a module still instantiates the
# thunks and factories of its classes' hundreds of methods. Release builds leave them as every other
# source.
set(QUARN_GENERATED_COMPILE_OPTIONS "" CACHE STRING "Compile options of the generated script registrations (e.g. -O0)")

# quarn_registration_parts(<target> <out: the parts> <registrations...> DEPS <libraries...>): the parts of a
# module cut in two or more (<module>Unit<n>.cpp) each include all of its headers, most of a part's compile
# at -O0 (docs/ci.md). With clang they build in an object library of their own (CMake precompiles for a whole
# target) whose precompiled header holds the includes every part has, with the library's dependencies,
# definitions, include folders and position-independent code. g++ reads such a header whole (the game's
# 244 MB), and its parts took as long with one. Returns the parts moved there.
function(quarn_registration_parts TARGET OUT)
    cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
    set(parts ${A_UNPARSED_ARGUMENTS})
    list(FILTER parts INCLUDE REGEX "Unit[0-9]+\\.cpp$")
    list(LENGTH parts count)
    set(${OUT} "" PARENT_SCOPE)
    if(count LESS 2 OR NOT QUARN_PRECOMPILED_HEADERS OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        return()
    endif()
    set(common "")
    foreach(part IN LISTS parts)
        file(STRINGS ${part} includes REGEX "^#include \"[^\"]+\"$")
        if(NOT common)
            set(common ${includes})
        else()
            set(missing ${common})
            list(REMOVE_ITEM missing ${includes})
            if(missing)
                list(REMOVE_ITEM common ${missing})
            endif()
        endif()
    endforeach()
    list(TRANSFORM common REPLACE "^#include \"([^\"]+)\"$" "<\\1>")
    set(object ${TARGET}Registration)
    add_library(${object} OBJECT ${parts})
    target_link_libraries(${object} PRIVATE quarn_build ${A_DEPS})
    target_compile_definitions(${object} PRIVATE $<TARGET_PROPERTY:${TARGET},COMPILE_DEFINITIONS>)
    target_include_directories(${object} PRIVATE $<TARGET_PROPERTY:${TARGET},INCLUDE_DIRECTORIES>)
    target_compile_options(${object} PRIVATE ${QUARN_GENERATED_COMPILE_OPTIONS})
    set_target_properties(${object} PROPERTIES UNITY_BUILD OFF)
    if(QUARN_LIBRARY_KIND STREQUAL "SHARED")
        # What quarn_build gives a shared library's own units.
        set_target_properties(${object} PROPERTIES POSITION_INDEPENDENT_CODE ON)
        target_compile_options(${object} PRIVATE -fno-semantic-interposition)
    endif()
    quarn_precompile_headers(${object} ${common})
    target_sources(${TARGET} PRIVATE $<TARGET_OBJECTS:${object}>)
    set(${OUT} ${parts} PARENT_SCOPE)
endfunction()

# The layer order. Libraries are declared lowest first; each one's rank is its place in that order,
# and a library may include and link only libraries of a lower rank. Each library is declared with
# its folder, whose files (outside Tests/ folders) are its own, so a file's folder tells its library.
# The file map written below lets Tools/LayerCheck find the library of every source and header and
# check the folders (one library's files in each, named for it) and the areas of a library with an
# area order.
set(QUARN_LAYER_FILE ${CMAKE_BINARY_DIR}/QuarnLayers.txt)
file(WRITE ${QUARN_LAYER_FILE} "# rank library files...; the folder and areas of each library (written by cmake/QuarnArea.cmake)\n")
set_property(GLOBAL PROPERTY QUARN_AREA_COUNT 0)
set_property(GLOBAL PROPERTY QUARN_CLAIMED_FILES "")
set_property(GLOBAL PROPERTY QUARN_LIBRARY_FOLDERS "")

function(quarn_record_layer TARGET)
    get_property(count GLOBAL PROPERTY QUARN_AREA_COUNT)
    math(EXPR count "${count} + 1")
    set_property(GLOBAL PROPERTY QUARN_AREA_COUNT ${count})
    set_property(GLOBAL PROPERTY QUARN_RANK_${TARGET} ${count})
    set(relative "")
    foreach(file IN LISTS ARGN)
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${file})
        list(APPEND relative ${rel})
    endforeach()
    list(JOIN relative " " joined)
    file(APPEND ${QUARN_LAYER_FILE} "${count} ${TARGET} ${joined}\n")
endfunction()

# Records a library's folder. A folder lying inside an earlier library's folder, or holding one, is
# refused: every library has a folder of its own beside the others, so no folder's files go to two
# libraries and a file's path names its library.
function(quarn_declare_folder TARGET FOLDER)
    get_property(declared GLOBAL PROPERTY QUARN_LIBRARY_FOLDERS)
    if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${FOLDER})
        message(FATAL_ERROR "${TARGET}: ${FOLDER} is not a folder (a library is declared by its whole folder)")
    endif()
    foreach(other IN LISTS declared)
        get_property(owner GLOBAL PROPERTY QUARN_FOLDER_OWNER_${other})
        if(FOLDER STREQUAL other)
            message(FATAL_ERROR "${TARGET}: ${FOLDER} is already the folder of ${owner} (one library per folder)")
        elseif(FOLDER MATCHES "^${other}/")
            message(FATAL_ERROR "${TARGET}: ${FOLDER} lies in ${other}, the folder of ${owner}: give ${TARGET} a "
                                "folder of its own beside it (docs/layers.md)")
        elseif(other MATCHES "^${FOLDER}/")
            message(FATAL_ERROR "${TARGET}: ${FOLDER} holds ${other}, the folder of ${owner}: give ${TARGET} a "
                                "folder of its own beside it (docs/layers.md)")
        endif()
    endforeach()
    set_property(GLOBAL PROPERTY QUARN_FOLDER_OWNER_${FOLDER} ${TARGET})
    set_property(GLOBAL APPEND PROPERTY QUARN_LIBRARY_FOLDERS ${FOLDER})
    file(APPEND ${QUARN_LAYER_FILE} "folders ${TARGET} ${FOLDER}\n")
endfunction()

# Fails the configuration when a library names a dependency declared after it: that would be an
# upward link in the layer order.
function(quarn_check_deps TARGET)
    foreach(dep IN LISTS ARGN)
        if(dep MATCHES "^Quarn" AND NOT TARGET ${dep})
            message(FATAL_ERROR "${TARGET} depends on ${dep}, which is not declared before it: a library may "
                                "only depend on libraries below it in the layer order (docs/layers.md)")
        endif()
    endforeach()
endfunction()

# Sources a unity unit of test code, the thread tests and the player's targets joins: 64, as the
# libraries, for the same reason (docs/ci.md), so a test file too keeps its local names (fixtures, helpers,
# statics) in a namespace of its own. A folder for work on a few tests may take fewer
# (-DQUARN_UNITY_BATCH_SIZE=16: a change recompiles a smaller unit).
set(QUARN_UNITY_BATCH_SIZE 64 CACHE STRING "Sources in a unity unit of test code, thread tests and the player")
# Sources a unity unit of an area's library joins, unless the area names its own number (UNITY_BATCH_SIZE
# below): a unit compiles its shared headers and their inline code once, so fewer, larger units cost less
# CPU (64 in place of 16: g++ 21% less, clang 8%; docs/ci.md), and on two cores that decides the build's
# length, not its parallelism. A file shares its unit with up to 63 others, so it keeps its local names in a
# namespace of its own.
set(QUARN_LIBRARY_UNITY_BATCH_SIZE 64)

# quarn_area(<target> <folder>
#            [AREAS folders...]   the library's areas, sub-folders of <folder> in their order, lowest
#                                 first: a file includes only files of its own area or an earlier one,
#                                 and the files at the folder's top sit above them (Tools/LayerCheck);
#                                 a word ending in ":" starts a band of the areas after it, and a
#                                 library with bands includes only its own band's areas and lower ones
#            [DEPS targets...] [TEST_DEPS targets...] [TEST_SHARDS n] [UNITY_BATCH_SIZE n] [NO_UNITY] [NO_TESTS])
# Builds the files of <folder>, outside its Tests/ folders, into a library, and every .cpp of its
# Tests/ folders into <target>Tests, registered with ctest as <target> (or as TEST_SHARDS shards, see
# quarn_add_test). A library's generated sources
# sit in a Generated/ sub-folder of its folder.
# The library is static, or shared with QUARN_SHARED_LIBRARIES (both sanitizer builds: a static link
# copied most of the engine's sanitizer code into each test executable, about 70 of some 430 MB, 33 GB
# in all, in the tests' build and 43 of about 283 MB, 12 GB, in the ThreadSanitizer build; shared, the
# folders take about 3.8 and 1.4 GB). Nothing relies on what a
# static link leaves out: the libraries' registrations run from the generated lists' plain calls.
# NO_UNITY keeps one object file per source, so a static link pulls in only the files it uses.
# UNITY_BATCH_SIZE joins that many of the library's sources in a unity unit, in place of
# QUARN_LIBRARY_UNITY_BATCH_SIZE. Its tests keep QUARN_UNITY_BATCH_SIZE.
function(quarn_area TARGET DIR)
    cmake_parse_arguments(A "NO_UNITY;NO_TESTS" "TEST_SHARDS;UNITY_BATCH_SIZE" "DEPS;TEST_DEPS;AREAS" ${ARGN})
    if(NOT A_UNITY_BATCH_SIZE)
        set(A_UNITY_BATCH_SIZE ${QUARN_LIBRARY_UNITY_BATCH_SIZE})
    endif()
    if(A_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "quarn_area(${TARGET}): unknown arguments ${A_UNPARSED_ARGUMENTS} (a library is one "
                            "folder, holding no other library's folder)")
    endif()
    quarn_check_deps(${TARGET} ${A_DEPS})
    quarn_declare_folder(${TARGET} ${DIR})
    if(A_AREAS)
        set(bare ${A_AREAS})
        list(FILTER bare EXCLUDE REGEX ":$")
        list(JOIN bare " " areas)
        file(APPEND ${QUARN_LAYER_FILE} "areas ${TARGET} ${areas}\n")
        if(NOT "${bare}" STREQUAL "${A_AREAS}")
            list(JOIN A_AREAS " " bands)
            file(APPEND ${QUARN_LAYER_FILE} "bands ${TARGET} ${bands}\n")
        endif()
    endif()
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${DIR}/*.cpp ${PROJECT_SOURCE_DIR}/${DIR}/*.h
         ${PROJECT_SOURCE_DIR}/${DIR}/*.inl)

    set(tests ${files})
    list(FILTER files EXCLUDE REGEX "/Tests/")
    list(FILTER tests INCLUDE REGEX "/Tests/.*\\.cpp$")
    set_property(GLOBAL APPEND PROPERTY QUARN_CLAIMED_FILES ${files})
    quarn_record_layer(${TARGET} ${files})

    set(sources ${files})
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(NOT sources)
        # An area without sources (a module folder with only its build file) still links as an
        # (empty) library, so the layer order and the DEPS lists need no special case.
        set(sources ${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_empty.cpp)
        file(WRITE ${sources} "// ${TARGET} has no sources\n")
    endif()
    # The script registrations: the sources of a Generated/ folder that the registration generator wrote. Each
    # builds as a unit of its own, outside the unity batches: the generator cuts a module of many classes into
    # parts so that they compile in parallel (a batch would join them again), and their options would not reach
    # a batch. A module's parts go to an object library of their own (quarn_registration_parts).
    set(registrations "")
    foreach(source IN LISTS sources)
        if(source MATCHES "/Generated/[^/]*\\.cpp$")
            file(STRINGS ${source} first_line LIMIT_COUNT 1)
            if(first_line MATCHES "^// Generated by Tools/ScriptRegistrationGenerator/")
                list(APPEND registrations ${source})
            endif()
        endif()
    endforeach()
    add_library(${TARGET} ${QUARN_LIBRARY_KIND})
    quarn_registration_parts(${TARGET} parts ${registrations} DEPS ${A_DEPS})
    if(parts)
        list(REMOVE_ITEM sources ${parts})
        list(REMOVE_ITEM registrations ${parts})
    endif()
    if(registrations)
        set_source_files_properties(${registrations} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        if(QUARN_GENERATED_COMPILE_OPTIONS)
            set_source_files_properties(${registrations} PROPERTIES COMPILE_OPTIONS "${QUARN_GENERATED_COMPILE_OPTIONS}")
        endif()
    endif()
    target_sources(${TARGET} PRIVATE ${sources})
    target_link_libraries(${TARGET} PUBLIC quarn_build ${A_DEPS})
    if(A_NO_UNITY)
        set_target_properties(${TARGET} PROPERTIES UNITY_BUILD OFF)
    else()
        set_target_properties(${TARGET} PROPERTIES UNITY_BUILD ${QUARN_UNITY} UNITY_BUILD_BATCH_SIZE ${A_UNITY_BATCH_SIZE})
    endif()

    if(QUARN_BUILD_TESTS AND tests AND NOT A_NO_TESTS)
        add_executable(${TARGET}Tests ${tests})
        target_link_libraries(${TARGET}Tests PRIVATE ${TARGET} ${A_TEST_DEPS} QuarnTestMain GTest::gtest GTest::gmock)
        quarn_test_options(${TARGET}Tests)
        set_target_properties(${TARGET}Tests PROPERTIES UNITY_BUILD ${QUARN_UNITY} UNITY_BUILD_BATCH_SIZE ${QUARN_UNITY_BATCH_SIZE})
        quarn_add_test(${TARGET} ${TARGET}Tests SHARDS ${A_TEST_SHARDS})
    endif()
endfunction()

# quarn_fail_on_sanitizer_faults(<test>...): the ctest entries fail when their output shows
# LeakSanitizer's own machinery failing: its tracer (the thread that stops the others to read their
# stacks) faulted, or the check gave up. That exit read no leak, and a status does not always tell: a
# child's status that its test does not check, or one expected to be 1 anyway. Every add_test of the
# tree calls it (ctest sets a test's properties only in the folder that added it).
set(QUARN_SANITIZER_FAULT_PATTERNS "Tracer caught signal" "LeakSanitizer has encountered a fatal error")
function(quarn_fail_on_sanitizer_faults)
    set_tests_properties(${ARGN} PROPERTIES FAIL_REGULAR_EXPRESSION "${QUARN_SANITIZER_FAULT_PATTERNS}")
endfunction()

# Each entry runs through scripts/lib/test-entry.sh, which runs an executable once more when LeakSanitizer's
# tracer faulted at a process's exit (its own crash, not a test's), and lets the second run decide.
set(QUARN_TEST_ENTRY bash ${PROJECT_SOURCE_DIR}/scripts/lib/test-entry.sh)
# Every entry keeps Mesa's shader disk cache in one folder of the build (each test executable's home is
# its own, so each process compiled every shader with LLVM again): a drawing run of the player costs a
# fifth less, and the pixels are the same (the cache holds what the compiler made of the same shader).
set(QUARN_TEST_MESA_SHADER_CACHE ${CMAKE_BINARY_DIR}/mesa-shader-cache)
# quarn_add_test(<name> <executable> [SHARDS <n>] [ENVIRONMENT <NAME=value>...]): registers the
# executable's tests with ctest as <name>, or with SHARDS as <name>/1 to <name>/<n>, each running every
# n-th test (GoogleTest's sharding variables). The few executables whose tests take most of a run are
# cut this way so that two cores share them, and ctest starts their shards first (COST): on two cores
# the player's tests alone were two thirds of the tests' wall time.
function(quarn_add_test NAME EXECUTABLE)
    cmake_parse_arguments(A "" "SHARDS" "ENVIRONMENT" ${ARGN})
    list(APPEND A_ENVIRONMENT MESA_SHADER_CACHE_DIR=${QUARN_TEST_MESA_SHADER_CACHE})
    if(NOT A_SHARDS OR A_SHARDS LESS 2)
        add_test(NAME ${NAME} COMMAND ${QUARN_TEST_ENTRY} $<TARGET_FILE:${EXECUTABLE}> --gtest_brief=1)
        set_tests_properties(${NAME} PROPERTIES TIMEOUT 900)
        quarn_fail_on_sanitizer_faults(${NAME})
        if(A_ENVIRONMENT)
            set_tests_properties(${NAME} PROPERTIES ENVIRONMENT "${A_ENVIRONMENT}")
        endif()
        return()
    endif()
    foreach(shard RANGE 1 ${A_SHARDS})
        math(EXPR index "${shard} - 1")
        set(environment ${A_ENVIRONMENT} GTEST_TOTAL_SHARDS=${A_SHARDS} GTEST_SHARD_INDEX=${index})
        add_test(NAME ${NAME}/${shard} COMMAND ${QUARN_TEST_ENTRY} $<TARGET_FILE:${EXECUTABLE}> --gtest_brief=1)
        set_tests_properties(${NAME}/${shard} PROPERTIES TIMEOUT 900 COST 1000 ENVIRONMENT "${environment}")
        quarn_fail_on_sanitizer_faults(${NAME}/${shard})
    endforeach()
endfunction()

# The player executable and other programs sit above every library.
function(quarn_program_layer NAME DIR)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${DIR}/*.cpp ${PROJECT_SOURCE_DIR}/${DIR}/*.h)
    list(FILTER files EXCLUDE REGEX "/Tests/")
    get_property(claimed GLOBAL PROPERTY QUARN_CLAIMED_FILES)
    if(claimed)
        list(REMOVE_ITEM files ${claimed})  # the libraries in its sub-folders
    endif()
    quarn_record_layer(${NAME} ${files})
    file(APPEND ${QUARN_LAYER_FILE} "folders ${NAME} ${DIR}\n")
endfunction()

# quarn_executables_new_delete(<folder>): links the global operator new and delete (QuarnNewDelete, whole)
# into every executable declared in the folder and its sub-folders (shared libraries only; see
# QuarnNewDelete in CMakeLists.txt).
function(quarn_executables_new_delete FOLDER)
    get_property(targets DIRECTORY ${FOLDER} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,QuarnNewDelete>")
        endif()
    endforeach()
    get_property(folders DIRECTORY ${FOLDER} PROPERTY SUBDIRECTORIES)
    foreach(folder IN LISTS folders)
        quarn_executables_new_delete(${folder})
    endforeach()
endfunction()
