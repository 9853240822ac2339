# The one way a test or benchmark is registered with CTest.
#
# kestrand_add_test(<name> [<source>...]
#                   [TARGET <executable>] [LIBS <library>...]
#                   [COMMAND <command> <arg>...] [WRAPPER <script> <arg>...] [ARGS <arg>...]
#                   [PLATFORM <qpa>] [ENVIRONMENT <var>=<value>...]
#                   [LABELS <label>...] [TIMEOUT <seconds>] [RUN_SERIAL]
#                   [HOST_ENVIRONMENT])
#
# With sources it builds a Qt Test executable (named TARGET, <name> unless
# given) that links the layers in LIBS; without, TARGET is an executable made
# elsewhere. CTest runs it with ARGS, behind WRAPPER when one is given (a
# script that starts what the test needs, such as an X server), or runs
# COMMAND instead. Every test gets the same environment: Qt's PLATFORM (the
# offscreen desktop of tests/data unless given), Qt's Fusion style as main()
# sets it, Qt's messages on standard error where CTest reads them (not a
# debugger's channel, as on Windows), and ENVIRONMENT; with HOST_ENVIRONMENT,
# a COMMAND that sets up its own (a check that builds a release and starts
# Wine programs) gets CTest's environment alone, as when run by hand. Labels
# are what the presets select by: network (requests to a server the test
# starts on 127.0.0.1; the ThreadSanitizer build runs these), soak (a long
# run), x11 (the real X11 platform on a private Xvfb), package, fuzz, bench
# (benchmarks, only in the bench preset), and windows-installer and
# windows-signing (the Windows release's checks, each only in its own
# preset). The target tests_<label> builds a label's executables.

# The tests' screen: a desktop on which the window opens at its full size.
# Qt splits the platform's options at colons, so no drive letter under Wine:
# the path is read from the current drive, where the build tree is.
set(KESTRAND_TEST_DATA_DIR "${PROJECT_SOURCE_DIR}/tests/data")
set(KESTRAND_TEST_PLATFORM "offscreen:configfile=${KESTRAND_TEST_DATA_DIR}/offscreen-desktop.json")

function(kestrand_add_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "RUN_SERIAL;HOST_ENVIRONMENT" "TARGET;PLATFORM;TIMEOUT"
        "LIBS;COMMAND;WRAPPER;ARGS;ENVIRONMENT;LABELS")
    if(NOT arg_TARGET)
        set(arg_TARGET ${name})
    endif()
    if(arg_UNPARSED_ARGUMENTS)
        add_executable(${arg_TARGET} ${arg_UNPARSED_ARGUMENTS})
        target_link_libraries(${arg_TARGET} PRIVATE ${arg_LIBS} kestrand_warnings Qt6::Test)
        target_compile_definitions(${arg_TARGET} PRIVATE
            KESTRAND_TEST_DATA="${KESTRAND_TEST_DATA_DIR}")
    endif()
    if(NOT arg_COMMAND)
        if(arg_WRAPPER)
            set(arg_COMMAND ${arg_WRAPPER} $<TARGET_FILE:${arg_TARGET}> ${arg_ARGS})
        else()
            # The target's name, not its file: CTest then runs it through
            # the cross build's emulator (Wine for a Windows build).
            set(arg_COMMAND ${arg_TARGET} ${arg_ARGS})
        endif()
    endif()
    if(NOT arg_PLATFORM)
        set(arg_PLATFORM ${KESTRAND_TEST_PLATFORM})
    endif()
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 300)
    endif()

    set(environment QT_QPA_PLATFORM=${arg_PLATFORM} QT_STYLE_OVERRIDE=Fusion
        QT_ASSUME_STDERR_HAS_CONSOLE=1 ${arg_ENVIRONMENT})
    if(arg_HOST_ENVIRONMENT)
        set(environment ${arg_ENVIRONMENT})
    endif()
    add_test(NAME ${name} COMMAND ${arg_COMMAND})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "${environment}" TIMEOUT ${arg_TIMEOUT} LABELS "${arg_LABELS}"
        RUN_SERIAL ${arg_RUN_SERIAL})
    foreach(label IN LISTS arg_LABELS)
        if(NOT TARGET tests_${label})
            add_custom_target(tests_${label})
        endif()
        if(TARGET ${arg_TARGET})
            add_dependencies(tests_${label} ${arg_TARGET})
        endif()
    endforeach()
endfunction()
