# The layer check: every #include "<folder>/..." of a C++ file and every "import Orvo..." of a QML file
# under src/ must name a layer its own layer may use. Run by the build (target orvo_layers) before any
# library compiles:
#
#     cmake -DSOURCE_DIR=<repository>/src -P cmake/CheckLayers.cmake
#
cmake_minimum_required(VERSION 3.22)

include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "CheckLayers.cmake needs -DSOURCE_DIR=<repository>/src")
endif()

set(problems)
foreach(row IN LISTS ORVO_LAYERS)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 library)
    orvo_layer_row(${library} layer)
    set(layer ${layer_FOLDER})
    orvo_layer_folders(${library} includes)
    set(imports ${layer_URI} ${layer_QML_DEPENDS})

    file(GLOB_RECURSE code RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
    foreach(file IN LISTS code)
        file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
            # A path from the including file's own folder stays inside the layer.
            get_filename_component(own_folder ${SOURCE_DIR}/${file} DIRECTORY)
            if(EXISTS ${own_folder}/${included})
                continue()
            endif()
            # The folder part: features/<name> for a feature, the first folder otherwise.
            if(included MATCHES "^features/")
                string(REGEX REPLACE "^(features/[^/]+)/.*" "\\1" folder "${included}")
            else()
                string(REGEX REPLACE "^([^/]+)/.*" "\\1" folder "${included}")
            endif()
            list(FIND includes "${folder}" allowed)
            if(allowed EQUAL -1)
                list(APPEND problems "${file}: #include \"${included}\" reaches ${folder}, which ${layer} may not use")
            endif()
        endforeach()
    endforeach()

    file(GLOB_RECURSE screens RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.qml)
    foreach(file IN LISTS screens)
        file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*import[ \t]+Orvo")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*import[ \t]+([A-Za-z.]+).*" "\\1" module "${line}")
            list(FIND imports "${module}" allowed)
            if(allowed EQUAL -1)
                list(APPEND problems "${file}: import ${module}, which ${layer} may not use")
            endif()
        endforeach()
    endforeach()
endforeach()

if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Includes or imports that leave their layer:\n  ${text}")
endif()
