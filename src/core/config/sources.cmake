list(APPEND orvo_sources
    core/config/environment.h core/config/environment.cpp
)
