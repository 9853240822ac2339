# The Qt for Windows: its version (built by scripts/windows/build-qt from
# Debian's qt6-base source of that version) and the folder it is built into,
# KESTRAND_WINDOWS_QT from the environment or else in the user's cache. The
# toolchain file includes this; the scripts run it with `cmake -P`, which
# prints the version and the folder on one line.
set(KESTRAND_WINDOWS_QT_VERSION 6.4.2)
if(NOT "$ENV{KESTRAND_WINDOWS_QT}" STREQUAL "")
    set(KESTRAND_WINDOWS_QT "$ENV{KESTRAND_WINDOWS_QT}")
elseif(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(KESTRAND_WINDOWS_QT "$ENV{XDG_CACHE_HOME}/kestrand/qt-${KESTRAND_WINDOWS_QT_VERSION}-mingw")
else()
    set(KESTRAND_WINDOWS_QT "$ENV{HOME}/.cache/kestrand/qt-${KESTRAND_WINDOWS_QT_VERSION}-mingw")
endif()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo
        "${KESTRAND_WINDOWS_QT_VERSION} ${KESTRAND_WINDOWS_QT}")
endif()
