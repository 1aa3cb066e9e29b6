#pragma once

#include <QImage>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QQuickImageResponse>
#include <QUrl>

class QNetworkReply;

// One grey-tone picture on its way. It is created on the image loader's thread and fetches, decodes
// and converts the picture there, so the interface thread never waits on it. finished() is emitted
// exactly once, also after cancel(), as the engine expects.
class GreyscaleImageResponse : public QQuickImageResponse
{
    Q_OBJECT

public:
    explicit GreyscaleImageResponse(const QUrl &pictureUrl);

    QQuickTextureFactory *textureFactory() const override;
    QString errorString() const override { return m_error; }
    void cancel() override;

private:
    void onReplyFinished();
    void finish(const QImage &image, const QString &error);

    // Its own manager, because the loader's thread has none and a manager serves only its thread.
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    QImage m_image;
    QString m_error;
    bool m_finished = false;
};
