# The program's layers, written once: the build links each library from this table
# (src/CMakeLists.txt, orvo_layer()) and the layer check reads from it which folders each layer's C++
# may include and which QML modules its QML may import (cmake/CheckLayers.cmake).
#
# Each row: library | its folder under src/ | its QML module ("" for none) | the libraries of ours it
# links | the QML modules its QML imports besides its own. Lowest first: a row names only rows above it.
# A layer's C++ may include its own folder and those of every library it links, directly or through
# another; its QML may import its own module and the modules it names.
set(ORVO_LAYERS
    "orvo_core|core|||"
    "orvo_ui|ui|Orvo.Ui|orvo_core|"
    "orvo_participants|features/participants|Orvo.Participants|orvo_ui|Orvo.Ui"
    "orvo_printing|features/printing|Orvo.Printing|orvo_participants|Orvo.Ui"
    "orvo_checkin|features/checkin|Orvo.Checkin|orvo_participants,orvo_printing|Orvo.Ui,Orvo.Participants,Orvo.Printing"
    "orvo_auth|features/auth|Orvo.Auth|orvo_printing|Orvo.Ui,Orvo.Printing"
    "orvo_events|features/events|Orvo.Events|orvo_auth,orvo_checkin|Orvo.Ui,Orvo.Auth,Orvo.Checkin"
    "orvo_app|app|Orvo|orvo_events|Orvo.Ui,Orvo.Auth,Orvo.Events,Orvo.Participants,Orvo.Printing,Orvo.Checkin"
)

# orvo_layer_row(<library> <prefix>): sets <prefix>_FOLDER, <prefix>_URI, <prefix>_LINKS and
# <prefix>_QML_DEPENDS (lists) in the caller's scope from the library's row; fails for a library the
# table does not hold.
function(orvo_layer_row library prefix)
    foreach(row IN LISTS ORVO_LAYERS)
        string(REPLACE "|" ";" fields "${row}")
        list(GET fields 0 name)
        if(NOT name STREQUAL library)
            continue()
        endif()
        list(GET fields 1 folder)
        list(GET fields 2 uri)
        list(GET fields 3 links)
        list(GET fields 4 depends)
        string(REPLACE "," ";" links "${links}")
        string(REPLACE "," ";" depends "${depends}")
        set(${prefix}_FOLDER "${folder}" PARENT_SCOPE)
        set(${prefix}_URI "${uri}" PARENT_SCOPE)
        set(${prefix}_LINKS "${links}" PARENT_SCOPE)
        set(${prefix}_QML_DEPENDS "${depends}" PARENT_SCOPE)
        return()
    endforeach()
    message(FATAL_ERROR "The layer table (cmake/Layers.cmake) has no row for ${library}")
endfunction()

# orvo_layer_folders(<library> <variable>): the folders the library's C++ may include: its own and
# those of every library it links, directly or through another.
function(orvo_layer_folders library variable)
    orvo_layer_row(${library} own)
    set(folders ${own_FOLDER})
    foreach(linked IN LISTS own_LINKS)
        orvo_layer_folders(${linked} below)
        list(APPEND folders ${below})
    endforeach()
    list(REMOVE_DUPLICATES folders)
    set(${variable} "${folders}" PARENT_SCOPE)
endfunction()
