# Runs one libFuzzer target for CTest: cmake -D FUZZER=<program>
# -D SEEDS=<seed folder> [-D SHARED_SEEDS=<folder of inputs kept elsewhere>]
# -D DICT=<dictionary, used when it exists> -D CORPUS=<work folder>
# -P run_fuzzer.cmake. The work folder starts as a copy of the seeds, so the
# fuzzer's new inputs never land in the sources; the shared folder is read
# in place, as libFuzzer writes only to the first folder it is given.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${CORPUS}")
file(MAKE_DIRECTORY "${CORPUS}")
if(EXISTS "${SEEDS}")
    file(COPY "${SEEDS}/" DESTINATION "${CORPUS}")
endif()

if(NOT "$ENV{KESTRAND_FUZZ_SECONDS}" STREQUAL "")
    set(limit -max_total_time=$ENV{KESTRAND_FUZZ_SECONDS} -print_final_stats=1)
elseif(NOT "$ENV{KESTRAND_FUZZ_RUNS}" STREQUAL "")
    set(limit -runs=$ENV{KESTRAND_FUZZ_RUNS})
else()
    set(limit -runs=200000)
endif()
set(dict)
if(EXISTS "${DICT}")
    set(dict -dict=${DICT})
endif()

set(shared)
if(NOT "${SHARED_SEEDS}" STREQUAL "")
    if(NOT IS_DIRECTORY "${SHARED_SEEDS}")
        message(FATAL_ERROR "no seed folder ${SHARED_SEEDS}")
    endif()
    set(shared "${SHARED_SEEDS}")
endif()

execute_process(COMMAND "${FUZZER}" ${limit} ${dict} -seed=1 "${CORPUS}" ${shared}
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${FUZZER} ended with ${status}")
endif()
