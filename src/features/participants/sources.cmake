list(APPEND orvo_sources
    features/participants/participantdetailsservice.h features/participants/participantdetailsservice.cpp
    features/participants/participantsrepository.h features/participants/participantsrepository.cpp
    features/participants/eventdataservice.h features/participants/eventdataservice.cpp
    features/participants/eventdatacontroller.h features/participants/eventdatacontroller.cpp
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
