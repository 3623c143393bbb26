# Builds the fuzz targets of fuzz/ with clang when clang and its fuzzer runtime are there, and
# runs each for a few seconds as a test. scripts/fuzz.sh runs them for longer.
# VORBEL_FUZZ=OFF leaves them out (the sanitizer build does: it tests the product instead).
option(VORBEL_FUZZ "Build the fuzz targets when clang with libFuzzer is present" ON)
set(VORBEL_FUZZ_SECONDS 4 CACHE STRING "How long each fuzz test runs")
if(NOT VORBEL_FUZZ)
    return()
endif()
find_program(VORBEL_FUZZ_CXX NAMES clang++ clang++-14)
if(NOT VORBEL_FUZZ_CXX)
    message(STATUS "Fuzz targets: no clang++, left out")
    return()
endif()
set(probe_dir ${CMAKE_BINARY_DIR}/fuzz-probe)
file(WRITE ${probe_dir}/probe.cpp
    "#include <cstddef>\n#include <cstdint>\nextern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t *, std::size_t) { return 0; }\n")
execute_process(COMMAND ${VORBEL_FUZZ_CXX} -fsanitize=fuzzer,address,undefined ${probe_dir}/probe.cpp -o ${probe_dir}/probe
    RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
if(NOT probe_result EQUAL 0)
    message(STATUS "Fuzz targets: ${VORBEL_FUZZ_CXX} has no fuzzer runtime, left out")
    return()
endif()
message(STATUS "Fuzz targets: built with ${VORBEL_FUZZ_CXX}")

include(ExternalProject)
set(fuzz_dir ${CMAKE_BINARY_DIR}/fuzz)
ExternalProject_Add(vorbel_fuzz
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/fuzz
    BINARY_DIR ${fuzz_dir}
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${VORBEL_FUZZ_CXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
               -DVORBEL_SOURCE_DIR=${CMAKE_SOURCE_DIR}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON) # its own build tool knows what changed

foreach(target share_block gbk sql_text text_sheet xlsx_sheet)
    # New inputs go into the build's corpus folder (first); the seeds of the sources are read only.
    add_test(NAME fuzz_${target}
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            ${fuzz_dir}/fuzz_${target} -max_total_time=${VORBEL_FUZZ_SECONDS} -rss_limit_mb=2048
            -print_final_stats=1 ${fuzz_dir}/corpus_${target} ${CMAKE_SOURCE_DIR}/fuzz/seeds/${target})
    set_tests_properties(fuzz_${target} PROPERTIES TIMEOUT 120)
    file(MAKE_DIRECTORY ${fuzz_dir}/corpus_${target})
endforeach()
