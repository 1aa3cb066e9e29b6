list(APPEND orvo_sources
    core/storage/preferencekeys.h
    core/storage/preferencesstore.h core/storage/preferencesstore.cpp
    core/storage/unsentwork.h core/storage/unsentwork.cpp
    core/storage/offlineswitch.h core/storage/offlineswitch.cpp
    core/storage/keptanswer.h core/storage/keptanswer.cpp
)
