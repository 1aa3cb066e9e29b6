list(APPEND orvo_sources
)
list(APPEND orvo_qml_files
    features/events/HomePage.qml
)
list(APPEND orvo_type_dirs ${CMAKE_CURRENT_LIST_DIR})
