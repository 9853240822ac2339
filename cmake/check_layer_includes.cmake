# Fails when a file of a layer includes a header of a layer it must not use.
#
# cmake -DLAYER=<folder> -DBARRED=<folder>;... -DSTAMP=<file> -P check_layer_includes.cmake
#
# The include folders stop a layer from finding a header of a layer it does
# not link, but not a quoted include by its path ("../ui/palette.h"), nor one
# found once someone links that layer after all. So every include of LAYER's
# files is checked: one in quotes names a file of LAYER itself (or the moc
# output of one), and none names a header of a BARRED folder. STAMP is
# touched when all is well, for the build to know the check is done.

cmake_minimum_required(VERSION 3.25)

set(barred_names "")
foreach(folder IN LISTS BARRED)
    file(GLOB headers LIST_DIRECTORIES false "${folder}/*.h")
    foreach(header IN LISTS headers)
        get_filename_component(name "${header}" NAME)
        list(APPEND barred_names "${name}")
    endforeach()
endforeach()

set(faults "")
file(GLOB sources LIST_DIRECTORIES false "${LAYER}/*.h" "${LAYER}/*.cpp")
foreach(source IN LISTS sources)
    get_filename_component(source_name "${source}" NAME)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
            continue()
        endif()
        set(quoted "${CMAKE_MATCH_1}")
        set(included "${CMAKE_MATCH_2}")
        get_filename_component(name "${included}" NAME)
        if(quoted STREQUAL "\"")
            # Found beside the file first: a name of the layer's own.
            if(NOT included MATCHES "\\.moc$"
               AND (included MATCHES "[/\\\\]" OR NOT EXISTS "${LAYER}/${included}"))
                list(APPEND faults "${source_name}: \"${included}\" is not one of the layer's own files")
            endif()
        elseif(name IN_LIST barred_names)
            list(APPEND faults "${source_name}: <${included}> is a header of a layer it must not use")
        endif()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "The layer in ${LAYER} reaches past its walls:\n  ${text}")
endif()
file(TOUCH "${STAMP}")
