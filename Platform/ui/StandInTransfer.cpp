#include "Platform/ui/StandInTransfer.h"

#include "Platform/core/ApplicationOwned.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

StandInTransfer::StandInTransfer() : m_manager(new QNetworkAccessManager(this)) {}

StandInTransfer &StandInTransfer::shared()
{
    return applicationOwned<StandInTransfer>([] { return new StandInTransfer; });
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
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // A fresh connection each time: a kept-alive one that drops would make Qt send the post again.
    request.setRawHeader("Connection", "close");
    request.setTransferTimeout(10000);
    QNetworkReply *reply = shared().m_manager->post(request, formBody(fields));
    connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        reply->deleteLater();
        Answer answer;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        answer.answered = status.isValid();
        answer.status = status.toInt();
        answer.body = reply->readAll();
        if (done)
            done(answer);
    });
}
