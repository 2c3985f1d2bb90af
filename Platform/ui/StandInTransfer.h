#pragma once
// The payment stand-ins' exchanges with the merchant's server: one url-encoded form post, on an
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

    // Posts the fields; done runs once on the main loop when the exchange ends (10 s at most).
    static void postForm(const QUrl &url, const Fields &fields, Done done);

    // "k=v&k=v", keys and values UTF-8 and percent-escaped but for letters, digits and "-._~"
    // (so "+" and "&" inside a value stay themselves on the other side).
    static QByteArray formBody(const Fields &fields);

private:
    StandInTransfer();
    static StandInTransfer &shared();
    QNetworkAccessManager *m_manager = nullptr;
};
