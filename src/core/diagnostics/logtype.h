#pragma once

#include <QString>

// Kind of a report; its upper-case name is the level written to the local log.
enum class LogType { Info, Warning, Error };

inline QString logTypeLevel(LogType type)
{
    switch (type) {
    case LogType::Info:
        return QStringLiteral("INFO");
    case LogType::Warning:
        return QStringLiteral("WARNING");
    case LogType::Error:
        break;
    }
    return QStringLiteral("ERROR");
}
