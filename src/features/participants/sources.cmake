list(APPEND orvo_sources
    features/participants/jsontextwriter.h features/participants/jsontextwriter.cpp
    features/participants/participantjson.h features/participants/participantjson.cpp
    features/participants/formanswer.h features/participants/formanswer.cpp
    features/participants/formsubmission.h features/participants/formsubmission.cpp
    features/participants/participationentry.h features/participants/participationentry.cpp
    features/participants/eventlists.h features/participants/eventlists.cpp
    features/participants/eventlistsreader.h features/participants/eventlistsreader.cpp
    features/participants/textarena.h features/participants/textarena.cpp
    features/participants/textbound.h features/participants/textbound.cpp
    features/participants/compactlists.h features/participants/compactlists.cpp
    features/participants/participant.h features/participants/participant.cpp
    features/participants/participantdetailsservice.h features/participants/participantdetailsservice.cpp
    features/participants/cacheworker.h features/participants/cacheworker.cpp
    features/participants/participantcache.h features/participants/participantcache.cpp
    features/participants/participantcacheedits.cpp
    features/participants/eventdata.h features/participants/eventdata.cpp
    features/participants/participantsrepository.h features/participants/participantsrepository.cpp
    features/participants/eventdataservice.h features/participants/eventdataservice.cpp
    features/participants/eventdatacontroller.h features/participants/eventdatacontroller.cpp
    features/participants/summaryblockmodel.h features/participants/summaryblockmodel.cpp
    features/participants/eventsummary.h features/participants/eventsummary.cpp
    features/participants/participantrows.h features/participants/participantrows.cpp
    features/participants/participantlistmodel.h features/participants/participantlistmodel.cpp
    features/participants/keyboardcapture.h features/participants/keyboardcapture.cpp
)
list(APPEND orvo_qml_files
    features/participants/EventSummaryColumn.qml
    features/participants/AttendanceRing.qml
    features/participants/EventDetailsDialog.qml
    features/participants/ParticipantsPanel.qml
    features/participants/ParticipantsToolbar.qml
    features/participants/ParticipantRow.qml
)
list(APPEND orvo_graphql_files
    features/participants/EventData.graphql
    features/participants/EventLists.graphql
    features/participants/InvitationDetailsInvitation.graphql
    features/participants/InvitationDetailsTicket.graphql
)
list(APPEND orvo_type_dirs ${CMAKE_CURRENT_LIST_DIR})

# The lists of a big event are read with simdjson (Debian: libsimdjson-dev).
find_package(simdjson REQUIRED)
target_link_libraries(${orvo_target} PRIVATE simdjson::simdjson)
