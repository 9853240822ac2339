# Run by CPack once it has installed the files into its staging folder. With
# SOURCE_DATE_EPOCH set (the packaging scripts set it to the commit's time),
# every file and folder there gets that time, so that the archives and the
# installer hold the same times from every build of one commit.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} OR CMAKE_HOST_WIN32)
    return()
endif()
execute_process(
    COMMAND find "${CPACK_TEMPORARY_DIRECTORY}" -exec touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
    COMMAND_ERROR_IS_FATAL ANY)
