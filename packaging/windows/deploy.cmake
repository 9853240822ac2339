# Run at install time for a MinGW build: puts beside the installed program
# the Qt plugins it loads and every DLL that it and those plugins import,
# found by following the imports (Qt 6.4 has no windeployqt), and strips
# what it copies. DLLs the Windows SDK of MinGW-w64 has an import library for
# are Windows' own and stay out.
#
# Set by the install rule: KESTRAND_PROGRAM (installed executable),
# KESTRAND_QT_PLUGINS (Qt's plugin folder), KESTRAND_PLUGINS (<folder>/<name>
# without .dll), KESTRAND_DLL_DIRS, KESTRAND_SYSTEM_LIBS (the import library
# folder), KESTRAND_OBJDUMP, KESTRAND_STRIP.

get_filename_component(app_dir "${KESTRAND_PROGRAM}" DIRECTORY)

set(plugins)
foreach(plugin IN LISTS KESTRAND_PLUGINS)
    get_filename_component(folder "${plugin}" DIRECTORY)
    set(source "${KESTRAND_QT_PLUGINS}/${plugin}.dll")
    if(NOT EXISTS "${source}")
        message(FATAL_ERROR "The Qt plugin ${source} is missing")
    endif()
    file(INSTALL "${source}" DESTINATION "${app_dir}/${folder}")
    list(APPEND plugins "${app_dir}/${plugin}.dll")
endforeach()

set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${KESTRAND_OBJDUMP}")
file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES "${KESTRAND_PROGRAM}"
    LIBRARIES ${plugins}
    DIRECTORIES ${KESTRAND_DLL_DIRS}
    PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-"
    RESOLVED_DEPENDENCIES_VAR dlls
    UNRESOLVED_DEPENDENCIES_VAR unresolved)

foreach(dll IN LISTS unresolved)
    string(TOLOWER "${dll}" name)
    string(REGEX REPLACE "\\.dll$" "" name "${name}")
    if(NOT EXISTS "${KESTRAND_SYSTEM_LIBS}/lib${name}.a")
        message(FATAL_ERROR "${dll}, which the program needs, is in none of: ${KESTRAND_DLL_DIRS}")
    endif()
endforeach()

file(INSTALL ${dlls} DESTINATION "${app_dir}")
foreach(dll IN LISTS dlls)
    get_filename_component(name "${dll}" NAME)
    list(APPEND plugins "${app_dir}/${name}")
endforeach()
# Debian's MinGW runtime comes with its debugging symbols: libstdc++ alone
# is 24 MB with them and 2 MB without.
execute_process(COMMAND "${KESTRAND_STRIP}" --strip-unneeded ${plugins} COMMAND_ERROR_IS_FATAL ANY)
