/*
 * Collects text fields and file parts, then posts them once as a form body to the URL it was made
 * with, and hands the answer to a completion or a failure block. The body is built lazily by
 * startAsynchronous: multipart when any file part exists (or when bulidFormBody was called first),
 * URL-encoded otherwise. Once the answer is stored the request schedules its own deletion, and the
 * blocks run only while the delegate is still alive.
 */
#include "service/FormPostRequest.h"

#include "service/Transfer.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QUrlQuery>

FormPostRequest::FormPostRequest(const QUrl &url) : m_url(url) {}

FormPostRequest *FormPostRequest::requestWithURL(const QUrl &url)
{
    return new FormPostRequest(url);
}

void FormPostRequest::setPostValue(const QString &value, const QString &key)
{
    m_fields.append({key, value});
}

void FormPostRequest::addFile(const QString &path, const QString &key)
{
    // The type comes from the file name's extension alone. The file is not read here: its path is
    // kept so its bytes are read when the body is built.
    const QString type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    m_files.append({key, QFileInfo(path).fileName(), type.isEmpty() ? QStringLiteral("application/octet-stream") : type, {}, path});
}

void FormPostRequest::addData(const QByteArray &data, const QString &fileName, const QString &contentType, const QString &key)
{
    m_files.append({key, fileName, contentType, data, {}});
}

void FormPostRequest::setDelegate(QObject *delegate)
{
    m_delegate.set(delegate);
}

// Makes text fit inside a quoted header parameter. CR and LF become spaces so a name cannot end
// the header line. For example, a"b becomes a\"b.
static QByteArray quoted(const QString &text)
{
    QByteArray out = text.toUtf8();
    out.replace('\\', "\\\\");
    out.replace('"', "\\\"");
    out.replace('\r', ' ');
    out.replace('\n', ' ');
    return out;
}

void FormPostRequest::bulidFormBody()
{
    QByteArray boundary = "0xKhTmLbOuNdArY-";
    // A random 64-bit hex suffix keeps the boundary from showing up in the parts' content. Each
    // build makes a new boundary, and m_contentType carries it.
    boundary += QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    m_contentType = "multipart/form-data; charset=utf-8; boundary=" + boundary;

    QByteArray body;
    for (const auto &[key, value] : m_fields) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + quoted(key) + "\"\r\n\r\n";
        body += value.toUtf8() + "\r\n";
    }
    for (const FilePart &part : m_files) {
        // A path that cannot be opened leaves the part's bytes as they were, which is empty for a
        // part added by addFile.
        QByteArray data = part.data;
        if (!part.path.isEmpty()) {
            QFile file(part.path);
            if (file.open(QIODevice::ReadOnly))
                data = file.readAll();
        }
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + quoted(part.key) + "\"; filename=\"" + quoted(part.fileName) + "\"\r\n";
        body += "Content-Type: " + part.contentType.toUtf8() + "\r\n\r\n";
        body += data + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    m_body = body;
    m_bodyBuilt = true;
}

void FormPostRequest::startAsynchronous()
{
    // The body is built only once. Calling bulidFormBody beforehand forces multipart even when
    // there is no file.
    if (!m_bodyBuilt) {
        if (!m_files.isEmpty()) {
            bulidFormBody();
        } else {
            QUrlQuery form;
            for (const auto &[key, value] : m_fields)
                form.addQueryItem(key, value);
            // For example, fields a=1 and b=2 give the body "a=1&b=2".
            m_body = form.toString(QUrl::FullyEncoded).toUtf8();
            m_contentType = "application/x-www-form-urlencoded; charset=utf-8";
            m_bodyBuilt = true;
        }
    }
    QNetworkRequest request(m_url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, m_contentType);
    // Seconds to milliseconds: the default of 10 gives 10000.
    request.setTransferTimeout(m_timeOutSeconds * 1000);
    Transfer::post(request, m_body, this, [this](const TransferResult &result) {
        // The answer is stored before any block runs so the blocks can read it through the
        // accessors. Deletion waits for the event loop, so this stays valid until the lambda
        // returns.
        m_status = result.status;
        m_responseData = result.body;
        m_responseString = result.text;
        m_error = result.error;
        deleteLater();
        if (m_delegate.expired())
            return;  // the screen that posted is gone
        if (result.answered) {
            if (m_completion)
                m_completion();
        } else if (m_failed) {
            m_failed();
        }
    });
}
