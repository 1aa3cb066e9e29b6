list(APPEND orvo_sources
    app/startscreencontroller.h app/startscreencontroller.cpp
    app/orvoapplication.h app/orvoapplication.cpp
    app/startup.h app/startup.cpp
    app/singleinstance.h app/singleinstance.cpp
    app/qmlmodules.h
)
list(APPEND orvo_qml_files
    app/Main.qml
    app/StartScreen.qml
    app/ResultAlert.qml
    app/TwoButtonDialog.qml
    app/SuccessNotice.qml
)
list(APPEND orvo_type_dirs ${CMAKE_CURRENT_LIST_DIR})
