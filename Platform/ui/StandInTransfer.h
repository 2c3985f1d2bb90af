#pragma once
// The payment stand-ins' exchanges with the payment services (played by the stand-in server, at
// "/services/" beside the merchant's base_url): url-encoded form posts and plain GETs, on an
// access manager of their own (the app's transport is the service's, above this layer).
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;

class StandInTransfer : public QObject
{
    Q_OBJECT
public:
    using Fields = QList<QPair<QString, QString>>;
    struct Answer
    {
        bool answered = false;  // an HTTP answer came (any status)
        int status = 0;
        QByteArray body;
    };
    using Done = std::function<void(const Answer &answer)>;

    // The address of a payment service's route, e.g. "alipay/trade".
    static QUrl serviceUrl(const QString &route);

    // Posts the fields once: a connection lost before the answer ends the exchange unanswered,
    // it is never sent again. done runs once on the main loop when the exchange ends.
    static void postForm(const QUrl &url, const Fields &fields, Done done);
    static void get(const QUrl &url, Done done);

    // "k=v&k=v", keys and values UTF-8 and percent-escaped but for letters, digits and "-._~"
    // (so "+" and "&" inside a value stay themselves on the other side).
    static QByteArray formBody(const Fields &fields);

private:
    StandInTransfer();
    static StandInTransfer &shared();
    QNetworkAccessManager *m_manager = nullptr;
};
