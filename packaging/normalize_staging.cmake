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
