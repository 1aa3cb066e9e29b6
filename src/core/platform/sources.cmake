list(APPEND orvo_sources
    core/platform/platformfacts.h core/platform/platformfacts.cpp
)
