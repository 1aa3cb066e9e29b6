# The participants panel: its QML and the scanner's page-wide capture.
list(APPEND orvo_sources
    features/participants/panel/keyboardcapture.h features/participants/panel/keyboardcapture.cpp
    features/participants/panel/busyaccessible.h features/participants/panel/busyaccessible.cpp
)
list(APPEND orvo_qml_files
    features/participants/panel/EventSummaryColumn.qml
    features/participants/panel/AttendanceRing.qml
    features/participants/panel/EventDetailsDialog.qml
    features/participants/panel/ParticipantsPanel.qml
    features/participants/panel/ParticipantsToolbar.qml
    features/participants/panel/ParticipantRow.qml
)
list(APPEND orvo_type_dirs ${CMAKE_CURRENT_LIST_DIR})
