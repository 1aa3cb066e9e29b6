list(APPEND orvo_sources
    features/printing/labeloverrides.h
)
list(APPEND orvo_sources
    features/printing/labelfields.h features/printing/labelfields.cpp
    features/printing/printsettingscontroller.h features/printing/printsettingscontroller.cpp
    features/printing/labeleditor.h features/printing/labeleditor.cpp
)
list(APPEND orvo_qml_files
    features/printing/PrintSettingsDialog.qml
    features/printing/LabelEditorDialog.qml
)
list(APPEND orvo_type_dirs ${CMAKE_CURRENT_LIST_DIR})
