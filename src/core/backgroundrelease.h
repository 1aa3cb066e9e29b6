#pragma once

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <memory>
#include <utility>

// A shared value whose last holder may be the interface thread, freed on a pool thread instead: the
// lists of 100 000 people (and the indexes built over them) are hundreds of thousands of small blocks,
// and freeing them takes milliseconds a frame has not got. Off the interface thread, or once the
// application is gone, the value is freed where it is let go.
template<typename T, typename... Args> std::shared_ptr<T> makeSharedReleasedInBackground(Args &&...args)
{
    return std::shared_ptr<T>(new T(std::forward<Args>(args)...), [](T *value) {
        const QCoreApplication *application = QCoreApplication::instance();
        if (!application || QThread::currentThread() != application->thread()) {
            delete value;
            return;
        }
        QThreadPool::globalInstance()->start([value] { delete value; });
    });
}
