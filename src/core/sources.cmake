list(APPEND orvo_sources
    core/apperror.h core/apperror.cpp
    core/jsontext.h
    core/jsonfields.h core/jsonfields.cpp
    core/words.h
    core/timespecs.h
    core/zone.h core/zone.cpp
    core/datedisplay.h core/datedisplay.cpp
    core/screenguard.h
    core/attempt.h
    core/backgroundrelease.h
)
