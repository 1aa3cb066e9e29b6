#pragma once

#include <QDebug>

#include <optional>

// Lets QCOMPARE print both sides when it compares optional values.
template<typename T>
requires requires(QDebug debug, const T &value)
{
    debug << value;
}
QDebug operator<<(QDebug debug, const std::optional<T> &value)
{
    QDebugStateSaver saver(debug);
    if (value)
        debug.nospace() << "optional(" << *value << ')';
    else
        debug << "nullopt";
    return debug;
}
