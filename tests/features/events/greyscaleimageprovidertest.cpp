/*
 * Checks that event pictures are fetched over HTTP and turned grey for Quick images. A small
 * loopback server hands out fixed answers and records the paths it was asked for, so the tests can
 * see both the picture and the exact request. Most tests call the provider directly through
 * request(), which mimics the engine and waits for the finished signal; the last one goes through
 * a real QML Image. Answers must be set on the server before a path is requested, as unknown paths
 * are left hanging.
 */
#include "features/events/greyscaleimageprovider.h"
#include "quicktesting.h"
#include "testenvironment.h"

#include <QBuffer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Serves fixed answers by path (query included, exactly as sent, escapes and all) over loopback HTTP and remembers what
// was asked. A path with no answer is held open and never answered.
class PictureServer : public QObject
{
public:
    PictureServer()
    {
        // No port is given, so the system picks a free one and test programs running side by side
        // do not collide; url() reads the port back.
        if (!m_server.listen(QHostAddress::LocalHost))
            qFatal("picture server cannot listen");
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, hence the loop.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url(const QString &pathAndQuery) const
    {
        // The path must go in with the last arg() call. Its escapes, such as %2B, look like place
        // markers, and a later arg() would fill them.
        return u"http://127.0.0.1:%1%2"_s.arg(m_server.serverPort()).arg(pathAndQuery);
    }
    void answer(const QByteArray &pathAndQuery, int status, const QByteArray &body)
    {
        m_answers.insert(pathAndQuery, {status, body});
    }
    const QList<QByteArray> &requested() const { return m_requested; }

private:
    void serve(QTcpSocket *socket)
    {
        // A request may arrive in pieces, so the bytes are gathered per socket until the blank
        // line that ends the headers.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        // From "GET /gone.png HTTP/1.1" this takes the middle part. It is copied out before the
        // buffer is removed, since the reference is dead after that.
        const QByteArray path = buffer.left(buffer.indexOf("\r\n")).split(' ').value(1);
        m_buffers.remove(socket);
        // Recorded before the lookup, so paths that never get an answer are listed too.
        m_requested.append(path);
        if (!m_answers.contains(path))
            return;
        const auto [status, body] = m_answers.value(path);
        // Every answer claims to be a PNG, even the HTML page, so that case can only be told by
        // its content and not by its type.
        socket->write("HTTP/1.1 " + QByteArray::number(status)
                      + " Status\r\nContent-Type: image/png\r\nContent-Length: " + QByteArray::number(body.size())
                      + "\r\nConnection: close\r\n\r\n" + body);
        // The socket closes only after the pending bytes are written, and its disconnected signal
        // then deletes it.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QByteArray, QPair<int, QByteArray>> m_answers;
    QList<QByteArray> m_requested;
};

// Red, green / blue, and a half-transparent blue-grey.
QImage colourSample()
{
    // Plain, not premultiplied, ARGB keeps the half-transparent colour exactly; premultiplying
    // 100, 150, 200 by alpha 128 would round it.
    QImage image(2, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 255, 0, 255));
    image.setPixel(0, 1, qRgba(0, 0, 255, 255));
    image.setPixel(1, 1, qRgba(100, 150, 200, 128));
    return image;
}

// PNG loses nothing, so pixels can be compared exactly after the trip through the server.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// On success the error is empty; on failure the image is null.
struct Finished
{
    QString error;
    QImage image;
};

// Asks the provider as the engine does and waits for the answer.
Finished request(GreyscaleImageProvider &provider, const QString &pictureUrl, bool cancel = false)
{
    // An image provider gets its id without scheme, host and leading slash, so these are cut from
    // the source URL here in the same way. The caller owns the response and the texture factory,
    // hence the unique pointers.
    const QUrl source = GreyscaleImageProvider::sourceFor(pictureUrl);
    std::unique_ptr<QQuickImageResponse> response(
        provider.requestImageResponse(source.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1), {}));
    QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
    if (cancel)
        response->cancel();
    // cancel() may already have finished the response. Waiting then would be for a second signal
    // that must not come, so the spy is looked at first.
    if (finished.isEmpty() && !finished.wait(10000))
        return {u"no answer"_s, {}};
    // A response must finish exactly once, cancelled or not.
    if (finished.size() != 1)
        return {u"finished %1 times"_s.arg(finished.size()), {}};
    std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
    // The texture keeps its picture premultiplied; compare plain colours.
    return {response->errorString(), texture ? texture->image().convertToFormat(QImage::Format_ARGB32) : QImage()};
}

} // namespace

class GreyscaleImageProviderTest : public QObject
{
    Q_OBJECT

    PictureServer m_server;

private Q_SLOTS:
    void initTestCase()
    {
        // The path is stored with its escapes, because the server compares it byte by byte with
        // the request line.
        m_server.answer("/e1/small.png?v=2&sig=a%2Bb%2F%3D", 200, png(colourSample()));
        m_server.answer("/gone.png", 404, "not here");
        m_server.answer("/page.html", 200, "<html>no picture</html>");
    }

    void greyTonesKeepLuminanceAndAlpha()
    {
        const QImage grey = toGreyTones(colourSample());
        QCOMPARE(grey.size(), QSize(2, 2));
        QCOMPARE(grey.format(), QImage::Format_ARGB32);
        // 0.2126 * 255 = 54.2; 0.7152 * 255 = 182.4; 0.0722 * 255 = 18.4;
        // 0.2126 * 100 + 0.7152 * 150 + 0.0722 * 200 = 21.26 + 107.28 + 14.44 = 142.98.
        QCOMPARE(grey.pixel(0, 0), qRgba(54, 54, 54, 255));
        QCOMPARE(grey.pixel(1, 0), qRgba(182, 182, 182, 255));
        QCOMPARE(grey.pixel(0, 1), qRgba(18, 18, 18, 255));
        QCOMPARE(grey.pixel(1, 1), qRgba(143, 143, 143, 128));

        // The three weights add up to 1, so white has to stay 255 and must not slip to 254. The
        // source format has no alpha, and the result is opaque.
        QImage white(1, 1, QImage::Format_RGB32);
        white.fill(Qt::white);
        QCOMPARE(toGreyTones(white).pixel(0, 0), qRgba(255, 255, 255, 255));
        QVERIFY(toGreyTones(QImage()).isNull());
    }

    void fetchesAndConvertsThePicture()
    {
        GreyscaleImageProvider provider;
        // If an escape were decoded on the way, %2B would arrive as a plus sign, the server would
        // know no answer and the request would end as "no answer".
        const Finished result = request(provider, m_server.url(u"/e1/small.png?v=2&sig=a%2Bb%2F%3D"_s));
        QCOMPARE(result.error, QString());
        QCOMPARE(result.image.size(), QSize(2, 2));
        QCOMPARE(result.image.pixel(1, 0), qRgba(182, 182, 182, 255));
        QCOMPARE(result.image.pixel(1, 1), qRgba(143, 143, 143, 128));
        QCOMPARE(m_server.requested().last(), QByteArray("/e1/small.png?v=2&sig=a%2Bb%2F%3D"));
    }

    void failuresEndAsErrors_data()
    {
        QTest::addColumn<QString>("pictureUrl");
        QTest::newRow("not found") << m_server.url(u"/gone.png"_s);
        QTest::newRow("not a picture") << m_server.url(u"/page.html"_s);
        QTest::newRow("nobody listening") << u"http://127.0.0.1:1/x.png"_s;
        QTest::newRow("not an address") << u"sem endereço"_s;
    }

    void failuresEndAsErrors()
    {
        QFETCH(QString, pictureUrl);
        GreyscaleImageProvider provider;
        const Finished result = request(provider, pictureUrl);
        QVERIFY(!result.error.isEmpty());
        // The helper's own timeout text is not empty either, so it has to be ruled out for the
        // error to be the provider's.
        QVERIFY(result.error != u"no answer"_s);
        QVERIFY(result.image.isNull());
    }

    void cancelledRequestStillFinishes()
    {
        GreyscaleImageProvider provider;
        // The server holds this path open for good, so only the cancelling can end the request.
        const Finished result = request(provider, m_server.url(u"/never-answered.png"_s), true);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(result.error != u"no answer"_s);
    }

    void imageElementShowsItOrFails()
    {
        QQmlEngine engine;
        // Registering twice on one engine must leave the provider working.
        registerEventImageProviders(engine);
        registerEventImageProviders(engine);
        QQmlComponent component(&engine);
        // With the cache off, the element asks the provider and does not take a picture from the
        // pixmap cache.
        component.setData("import QtQuick\nImage { cache: false }", QUrl());
        std::unique_ptr<QObject> image(component.create());
        QVERIFY2(image, qPrintable(component.errorString()));

        image->setProperty("source",
                           GreyscaleImageProvider::sourceFor(m_server.url(u"/e1/small.png?v=2&sig=a%2Bb%2F%3D"_s)));
        QTRY_COMPARE(image->property("status").toInt(), QuickTesting::enumValue(image.get(), "Status", "Ready"));
        // The sample is two pixels wide, so this shows that the real picture was loaded.
        QCOMPARE(image->property("implicitWidth").toReal(), 2.0);
        QCOMPARE(m_server.requested().last(), QByteArray("/e1/small.png?v=2&sig=a%2Bb%2F%3D"));

        // The same element goes from Ready to Error, so a failed load is not hidden by the earlier
        // picture.
        image->setProperty("source", GreyscaleImageProvider::sourceFor(m_server.url(u"/gone.png"_s)));
        QTRY_COMPARE(image->property("status").toInt(), QuickTesting::enumValue(image.get(), "Status", "Error"));
    }
};

// Quick images and textures need a GUI application, so the guiless main will not do here.
QTEST_MAIN(GreyscaleImageProviderTest)
#include "greyscaleimageprovidertest.moc"
