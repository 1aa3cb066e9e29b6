#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThread>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

// One worker thread for the heavy participant work: reading a list of 100 000 people, writing it to
// the cache, editing one entry of it. The jobs run one at a time in the order they were posted, so two
// writes of one cache entry land in the order they were asked for; results come back as futures the
// interface thread awaits, and finished results are all it ever sees.
class CacheWorker
{
public:
    static CacheWorker &instance();

    template<typename Job> auto run(Job job) -> QFuture<std::invoke_result_t<Job>>
    {
        using Result = std::invoke_result_t<Job>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        post([promise, job = std::move(job)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>) {
                    job();
                } else {
                    promise->addResult(job());
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

private:
    CacheWorker();
    void post(std::function<void()> job);

    QThread *m_thread = nullptr;
    QObject *m_context = nullptr;
};
