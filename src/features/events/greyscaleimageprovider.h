#pragma once

#include <QImage>
#include <QQuickAsyncImageProvider>
#include <QString>
#include <QUrl>

class QQmlEngine;

// Shows network pictures in grey tones, for the cards of events that are over. QML asks for
// "image://greyscale/<percent-encoded picture URL>" (see sourceFor); a picture that cannot be fetched
// or decoded ends as an Image error, so the card can fall back to its placeholder.
class GreyscaleImageProvider : public QQuickAsyncImageProvider
{
public:
    static QString providerId();
    // The image source that shows `pictureUrl` in grey tones; empty for an empty URL.
    static QUrl sourceFor(const QString &pictureUrl);
    // The picture URL inside an id handed to requestImageResponse.
    static QUrl pictureUrlFromId(const QString &id);

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;
};

// Luminance with the Rec. 709 weights (0.2126 R + 0.7152 G + 0.0722 B); alpha is kept. The result is
// in QImage::Format_ARGB32.
QImage toGreyTones(const QImage &image);

// Adds the image providers the events screens use to `engine`; safe to call more than once.
void registerEventImageProviders(QQmlEngine &engine);
