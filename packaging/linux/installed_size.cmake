# Run by CPack after it has made the .deb. CPack sums the sizes the file
# system reports, folders included, so the package's Installed-Size changes
# with the file system it was built on (a folder is 4096 bytes on ext4 and a
# few dozen on tmpfs). The package is repacked with Debian's own dpkg-deb
# and the size counted as dpkg-gencontrol counts it: every regular file
# rounded up to a KiB, and one KiB for each folder or link.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    set(root "${CPACK_TOPLEVEL_DIRECTORY}/installed-size")
    file(REMOVE_RECURSE "${root}")
    execute_process(COMMAND dpkg-deb --raw-extract "${package}" "${root}"
        COMMAND_ERROR_IS_FATAL ANY)

    file(GLOB_RECURSE entries LIST_DIRECTORIES true "${root}/*")
    set(kib 0)
    foreach(entry IN LISTS entries)
        if(entry MATCHES "^${root}/DEBIAN(/|$)")
            continue()
        endif()
        if(IS_SYMLINK "${entry}" OR IS_DIRECTORY "${entry}")
            math(EXPR kib "${kib} + 1")
        else()
            file(SIZE "${entry}" bytes)
            math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
        endif()
    endforeach()

    file(READ "${root}/DEBIAN/control" control)
    string(REGEX REPLACE "Installed-Size: [0-9]+" "Installed-Size: ${kib}" control "${control}")
    file(WRITE "${root}/DEBIAN/control" "${control}")
    # dpkg-deb packs in name order, with SOURCE_DATE_EPOCH for its times.
    execute_process(
        COMMAND dpkg-deb --root-owner-group -Zgzip --build "${root}" "${package}"
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${root}")
endforeach()
