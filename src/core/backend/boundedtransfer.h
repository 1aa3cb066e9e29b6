#pragma once

#include <QByteArray>
#include <QIODevice>

#include <chrono>
#include <memory>

class QNetworkReply;
class QTimer;

// An answer as it arrives, taken from the reply on the interface thread, and why it was cut short,
// if it was.
struct AnswerTransfer
{
    QByteArray body;
    bool tooLarge = false;
    bool timedOut = false;
};

// Watches a reply as its answer arrives: a body over maxAnswerSize, or a request past its deadline,
// aborts it. A body that never ends or a server that sends a byte now and then would otherwise fill
// the memory or hold the operation (and the screen waiting for it) for ever. The abort resumes the
// awaiting coroutine from inside a signal of the reply, so the handlers and the timer belong to the
// reply (deleted later) rather than to that coroutine's frame. Returns the deadline's timer.
QTimer *boundTransfer(QNetworkReply *reply, const std::shared_ptr<AnswerTransfer> &transfer, qint64 maxAnswerSize,
                      std::chrono::milliseconds deadline);

// The body of a mutation. When a connection closes before the answer, Qt's HTTP channel rewinds the
// body and sends the request again; this body refuses to rewind once its first byte has been handed
// over for sending, so a mutation is never sent twice and the closed connection reaches the caller
// as a failure.
class SendOnceBody : public QIODevice
{
public:
    explicit SendOnceBody(QByteArray data);

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_data.size(); }
    bool seek(qint64 pos) override;
    bool reset() override { return seek(0); }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    bool m_started = false;
};
