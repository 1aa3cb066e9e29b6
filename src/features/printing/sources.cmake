list(APPEND orvo_sources
    features/printing/labeloverrides.h
)
