# MinGW-w64 builds: where the DLLs the program needs at run time are (Qt's,
# and the compiler's runtime), and, when cross-built on Linux, Wine to run the
# tests in the build tree.

# No link time in the executables' headers, so that builds repeat.
add_link_options(LINKER:--no-insert-timestamp)

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
    OUTPUT_VARIABLE libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
    OUTPUT_VARIABLE winpthread OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(libstdcxx_dir "${libstdcxx}" DIRECTORY)
get_filename_component(winpthread "${winpthread}" REALPATH)
get_filename_component(winpthread_dir "${winpthread}" DIRECTORY)
# Also where the import libraries of Windows' own DLLs are.
set(KESTRAND_MINGW_LIB_DIR ${winpthread_dir})
set(KESTRAND_DLL_DIRS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" ${libstdcxx_dir} ${winpthread_dir})

if(CMAKE_CROSSCOMPILING AND CMAKE_HOST_UNIX AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(KESTRAND_WINE wine)
    if(NOT KESTRAND_WINE)
        message(WARNING "Wine is not installed: the tests of this Windows build cannot run here")
    endif()
    # The offscreen platform reads fonts from one folder: the metric
    # stand-ins for Arial and the colour emoji face.
    set(KESTRAND_WINE_FONT_DIR ${PROJECT_BINARY_DIR}/wine-fonts)
    file(MAKE_DIRECTORY ${KESTRAND_WINE_FONT_DIR})
    file(GLOB fonts /usr/share/fonts/truetype/liberation2/LiberationSans-*.ttf
        /usr/share/fonts/truetype/noto/NotoColorEmoji.ttf)
    file(COPY ${fonts} DESTINATION ${KESTRAND_WINE_FONT_DIR})
    set(KESTRAND_WINE_FONT_DIR "Z:${KESTRAND_WINE_FONT_DIR}")
    set(KESTRAND_WINE_PATH)
    foreach(dir IN LISTS KESTRAND_DLL_DIRS)
        list(APPEND KESTRAND_WINE_PATH "Z:${dir}")
    endforeach()
    configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${PROJECT_BINARY_DIR}/wine-run @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
            WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run)
endif()
