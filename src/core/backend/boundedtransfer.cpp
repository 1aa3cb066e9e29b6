#include "boundedtransfer.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <cstring>

namespace {
// How much of an answer Qt may hold before we take it: the network thread stops reading when this is
// full, so the answer is only ever as big in memory as we let it grow.
constexpr qint64 ReadBufferSize = 1024 * 1024;
// Room kept past the end of an answer of announced length: a reader that looks a few bytes ahead
// (the participant lists' looks 64) can then read it where it is.
constexpr qint64 ReadAheadRoom = 64;

} // namespace

QTimer *boundTransfer(QNetworkReply *reply, const std::shared_ptr<AnswerTransfer> &transfer, qint64 maxAnswerSize,
                      std::chrono::milliseconds deadline)
{
    reply->setReadBufferSize(ReadBufferSize);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [transfer, reply, maxAnswerSize] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxAnswerSize) {
            transfer->tooLarge = true;
            reply->abort();
        } else if (length.isValid()) {
            transfer->body.reserve(length.toLongLong() + ReadAheadRoom);
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [transfer, reply, maxAnswerSize] {
        if (transfer->tooLarge || transfer->timedOut)
            return;
        if (transfer->body.size() + reply->bytesAvailable() > maxAnswerSize) {
            transfer->tooLarge = true;
            reply->abort();
            return;
        }
        transfer->body += reply->readAll();
    });
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [transfer, reply] {
        transfer->timedOut = true;
        reply->abort();
    });
    timer->start(deadline);
    return timer;
}

SendOnceBody::SendOnceBody(QByteArray data) : m_data(std::move(data))
{
    // Unbuffered keeps QIODevice from reading ahead into a buffer of its own, so m_started and
    // pos() follow what the sender has taken.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool SendOnceBody::seek(qint64 pos)
{
    // Once reading has begun, only a seek to the current position succeeds: after 10 bytes
    // seek(10) works and reset() fails.
    return (!m_started || pos == this->pos()) && QIODevice::seek(pos);
}

qint64 SendOnceBody::readData(char *data, qint64 maxSize)
{
    const qint64 count = qMin(maxSize, m_data.size() - pos());
    if (count <= 0)
        return count == 0 ? 0 : -1;
    m_started = true;
    memcpy(data, m_data.constData() + pos(), size_t(count));
    return count;
}
