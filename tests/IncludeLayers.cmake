cmake_minimum_required(VERSION 3.25)

# The folders of src/ form layers: a file includes from its own folder and from the
# layers below it only. The one include that runs upward is the product processor's
# createEditor making the product's editor, as in JUCE.
#
# ctest runs it as: cmake -DSOURCE_DIR=<src> -P IncludeLayers.cmake. It lists the
# folder edges it finds and fails on any that runs upward or sideways.

# Each folder's layer, from the bottom; folders of one layer do not include each other.
set(layer_platform 0)
set(layer_product 0)
set(layer_analysis 1)
set(layer_processor 2)
set(layer_ui 3)
set(layer_presets 4)
set(layer_update 4)
set(layer_editor 5)
set(layer_app 6)

set(allowedUpward "processor/KestrelonProcessor.cpp -> editor/KestrelonEditor.h")

if(NOT IS_DIRECTORY "${SOURCE_DIR}")
    message(FATAL_ERROR "SOURCE_DIR '${SOURCE_DIR}' is no folder")
endif()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(edges "")
set(faults "")

foreach(source IN LISTS sources)
    string(REGEX MATCH "^[^/]+" from "${source}")

    if(NOT DEFINED layer_${from})
        list(APPEND faults "${source}: the folder '${from}' has no layer")
        continue()
    endif()

    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")

    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")

        if(NOT included MATCHES "/")
            continue()
        endif()

        string(REGEX MATCH "^[^/]+" to "${included}")

        if(to STREQUAL from)
            continue()
        endif()

        list(APPEND edges "${from} -> ${to}")

        if("${source} -> ${included}" IN_LIST allowedUpward)
            continue()
        endif()

        if(NOT DEFINED layer_${to})
            list(APPEND faults "${source} includes ${included}: the folder '${to}' has no layer")
        elseif(NOT layer_${to} LESS layer_${from})
            list(APPEND faults "${source} includes ${included}: ${from} may not include from ${to}")
        endif()
    endforeach()
endforeach()

list(REMOVE_DUPLICATES edges)
list(SORT edges)
string(REPLACE ";" "\n  " edgeText "${edges}")
message("Folder edges in ${SOURCE_DIR}:\n  ${edgeText}")

if(faults)
    string(REPLACE ";" "\n  " faultText "${faults}")
    message(FATAL_ERROR "Includes that run against the layers:\n  ${faultText}")
endif()
