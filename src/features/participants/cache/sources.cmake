# The participants cache: the compact form of the lists, kept in the store by a worker thread.
list(APPEND orvo_sources
    features/participants/cache/compactlists.h features/participants/cache/compactlists.cpp
    features/participants/cache/cacheworker.h features/participants/cache/cacheworker.cpp
    features/participants/cache/participantcache.h features/participants/cache/participantcache.cpp
    features/participants/cache/participantcacheedits.cpp
)
