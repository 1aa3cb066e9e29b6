list(APPEND orvo_sources
    core/diagnostics/redaction.h core/diagnostics/redaction.cpp
    core/diagnostics/devlog.h core/diagnostics/devlog.cpp
    core/diagnostics/stagetrace.h core/diagnostics/stagetrace.cpp
    core/diagnostics/logtype.h
    core/diagnostics/activitytrail.h core/diagnostics/activitytrail.cpp
    core/diagnostics/locallog.h core/diagnostics/locallog.cpp
    core/diagnostics/webhookreporter.h core/diagnostics/webhookreporter.cpp
)
