list(APPEND orvo_sources
    features/checkin/ticketcode.h features/checkin/ticketcode.cpp
    features/checkin/checkinentity.h features/checkin/checkinentity.cpp
    features/checkin/checkinmessages.h features/checkin/checkinmessages.cpp
    features/checkin/checkinservice.h features/checkin/checkinservice.cpp
    features/checkin/checkinoperations.h features/checkin/checkinoperations.cpp
    features/checkin/checkinfeedback.h features/checkin/checkinfeedback.cpp
    features/checkin/participantdetailsview.h features/checkin/participantdetailsview.cpp
    features/checkin/participantdetailscontroller.h features/checkin/participantdetailscontroller.cpp
    features/checkin/guestscheckincontroller.h features/checkin/guestscheckincontroller.cpp
    features/checkin/offlinequeue.h features/checkin/offlinequeue.cpp
    features/checkin/offlinecheckin.h features/checkin/offlinecheckin.cpp
    features/checkin/offlinesender.h features/checkin/offlinesender.cpp
    features/checkin/offlinestatus.h features/checkin/offlinestatus.cpp
)
list(APPEND orvo_graphql_files
    features/checkin/v2_check_in.graphql
    features/checkin/undo_check_in.graphql
    features/checkin/probe.graphql
)
list(APPEND orvo_type_dirs ${CMAKE_CURRENT_LIST_DIR})
list(APPEND orvo_qml_files
    features/checkin/ParticipantDetailsPanel.qml
    features/checkin/GuestsCheckinView.qml
    features/checkin/ParticipantFormView.qml
    features/checkin/EventPage.qml
    features/checkin/OfflineHeaderStatus.qml
    features/checkin/RefusedCheckinsDialog.qml
)
