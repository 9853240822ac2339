# Run by CPack once it has installed the files into its staging folder, so
# that every build of one commit packs the same bytes:
# - modes do not follow the builder's umask: folders 755, files readable by
#   all and writable by their owner only, programs executable by all;
# - with SOURCE_DATE_EPOCH set (the packaging scripts set it to the commit's
#   time), every file and folder gets that time, for the archives and the
#   installer.
if(CMAKE_HOST_WIN32)
    return()
endif()
execute_process(COMMAND chmod -R u+rwX,go+rX,go-w "${CPACK_TEMPORARY_DIRECTORY}"
    COMMAND_ERROR_IS_FATAL ANY)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(
        COMMAND find "${CPACK_TEMPORARY_DIRECTORY}" -exec touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
        COMMAND_ERROR_IS_FATAL ANY)
endif()

# NSIS packs a folder in the order the file system lists it, which differs
# between two folders; the installer lists every file itself, sorted.
if(CPACK_GENERATOR STREQUAL "NSIS")
    file(GLOB_RECURSE staged RELATIVE "${CPACK_TEMPORARY_DIRECTORY}" "${CPACK_TEMPORARY_DIRECTORY}/*")
    list(SORT staged)
    set(lines)
    set(folder "-")
    foreach(file IN LISTS staged)
        get_filename_component(dir "${file}" DIRECTORY)
        if(NOT dir STREQUAL folder)
            set(folder "${dir}")
            string(REPLACE "/" "\\" win_dir "${dir}")
            if(dir STREQUAL "")
                list(APPEND lines "SetOutPath \"$INSTDIR\"")
            else()
                list(APPEND lines "SetOutPath \"$INSTDIR\\${win_dir}\"")
            endif()
        endif()
        string(REPLACE "/" "\\" win_file "${file}")
        list(APPEND lines "File \"\${INST_DIR}\\${win_file}\"")
    endforeach()
    list(APPEND lines "SetOutPath \"$INSTDIR\"")
    list(JOIN lines "\n  " CPACK_NSIS_FULL_INSTALL)
endif()
