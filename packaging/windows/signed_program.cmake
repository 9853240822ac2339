# Run by CPack once it has installed and stripped the files into its staging
# folder. A release being signed names, in KESTRAND_SIGNED_PROGRAM, the
# signed kestrand.exe, which takes the place of the staged one, so that the
# ZIP and the installer are packed again with the signed program
# (scripts/sign-release, and scripts/reproduce attaching published
# signatures). Unset, as in every unsigned build, it does nothing.
if(NOT DEFINED ENV{KESTRAND_SIGNED_PROGRAM} OR "$ENV{KESTRAND_SIGNED_PROGRAM}" STREQUAL "")
    return()
endif()
set(signed "$ENV{KESTRAND_SIGNED_PROGRAM}")
if(NOT EXISTS "${signed}")
    message(FATAL_ERROR "KESTRAND_SIGNED_PROGRAM names ${signed}, which does not exist")
endif()
file(GLOB_RECURSE staged "${CPACK_TEMPORARY_DIRECTORY}/kestrand.exe")
list(LENGTH staged count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one kestrand.exe in ${CPACK_TEMPORARY_DIRECTORY}, found ${count}")
endif()
# cp writes into the staged file and keeps its mode; its time is set after
# this (normalize_staging.cmake).
execute_process(COMMAND cp "${signed}" "${staged}" COMMAND_ERROR_IS_FATAL ANY)
