list(APPEND orvo_sources
)
