#include "cacheworker.h"

CacheWorker &CacheWorker::instance()
{
    // Never destroyed: a job still running at exit simply ends with the process, and the cache's
    // transactions leave the old entry or the new one.
    static auto *worker = new CacheWorker;
    return *worker;
}

CacheWorker::CacheWorker() : m_thread(new QThread), m_context(new QObject)
{
    m_thread->setObjectName(QStringLiteral("orvo-participants"));
    m_context->moveToThread(m_thread);
    m_thread->start();
}

void CacheWorker::post(std::function<void()> job)
{
    QMetaObject::invokeMethod(m_context, std::move(job), Qt::QueuedConnection);
}
