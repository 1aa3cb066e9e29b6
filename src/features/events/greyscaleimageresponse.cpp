#include "greyscaleimageresponse.h"

#include "greyscaleimageprovider.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQuickTextureFactory>

using namespace Qt::StringLiterals;

namespace {

// A picture server that stops answering must not leave the card waiting for ever.
constexpr int TransferTimeoutMs = 30000;

} // namespace

GreyscaleImageResponse::GreyscaleImageResponse(const QUrl &pictureUrl)
{
    if (!pictureUrl.isValid() || pictureUrl.isRelative()) {
        // Queued: the engine connects to finished() only once it holds this response.
        QMetaObject::invokeMethod(
            this, [this, pictureUrl] { finish({}, u"Endereço de imagem inválido: "_s + pictureUrl.toString()); },
            Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(pictureUrl);
    request.setTransferTimeout(TransferTimeoutMs);
    m_reply = m_network.get(request);
    connect(m_reply, &QNetworkReply::finished, this, &GreyscaleImageResponse::onReplyFinished);
}

QQuickTextureFactory *GreyscaleImageResponse::textureFactory() const
{
    return QQuickTextureFactory::textureFactoryForImage(m_image);
}

void GreyscaleImageResponse::cancel()
{
    // The engine may cancel from another thread; the reply belongs to this one.
    QMetaObject::invokeMethod(this, [this] {
        if (m_reply)
            m_reply->abort();
    });
}

void GreyscaleImageResponse::onReplyFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        finish({}, reply->errorString());
        return;
    }
    QImage picture;
    if (!picture.loadFromData(reply->readAll())) {
        finish({}, u"Imagem ilegível: "_s + reply->url().toString());
        return;
    }
    finish(toGreyTones(picture), {});
}

void GreyscaleImageResponse::finish(const QImage &image, const QString &error)
{
    if (m_finished)
        return;
    m_finished = true;
    m_image = image;
    m_error = error;
    Q_EMIT finished();
}
