# Run at install time for a MinGW build: puts beside the installed program
# the Qt plugins it loads and every DLL that it and those plugins import,
# found by following the imports (Qt 6.4 has no windeployqt), and strips
# what it copies. DLLs that MinGW-w64 has an import library for are Windows'
# own and stay out.
#
# Set by the install rule: KESTRAND_PROGRAM (installed executable),
# KESTRAND_QT_PLUGINS (Qt's plugin folder), KESTRAND_PLUGINS (<folder>/<name>
# without .dll), KESTRAND_DLL_DIRS, KESTRAND_SYSTEM_LIBS (the import library
# folder), KESTRAND_OBJDUMP, KESTRAND_STRIP.

cmake_policy(VERSION 3.25)
get_filename_component(app_dir "${KESTRAND_PROGRAM}" DIRECTORY)

# Windows matches DLL names without regard to case; the build machine's
# file system does not, so look them up by lower-case name.
foreach(dir IN LISTS KESTRAND_DLL_DIRS)
    file(GLOB candidates "${dir}/*.dll" "${dir}/*.DLL")
    foreach(candidate IN LISTS candidates)
        get_filename_component(name "${candidate}" NAME)
        string(TOLOWER "${name}" name)
        if(NOT DEFINED "dll_${name}")
            set("dll_${name}" "${candidate}")
        endif()
    endforeach()
endforeach()

set(pending "${KESTRAND_PROGRAM}")
foreach(plugin IN LISTS KESTRAND_PLUGINS)
    get_filename_component(folder "${plugin}" DIRECTORY)
    set(source "${KESTRAND_QT_PLUGINS}/${plugin}.dll")
    if(NOT EXISTS "${source}")
        message(FATAL_ERROR "The Qt plugin ${source} is missing")
    endif()
    file(INSTALL "${source}" DESTINATION "${app_dir}/${folder}")
    list(APPEND pending "${app_dir}/${plugin}.dll")
endforeach()
set(copied)

# Breadth first through the imports, each DLL once.
set(seen)
while(pending)
    list(POP_FRONT pending binary)
    execute_process(COMMAND "${KESTRAND_OBJDUMP}" -p "${binary}"
        OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
    foreach(import IN LISTS imports)
        string(REGEX REPLACE "^DLL Name: " "" name "${import}")
        string(TOLOWER "${name}" name)
        if(name IN_LIST seen)
            continue()
        endif()
        list(APPEND seen "${name}")
        string(REGEX REPLACE "\\.dll$" "" stem "${name}")
        if(DEFINED "dll_${name}")
            file(INSTALL "${dll_${name}}" DESTINATION "${app_dir}")
            get_filename_component(installed "${dll_${name}}" NAME)
            list(APPEND copied "${app_dir}/${installed}")
            list(APPEND pending "${app_dir}/${installed}")
        elseif(NOT name MATCHES "^(api|ext)-ms-" AND NOT EXISTS "${KESTRAND_SYSTEM_LIBS}/lib${stem}.a")
            message(FATAL_ERROR "${name}, which ${binary} imports, is in none of: ${KESTRAND_DLL_DIRS}")
        endif()
    endforeach()
endwhile()

# Debian's MinGW runtime comes with its debugging symbols: libstdc++ alone
# is 24 MB with them and 2 MB without.
if(copied)
    execute_process(COMMAND "${KESTRAND_STRIP}" --strip-unneeded ${copied} COMMAND_ERROR_IS_FATAL ANY)
endif()
