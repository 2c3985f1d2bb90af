// The image loader against a small local HTTP server whose answers and delays the test sets.
#include "Platform/ui/ImageLoader.h"
#include "common/Waits.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Encodes a solid image of one colour as PNG bytes in memory, so a route can serve real picture
// data; the default 4x4 is large enough for colourOf to sample pixel (1,1).
QByteArray png(const QColor &color, QSize size = QSize(4, 4))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Samples pixel (1,1) of the label's pixmap. A label with no pixmap gives an invalid QColor, so
// comparing it with any expected colour fails instead of touching an empty image.
QColor colourOf(const QLabel &label)
{
    const QPixmap pixmap = label.pixmap();
    return pixmap.isNull() ? QColor() : pixmap.toImage().pixelColor(1, 1);
}

// A minimal HTTP/1.1 responder on loopback. It answers each request path from routes and counts
// requests in hits, so a test can set status, body and delay per path and check how many requests
// reached the server.
class PictureServer : public QObject
{
public:
    // One canned answer: the status code sent, the body sent, and how long to wait in milliseconds
    // before sending them.
    struct Route
    {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
    };
    // Keyed by the path exactly as it appears in the request line, so a percent-escaped path must
    // be inserted in its escaped form. Any path not found here gets a 404 with the body "missing".
    QHash<QString, Route> routes;
    // Incremented as soon as a request's headers are complete, before any delay, so a request
    // counts even if the client drops the connection before the answer.
    QHash<QString, int> hits;

    PictureServer()
    {
        // Drains every queued connection on each signal, because several connections can be
        // pending by the time it fires.
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
        // No port is given, so the system picks a free one; url() reads it back.
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
    }
    QUrl url(const QString &path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path)); }
    // Stops listening so that later connections are refused. The "nobody listening" case takes its
    // URL before calling this, so the URL still carries the old port.
    void close() { m_server.close(); }

private:
    // Buffers each socket's bytes until the headers end, then schedules the route's answer after
    // its delay.
    void serve(QTcpSocket *socket)
    {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // Requests may arrive in several chunks. The per-socket buffer is created on first use
            // by operator[] and keeps what has been read so far.
            QByteArray &seen = m_pending[socket];
            seen += socket->readAll();
            // Only the blank line that ends the headers matters; any request body is ignored.
            if (!seen.contains("\r\n\r\n"))
                return;
            // A request line such as "GET /poster.png HTTP/1.1", split on spaces, has the path at
            // index 1. value() gives an empty path when there are fewer parts.
            const QString path = QString::fromLatin1(seen.split(' ').value(1));
            m_pending.remove(socket);
            ++hits[path];
            // Copied by value into the timer lambda, so changing routes later cannot alter an
            // answer that is already scheduled.
            const Route route = routes.value(path, Route{404, "missing", 0});
            // The client may disconnect during the delay, and deleteLater then destroys the
            // socket. The guard turns null, and the delayed answer is skipped.
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(route.delayMs, this, [guard, route] {
                if (!guard)
                    return;
                // Content-Length and "Connection: close" tell the client where the body ends. The
                // status number is what the loader is expected to act on.
                QByteArray answer = "HTTP/1.1 " + QByteArray::number(route.status) + " X\r\nContent-Length: "
                                    + QByteArray::number(route.body.size()) + "\r\nConnection: close\r\n\r\n" + route.body;
                guard->write(answer);
                guard->disconnectFromHost();
            });
        });
    }
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

// Green, unlike the red and blue pictures served, so a check can tell the placeholder from a
// loaded image by colour alone.
const QColor kPlaceholder(Qt::green);

QPixmap placeholder()
{
    QPixmap pixmap(4, 4);
    pixmap.fill(kPlaceholder);
    return pixmap;
}

} // namespace

class TestImageLoader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void oneLoad_data();
    void oneLoad();
    void laterURLWinsOnReuse();
    void sharedDownloadAndMemoryCache();
    void diskCacheServesANewLoaderWithoutTheServer();
    void targetGoneMidLoad();
    void fittedPictureBesideTheWholeOne_data();
    void fittedPictureBesideTheWholeOne();

private:
    // Shared by every test function; init() empties it so that each test starts with a cold disk
    // cache.
    QTemporaryDir m_cache;
};

void TestImageLoader::init()
{
    QVERIFY(m_cache.isValid());
    // Removing the directory and recreating it clears files left by earlier tests, whatever their
    // names.
    QDir(m_cache.path()).removeRecursively();
    QDir().mkpath(m_cache.path());
}

// An empty path means no URL at all. "closed" means a URL whose server has stopped listening. The
// status is ignored in both of those rows.
void TestImageLoader::oneLoad_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QColor>("shown");
    QTest::newRow("picture") << "/poster.png" << 200 << png(Qt::red) << QColor(Qt::red);
    // The route is stored under the escaped path, so this row passes only if the loader sends the
    // escaped form unchanged in its request line.
    QTest::newRow("Chinese name escaped") << "/%E6%B5%B7%E6%8A%A5.png" << 200 << png(Qt::blue) << QColor(Qt::blue);
    QTest::newRow("not found") << "/poster.png" << 404 << QByteArray("missing") << kPlaceholder;
    // A 200 answer whose body is not a picture must still end on the placeholder and leave nothing
    // in either cache.
    QTest::newRow("not a picture") << "/poster.png" << 200 << QByteArray("{\"errCode\":0}") << kPlaceholder;
    // A valid PNG body under a 500 status must not be shown: the status decides, not whether the
    // body decodes.
    QTest::newRow("server error with a picture") << "/poster.png" << 500 << png(Qt::red) << kPlaceholder;
    QTest::newRow("empty URL") << "" << 0 << QByteArray() << kPlaceholder;
    QTest::newRow("nobody listening") << "closed" << 0 << QByteArray() << kPlaceholder;
}

void TestImageLoader::oneLoad()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QColor, shown);
    PictureServer server;
    ImageLoader loader;
    loader.setCacheDirectory(m_cache.path());
    QUrl url;
    if (path == QLatin1String("closed")) {
        url = server.url(QStringLiteral("/poster.png"));
        server.close();
    } else if (!path.isEmpty()) {
        // The 50 ms delay guarantees that the placeholder check just below runs before any answer
        // can arrive.
        server.routes.insert(path, {status, body, 50});
        url = server.url(path);
    }
    QSignalSpy loaded(&loader, &ImageLoader::imageLoaded);
    QSignalSpy failed(&loader, &ImageLoader::imageFailed);
    QLabel label;
    QPushButton button;
    button.resize(60, 60);
    loader.setImageWithURL(&label, url, placeholder());
    loader.setImageWithURL(&button, url, placeholder());
    QCOMPARE(colourOf(label), kPlaceholder);   // at once, before any answer
    // Each of the two targets ends in exactly one imageLoaded or imageFailed, whatever the outcome
    // of its load.
    QTRY_COMPARE(loaded.count() + failed.count(), 2);
    QCOMPARE(colourOf(label), shown);
    QCOMPARE(button.icon().pixmap(4, 4).toImage().pixelColor(1, 1), shown);
    // The button's icon is expected to be sized to the whole 60x60 button.
    QCOMPARE(button.iconSize(), QSize(60, 60));
    QCOMPARE(loader.pendingDownloads(), 0);
    // Both the memory cache and the disk cache hold an entry only when the picture was actually
    // shown, and neither holds one for any placeholder row.
    const bool cached = !loader.cachedImage(url).isNull();
    QCOMPARE(cached, shown != kPlaceholder);
    QCOMPARE(QFile::exists(loader.diskPathForURL(url)), shown != kPlaceholder);
}

void TestImageLoader::laterURLWinsOnReuse()
{
    PictureServer server;
    // The old picture is delayed by 400 ms and the new one is immediate, so the old answer arrives
    // after the new one has landed.
    server.routes.insert(QStringLiteral("/old.png"), {200, png(Qt::red), 400});
    server.routes.insert(QStringLiteral("/new.png"), {200, png(Qt::blue), 0});
    ImageLoader loader;
    loader.setCacheDirectory(m_cache.path());
    QSignalSpy loaded(&loader, &ImageLoader::imageLoaded);

    // A reused row: the old answer comes last and must not land.
    QLabel row;
    QLabel other;   // still wants the old picture, so its download goes on
    loader.setImageWithURL(&other, server.url(QStringLiteral("/old.png")), placeholder());
    loader.setImageWithURL(&row, server.url(QStringLiteral("/old.png")), placeholder());
    loader.setImageWithURL(&row, server.url(QStringLiteral("/new.png")), placeholder());
    // Pointing the same target at a second URL replaces the URL it is waiting for.
    QCOMPARE(loader.pendingURL(&row), server.url(QStringLiteral("/new.png")));
    QTRY_COMPARE(colourOf(row), QColor(Qt::blue));
    QTRY_COMPARE(colourOf(other), QColor(Qt::red));
    // By this point the old answer has arrived and gone to other, so row must still show the new
    // picture.
    QVERIFY(Waits::exchangesEnded(&loader));
    QCOMPARE(colourOf(row), QColor(Qt::blue));
    // Two loads in all: blue for row and red for other. The old answer produced none for row.
    QCOMPARE(loaded.count(), 2);

    // Alone, the old download is dropped; its late answer changes nothing.
    server.routes.insert(QStringLiteral("/old2.png"), {200, png(Qt::red), 300});
    QLabel single;
    loader.setImageWithURL(&single, server.url(QStringLiteral("/old2.png")), placeholder());
    loader.setImageWithURL(&single, server.url(QStringLiteral("/new.png")), placeholder());
    // new.png is already in memory from the first part, so it is shown at once, without waiting.
    QCOMPARE(colourOf(single), QColor(Qt::blue));   // from memory, at once
    // No other target wanted old2.png, so re-pointing single left no download running.
    QCOMPARE(loader.pendingDownloads(), 0);
    QVERIFY(Waits::exchangesEnded(&loader));   // the old answer in, were it still awaited
    QCOMPARE(colourOf(single), QColor(Qt::blue));

    // An empty URL on a reused row cancels too, and shows the placeholder.
    loader.setImageWithURL(&single, server.url(QStringLiteral("/old2.png")), placeholder());
    loader.setImageWithURL(&single, QUrl(), placeholder());
    QVERIFY(Waits::exchangesEnded(&loader));
    QCOMPARE(colourOf(single), kPlaceholder);
}

void TestImageLoader::sharedDownloadAndMemoryCache()
{
    PictureServer server;
    // The 100 ms delay keeps the first download in flight while the second target asks for the
    // same URL.
    server.routes.insert(QStringLiteral("/hot.png"), {200, png(Qt::red), 100});
    ImageLoader loader;
    loader.setCacheDirectory(m_cache.path());
    QLabel a, b;
    loader.setImageWithURL(&a, server.url(QStringLiteral("/hot.png")), placeholder());
    loader.setImageWithURL(&b, server.url(QStringLiteral("/hot.png")), placeholder());
    // Two targets on one URL share a single download.
    QCOMPARE(loader.pendingDownloads(), 1);
    QTRY_COMPARE(colourOf(a), QColor(Qt::red));
    QTRY_COMPARE(colourOf(b), QColor(Qt::red));
    QCOMPARE(server.hits.value(QStringLiteral("/hot.png")), 1);

    QLabel c;
    loader.setImageWithURL(&c, server.url(QStringLiteral("/hot.png")), placeholder());
    // Shown at once from memory, and the unchanged hit count confirms that no new request was
    // made.
    QCOMPARE(colourOf(c), QColor(Qt::red));
    QCOMPARE(server.hits.value(QStringLiteral("/hot.png")), 1);
}

void TestImageLoader::diskCacheServesANewLoaderWithoutTheServer()
{
    QUrl url;
    {
        PictureServer server;
        server.routes.insert(QStringLiteral("/splash.png"), {200, png(Qt::blue), 0});
        url = server.url(QStringLiteral("/splash.png"));
        ImageLoader first;
        first.setCacheDirectory(m_cache.path());
        QLabel label;
        first.setImageWithURL(&label, url, placeholder());
        QTRY_COMPARE(colourOf(label), QColor(Qt::blue));
    }
    ImageLoader second;   // an empty memory, as after a restart
    second.setCacheDirectory(m_cache.path());
    QLabel label;
    second.setImageWithURL(&label, url, placeholder());
    // Read from disk at once, with no download started.
    QCOMPARE(colourOf(label), QColor(Qt::blue));
    QCOMPARE(second.pendingDownloads(), 0);

    // A damaged file is not shown; the placeholder stays and the file goes.
    second.clearMemory();
    QFile file(second.diskPathForURL(url));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is overwritten with bytes that do not decode as a picture.
    file.write("broken");
    file.close();
    QLabel again;
    second.setImageWithURL(&again, url, placeholder());
    QCOMPARE(colourOf(again), kPlaceholder);
    // The undecodable file is deleted rather than kept for the next load.
    QVERIFY(!QFile::exists(second.diskPathForURL(url)));
}

void TestImageLoader::targetGoneMidLoad()
{
    PictureServer server;
    // The 200 ms delay lets the label be deleted before the answer comes.
    server.routes.insert(QStringLiteral("/slow.png"), {200, png(Qt::red), 200});
    ImageLoader loader;
    loader.setCacheDirectory(m_cache.path());
    QSignalSpy loaded(&loader, &ImageLoader::imageLoaded);
    auto *label = new QLabel;
    loader.setImageWithURL(label, server.url(QStringLiteral("/slow.png")), placeholder());
    delete label;
    // Deleting the only target ends its download immediately.
    QCOMPARE(loader.pendingDownloads(), 0);
    QVERIFY(Waits::exchangesEnded(&loader));   // the answer in, were it still awaited
    QCOMPARE(loaded.count(), 0);
}

void TestImageLoader::fittedPictureBesideTheWholeOne_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("view");
    QTest::addColumn<ImageView::ContentMode>("mode");
    QTest::addColumn<QSize>("fitted");
    const auto fill = ImageView::ContentMode::ScaleAspectFill;
    // For fill, the larger scale wins: 82/240 ≈ 0.342 beats 90/320 ≈ 0.281, and 320 × 0.342 ≈ 109,
    // giving 82x109.
    QTest::newRow("poster in a list row") << QSize(240, 320) << QSize(82, 90) << fill << QSize(82, 109);
    // Here 90/300 = 0.3 beats 82/640 ≈ 0.128, and 640 × 0.3 = 192, giving 192x90.
    QTest::newRow("wide picture") << QSize(640, 300) << QSize(82, 90) << fill << QSize(192, 90);
    QTest::newRow("fit keeps the aspect") << QSize(240, 320) << QSize(82, 90) << ImageView::ContentMode::ScaleAspectFit
                                          << QSize(82, 109);
    // With the view larger than the picture, the picture keeps its downloaded size.
    QTest::newRow("view larger: never scaled up") << QSize(240, 320) << QSize(300, 400) << fill << QSize(240, 320);
    // The centred mode keeps the picture at its downloaded size even though the view is smaller.
    QTest::newRow("centred: as it came") << QSize(240, 320) << QSize(82, 90) << ImageView::ContentMode::Center
                                         << QSize(240, 320);
}

void TestImageLoader::fittedPictureBesideTheWholeOne()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, view);
    QFETCH(ImageView::ContentMode, mode);
    QFETCH(QSize, fitted);
    PictureServer server;
    server.routes.insert(QStringLiteral("/poster.png"), {200, png(Qt::red, picture), 50});
    const QUrl url = server.url(QStringLiteral("/poster.png"));
    ImageLoader loader;
    loader.setCacheDirectory(m_cache.path());
    // Reads the image an ImageView currently holds, for checking its size and pixels.
    const auto shown = [](const ImageView &v) { return v.image().toImage(); };

    // A list row and a screen that shows the whole picture wait for one download.
    ImageView row;
    row.resize(view);
    row.setContentMode(mode);
    ImageView whole;
    loader.setFittedImageWithURL(&row, url, placeholder());
    loader.setImageWithURL(&whole, url, placeholder());
    // The fitted request and the whole-picture request share one download.
    QCOMPARE(loader.pendingDownloads(), 1);
    QTRY_COMPARE(shown(row).size(), fitted);
    QTRY_COMPARE(shown(whole).size(), picture);
    // The centre pixel of the fitted image is sampled, so this holds for any fitted size.
    QCOMPARE(shown(row).pixelColor(fitted.width() / 2, fitted.height() / 2), QColor(Qt::red));

    // Made again (a row scrolled back), each gets its own size from memory at once.
    ImageView again;
    again.resize(view);
    again.setContentMode(mode);
    loader.setFittedImageWithURL(&again, url, placeholder());
    QCOMPARE(shown(again).size(), fitted);
    ImageView wholeAgain;
    loader.setImageWithURL(&wholeAgain, url, placeholder());
    QCOMPARE(shown(wholeAgain).size(), picture);
    // Memory keeps the whole picture, and fitting is done per view from it.
    QCOMPARE(loader.cachedImage(url).size(), picture);
    QCOMPARE(server.hits.value(QStringLiteral("/poster.png")), 1);

    // After a restart the disk gives the whole picture, fitted for the row.
    ImageLoader restarted;
    restarted.setCacheDirectory(m_cache.path());
    ImageView fromDisk;
    fromDisk.resize(view);
    fromDisk.setContentMode(mode);
    restarted.setFittedImageWithURL(&fromDisk, url, placeholder());
    QCOMPARE(shown(fromDisk).size(), fitted);
    // Loading from disk puts the whole picture, not the fitted one, into the new loader's memory.
    QCOMPARE(restarted.cachedImage(url).size(), picture);
}

QTEST_MAIN(TestImageLoader)
#include "tst_imageloader.moc"
