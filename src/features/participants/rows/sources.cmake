# The rows the panel shows and the summary's blocks, as models.
list(APPEND orvo_sources
    features/participants/rows/summaryblockmodel.h features/participants/rows/summaryblockmodel.cpp
    features/participants/rows/eventsummary.h features/participants/rows/eventsummary.cpp
    features/participants/rows/participantrows.h features/participants/rows/participantrows.cpp
    features/participants/rows/participantlistmodel.h features/participants/rows/participantlistmodel.cpp
    features/participants/rows/rowactions.h features/participants/rows/rowactions.cpp
)
list(APPEND orvo_type_dirs ${CMAKE_CURRENT_LIST_DIR})
