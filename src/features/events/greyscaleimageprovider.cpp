/*
 * Carries a picture address through a QML image source and back, and turns pixels grey. sourceFor
 * packs the address into an id, pictureUrlFromId unpacks it, and the response built from it calls
 * toGreyTones once the picture is decoded.
 */
#include "greyscaleimageprovider.h"

#include "greyscaleimageresponse.h"

#include <QQmlEngine>

using namespace Qt::StringLiterals;

QString GreyscaleImageProvider::providerId()
{
    return u"greyscale"_s;
}

QUrl GreyscaleImageProvider::sourceFor(const QString &pictureUrl)
{
    if (pictureUrl.isEmpty())
        return QUrl();
    // Encoded whole, so the picture's own slashes, query and escapes survive as one image id.
    return QUrl(u"image://"_s + providerId() + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(pictureUrl)));
}

QUrl GreyscaleImageProvider::pictureUrlFromId(const QString &id)
{
    return QUrl(QUrl::fromPercentEncoding(id.toUtf8()));
}

QQuickImageResponse *GreyscaleImageProvider::requestImageResponse(const QString &id, const QSize &)
{
    return new GreyscaleImageResponse(pictureUrlFromId(id));
}

QImage toGreyTones(const QImage &image)
{
    // Gives one 32-bit QRgb per pixel, which the cast of the scan line below relies on.
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb pixel = line[x];
            // Pure red (255, 0, 0) gives 54.2, so 54 in all three channels.
            const int luminance = qRound(0.2126 * qRed(pixel) + 0.7152 * qGreen(pixel) + 0.0722 * qBlue(pixel));
            line[x] = qRgba(luminance, luminance, luminance, qAlpha(pixel));
        }
    }
    return grey;
}

void registerEventImageProviders(QQmlEngine &engine)
{
    // The engine owns the provider it is given.
    if (!engine.imageProvider(GreyscaleImageProvider::providerId()))
        engine.addImageProvider(GreyscaleImageProvider::providerId(), new GreyscaleImageProvider);
}
