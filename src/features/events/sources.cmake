list(APPEND orvo_sources
    features/events/eventaddress.h features/events/eventaddress.cpp
    features/events/eventphoto.h features/events/eventphoto.cpp
    features/events/eventaccesspolicy.h features/events/eventaccesspolicy.cpp
    features/events/event.h features/events/event.cpp
    features/events/eventspage.h features/events/eventspage.cpp
    features/events/eventsearch.h features/events/eventsearch.cpp
    features/events/eventlistmodel.h features/events/eventlistmodel.cpp
    features/events/eventgridmetrics.h features/events/eventgridmetrics.cpp
    features/events/greyscaleimageprovider.h features/events/greyscaleimageprovider.cpp
    features/events/greyscaleimageresponse.h features/events/greyscaleimageresponse.cpp
    features/events/eventsrepository.h features/events/eventsrepository.cpp
    features/events/eventscontroller.h features/events/eventscontroller.cpp
)
list(APPEND orvo_graphql_files
    features/events/ViewerEvents.graphql
)
list(APPEND orvo_qml_files
    features/events/HomePage.qml
    features/events/HomeTopBar.qml
    features/events/EventCard.qml
)
list(APPEND orvo_type_dirs ${CMAKE_CURRENT_LIST_DIR})
