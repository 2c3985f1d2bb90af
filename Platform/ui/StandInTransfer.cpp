#include "Platform/ui/StandInTransfer.h"

#include "Platform/core/ApplicationOwned.h"
#include "Platform/core/HostApplication.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cstring>

namespace {

// The service waits for the merchant (8 s at most) before it answers.
constexpr int kTransferTimeoutMs = 20000;

// A body readable once: the access manager re-sends a request whose connection closed before the
// answer (even with "Connection: close"); it cannot rewind this body, so it reports the exchange
// as failed instead, and a payment choice reaches the service at most once.
class OneShotBody : public QIODevice
{
public:
    explicit OneShotBody(QByteArray data) : m_data(std::move(data)) { open(QIODevice::ReadOnly); }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 size() const override { return m_data.size(); }
    qint64 bytesAvailable() const override { return m_data.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = qMin(maxSize, qint64(m_data.size()) - m_read);
        if (n <= 0)
            return m_read >= m_data.size() ? -1 : 0;
        std::memcpy(data, m_data.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_read = 0;
};

void whenFinished(QNetworkReply *reply, StandInTransfer::Done done)
{
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        reply->deleteLater();
        StandInTransfer::Answer answer;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        answer.answered = status.isValid();
        answer.status = status.toInt();
        answer.body = reply->readAll();
        if (done)
            done(answer);
    });
}

} // namespace

StandInTransfer::StandInTransfer() : m_manager(new QNetworkAccessManager(this)) {}

StandInTransfer &StandInTransfer::shared()
{
    return applicationOwned<StandInTransfer>([] { return new StandInTransfer; });
}

QUrl StandInTransfer::serviceUrl(const QString &route)
{
    return QUrl(HostApplication::setting(QStringLiteral("base_url"))).resolved(QUrl(QStringLiteral("/services/") + route));
}

QByteArray StandInTransfer::formBody(const Fields &fields)
{
    QByteArray body;
    for (const auto &[key, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

void StandInTransfer::postForm(const QUrl &url, const Fields &fields, Done done)
{
    QNetworkRequest request(url);
    const QByteArray body = formBody(fields);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setRawHeader("Connection", "close");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setTransferTimeout(kTransferTimeoutMs);
    auto *device = new OneShotBody(body);
    QNetworkReply *reply = shared().m_manager->post(request, device);
    device->setParent(reply);
    whenFinished(reply, std::move(done));
}

void StandInTransfer::get(const QUrl &url, Done done)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    whenFinished(shared().m_manager->get(request), std::move(done));
}
