#pragma once
// A direct multipart form post to the service. The answer's blocks run on the main thread and
// are dropped when the delegate (the screen that posted) is gone by then.
#include "Platform/core/WeakInterface.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>

class FormPostRequest : public QObject
{
    Q_OBJECT
public:
    static FormPostRequest *requestWithURL(const QUrl &url);

    void setPostValue(const QString &value, const QString &key);
    void addFile(const QString &path, const QString &key);
    void addData(const QByteArray &data, const QString &fileName, const QString &contentType, const QString &key);
    void setTimeOutSeconds(int seconds) { m_timeOutSeconds = seconds; }
    int timeOutSeconds() const { return m_timeOutSeconds; }
    void setDelegate(QObject *delegate);
    void setCompletionBlock(std::function<void()> block) { m_completion = std::move(block); }
    void setFailedBlock(std::function<void()> block) { m_failed = std::move(block); }

    // Builds the body as multipart form data, also when there is no file.
    void bulidFormBody();
    void startAsynchronous();

    QUrl url() const { return m_url; }
    QByteArray postBody() const { return m_body; }
    QByteArray contentType() const { return m_contentType; }
    QString responseString() const { return m_responseString; }
    QByteArray responseData() const { return m_responseData; }
    int responseStatusCode() const { return m_status; }
    QString errorString() const { return m_error; }

    static constexpr int defaultTimeOutSeconds = 10;

private:
    explicit FormPostRequest(const QUrl &url);

    struct FilePart
    {
        QString key;
        QString fileName;
        QString contentType;
        QByteArray data;
        QString path;  // read when the body is built
    };
    QUrl m_url;
    QList<QPair<QString, QString>> m_fields;
    QList<FilePart> m_files;
    int m_timeOutSeconds = defaultTimeOutSeconds;
    WeakInterface<QObject> m_delegate;
    std::function<void()> m_completion;
    std::function<void()> m_failed;
    QByteArray m_body;
    QByteArray m_contentType;
    bool m_bodyBuilt = false;
    QString m_responseString;
    QByteArray m_responseData;
    int m_status = 0;
    QString m_error;
};
