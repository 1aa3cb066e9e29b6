list(APPEND orvo_sources
    app/assets.h app/assets.cpp
    app/navigator.h app/navigator.cpp
    app/dialogs.h app/dialogs.cpp
    app/startscreencontroller.h app/startscreencontroller.cpp
    app/orvoapplication.h app/orvoapplication.cpp
    app/startup.h app/startup.cpp
    app/urlopener.h app/urlopener.cpp
    app/wheelscroll.h app/wheelscroll.cpp
)
list(APPEND orvo_qml_files
    app/Main.qml
    app/Theme.qml
    app/StartScreen.qml
    app/WindowFrame.qml
    app/ResultAlert.qml
    app/TwoButtonDialog.qml
    app/ActionButton.qml
    app/SuccessNotice.qml
    app/Spinner.qml
    app/InputField.qml
    app/OptionCheckBox.qml
    app/ChoiceBox.qml
    app/PopupFace.qml
    app/ContextMenu.qml
    app/ContextMenuItem.qml
    app/HintToolTip.qml
    app/ThinScrollBar.qml
)
set_source_files_properties(app/Theme.qml PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
list(APPEND orvo_type_dirs ${CMAKE_CURRENT_LIST_DIR})
