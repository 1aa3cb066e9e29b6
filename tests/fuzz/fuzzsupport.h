#pragma once

// Shared by the fuzz harnesses: a check that stops the run with a message (libFuzzer keeps the input
// as a crash file), and a quiet message handler, since the parsers' developer log would otherwise print
// a line for most inputs and slow the run down.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Fuzz {

[[noreturn]] inline void failed(const char *file, int line, const char *condition, const QString &detail)
{
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", detail.toUtf8().constData());
    std::abort();
}

inline void quietMessages()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "%s\n", message.toUtf8().constData());
            std::abort();
        }
    });
}

// The fuzzer's bytes without a copy and without a terminating zero, so that a read past the end is
// seen by the address sanitizer.
inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace Fuzz

#define FUZZ_CHECK(condition) FUZZ_CHECK_SAYING(condition, QString())
#define FUZZ_CHECK_SAYING(condition, detail)                                                                           \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::Fuzz::failed(__FILE__, __LINE__, #condition, detail);                                                    \
    } while (false)
