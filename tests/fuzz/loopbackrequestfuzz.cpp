// The request reading of the Google sign-in's loopback server, fed any bytes in pieces of any size as a
// connection would deliver them. The reader either waits for more, refuses, or hands out a GET or HEAD
// request within its limits; and how the bytes were cut into pieces never changes what it decides.
//
// The first byte chooses the run: its lowest bit the server's own limits or small ones (so that a short
// input reaches every limit), the other bits the size of the pieces.

#include "features/auth/loopbackserver.h"

#include "fuzzsupport.h"

#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using Reader = LoopbackServer::RequestReader;

struct Outcome
{
    Reader::Status status = Reader::Status::NeedMore;
    LoopbackServer::Request request;
};

// Feeds the bytes as the server does: each delivery goes into the buffer up to the room it allows.
Outcome feed(QByteArrayView bytes, qsizetype piece, const LoopbackServer::Limits &limits)
{
    Reader reader;
    Reader::Progress progress;
    qsizetype offset = 0;
    while (offset < bytes.size()) {
        const qsizetype room = limits.requestLine + limits.headerBytes + 2 - reader.buffer.size();
        const qsizetype take = std::min({piece, std::max<qsizetype>(room, 1), bytes.size() - offset});
        reader.buffer += bytes.sliced(offset, take);
        offset += take;
        progress = reader.consume(limits);
        if (progress.status != Reader::Status::NeedMore)
            break;
        FUZZ_CHECK(reader.buffer.size() <= limits.requestLine + limits.headerBytes + 2);
    }
    if (progress.status == Reader::Status::Refused) {
        static const QList<int> refusals{400, 405, 414, 431};
        FUZZ_CHECK_SAYING(refusals.contains(progress.refusal), QString::number(progress.refusal));
        FUZZ_CHECK(!progress.reason.isEmpty());
    }
    if (progress.status == Reader::Status::Complete) {
        FUZZ_CHECK(reader.haveRequestLine);
        FUZZ_CHECK(reader.headerCount <= limits.headerCount && reader.headerBytes <= limits.headerBytes);
    }
    return {progress.status, reader.request};
}

void checkRequest(const LoopbackServer::Request &request, const LoopbackServer::Limits &limits)
{
    FUZZ_CHECK(request.method == "GET" || request.method == "HEAD");
    FUZZ_CHECK(request.target.startsWith('/') && request.target.size() <= limits.requestLine);
    // Printable as the reader counts it (a tab or a carriage return passes), and no blank: it split there.
    for (const char c : request.target)
        FUZZ_CHECK((c > ' ' && c < 0x7f) || c == '\t' || c == '\r');
    const qsizetype mark = request.target.indexOf('?');
    FUZZ_CHECK(request.path == QUrl::fromPercentEncoding(request.target.left(mark < 0 ? request.target.size() : mark)));
    FUZZ_CHECK(request.socket.isNull());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::quietMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    LoopbackServer::Limits limits;
    if (data[0] & 1) {
        limits.requestLine = 64;
        limits.headerBytes = 128;
        limits.headerCount = 4;
    }
    const qsizetype piece = (data[0] >> 1) + 1;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);

    const Outcome whole = feed(bytes, bytes.size() + 1, limits);
    const Outcome pieces = feed(bytes, piece, limits);
    FUZZ_CHECK(whole.status == pieces.status);
    if (whole.status == Reader::Status::Complete) {
        checkRequest(whole.request, limits);
        FUZZ_CHECK(pieces.request.method == whole.request.method && pieces.request.target == whole.request.target);
        FUZZ_CHECK(pieces.request.path == whole.request.path && pieces.request.query == whole.request.query);
    }
    return 0;
}
