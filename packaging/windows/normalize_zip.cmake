# Run by CPack after each generator. A release (SOURCE_DATE_EPOCH set, as the
# packaging scripts do) gets a ZIP whose entries are in name order with that
# time, whatever order the builder's file system listed them in.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    return()
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.zip$")
        continue()
    endif()
    if(NOT CPACK_KESTRAND_STRIP_NONDETERMINISM)
        message(FATAL_ERROR "a release ZIP needs strip-nondeterminism to put its entries in order "
            "(scripts/install-deps windows installs it)")
    endif()
    execute_process(
        COMMAND "${CPACK_KESTRAND_STRIP_NONDETERMINISM}" --type zip
            --timestamp "$ENV{SOURCE_DATE_EPOCH}" "${package}"
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()
