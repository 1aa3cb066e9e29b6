list(APPEND orvo_sources
    ui/assets.h ui/assets.cpp
    ui/navigator.h ui/navigator.cpp
    ui/dialogs.h ui/dialogs.cpp
    ui/urlopener.h ui/urlopener.cpp
    ui/wheelscroll.h ui/wheelscroll.cpp
    ui/quickitemaccessible.h ui/quickitemaccessible.cpp
    ui/secretfieldaccessible.h ui/secretfieldaccessible.cpp
    ui/focusvisibility.h ui/focusvisibility.cpp
    ui/buttonaccessible.h ui/buttonaccessible.cpp
    ui/popupname.h ui/popupname.cpp
)
list(APPEND orvo_qml_files
    ui/Theme.qml
    ui/WindowFrame.qml
    ui/ActionButton.qml
    ui/Spinner.qml
    ui/InputField.qml
    ui/OptionCheckBox.qml
    ui/ChoiceBox.qml
    ui/PopupFace.qml
    ui/ContextMenu.qml
    ui/ContextMenuItem.qml
    ui/HintToolTip.qml
    ui/ThinScrollBar.qml
    ui/FieldLabel.qml
    ui/Card.qml
    ui/CardHeading.qml
    ui/LabelledValue.qml
    ui/LabelledLines.qml
    ui/LinkText.qml
    ui/FocusRing.qml
    ui/FocusReturn.qml
)
set_source_files_properties(ui/Theme.qml PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
list(APPEND orvo_type_dirs ${CMAKE_CURRENT_LIST_DIR})
