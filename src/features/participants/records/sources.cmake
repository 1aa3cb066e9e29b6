# The participant records and their readers: the lists' JSON, the details' JSON, the event data.
list(APPEND orvo_sources
    features/participants/records/jsontextwriter.h features/participants/records/jsontextwriter.cpp
    features/participants/records/participantjson.h features/participants/records/participantjson.cpp
    features/participants/records/formanswer.h features/participants/records/formanswer.cpp
    features/participants/records/formsubmission.h features/participants/records/formsubmission.cpp
    features/participants/records/participationentry.h features/participants/records/participationentry.cpp
    features/participants/records/eventlists.h features/participants/records/eventlists.cpp
    features/participants/records/eventlistsreader.h features/participants/records/eventlistsreader.cpp
    features/participants/records/textarena.h features/participants/records/textarena.cpp
    features/participants/records/textbound.h features/participants/records/textbound.cpp
    features/participants/records/participant.h features/participants/records/participant.cpp
    features/participants/records/eventdata.h features/participants/records/eventdata.cpp
)
