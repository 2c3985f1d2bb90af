// The trailer view: its page files, the signed value it puts in them, the id it accepts, and a
// page that loads from its file without a network and without script errors.
#include "core/base/AppConfig.h"
#include "core/base/Clock.h"
#include "core/base/CommandFileManager.h"
#include "Platform/ui/ImageLoader.h"
#include "ui/widgets/LinkWebView.h"
#include "common/Waits.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>

namespace {

// A file that cannot be opened gives an empty array, so the contains() checks below fail instead
// of passing.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps the console messages of the page's own file.
class ConsolePage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;
    // Each entry reads "source:line message", ready to be printed when the test fails.
    QStringList errors;
    // Messages are kept only when they come from this URL or have no source, so errors in scripts
    // loaded from elsewhere do not fail the test.
    QString pageUrl;

protected:
    // Only error-level messages are recorded; warnings and logs pass.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override
    {
        if (level == ErrorMessageLevel && (source.isEmpty() || source == pageUrl))
            errors << QStringLiteral("%1:%2 %3").arg(source).arg(line).arg(message);
    }
};

} // namespace

class TestLinkWebView : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    // A fixed second returned through Clock::setNow, so the test can recompute the signed value
    // that a view writes. pageFilesPerIndex moves it on one second.
    QDateTime now = QDateTime::fromSecsSinceEpoch(1765500000);

    QString key() const { return AppConfig::instance().value(QStringLiteral("trailer_sign_key")); }

private slots:
    // The data folder and the file manager's home both point at the temporary folder, so every
    // page file is written there. The signing key must be configured, or signed values could not
    // be checked.
    void initTestCase()
    {
        QVERIFY(home.isValid());
        AppConfig::instance().load({{QStringLiteral("data_dir"), home.path()}});
        CommandFileManager::setHomeDirectory(home.path());
        Clock::setNow([this] { return now; });
        QVERIFY(!key().isEmpty());
    }

    void pageFilesPerIndex()
    {
        const QString cache = CommandFileManager::sharedFileManager()->getCachePath();
        LinkWebView first(QRect(0, 0, 84, 90), QStringLiteral("XNjA0"), 0);
        LinkWebView second(QRect(0, 0, 84, 90), QStringLiteral("XNzAw0001b"), 1);
        QCOMPARE(first.pageFile(), cache + QStringLiteral("123_0.html"));
        QCOMPARE(second.pageFile(), cache + QStringLiteral("123_1.html"));
        // Loading is asynchronous, so the URL is polled until the view reports the page file.
        QTRY_COMPARE(first.url(), QUrl::fromLocalFile(first.pageFile()));

        const QString signedFirst = LinkWebView::signedValue(QStringLiteral("XNjA0"), now.toSecsSinceEpoch(), key());
        const QByteArray page = readFile(first.pageFile());
        // The page holds the id as a quoted string and its signed value for the current second.
        QVERIFY(page.contains("\"XNjA0\""));
        QVERIFY(page.contains(signedFirst.toUtf8()));
        QVERIFY(!page.contains("11111"));
        QVERIFY(!page.contains("22222"));
        QVERIFY(readFile(second.pageFile()).contains("\"XNzAw0001b\""));

        // Under its cover for three seconds.
        QVERIFY(first.imageView && first.imageView->isVisibleTo(&first));
        QCOMPARE(first.imageView->geometry(), QRect(0, 0, 84, 90));
        // The cover stays up for a one-shot 3000 ms timer.
        QVERIFY(first.timer->isActive() && first.timer->isSingleShot());
        QCOMPARE(first.timer->interval(), 3000);

        // A new view with index 0 replaces the first page.
        now = now.addSecs(1);
        // With the clock one second on, the new page carries a signature for the new second, and
        // nothing of the old id is left.
        LinkWebView again(QRect(0, 0, 84, 90), QStringLiteral("XOTk5"), 0);
        const QByteArray replaced = readFile(again.pageFile());
        QVERIFY(replaced.contains("\"XOTk5\""));
        QVERIFY(!replaced.contains("XNjA0"));
        QVERIFY(replaced.contains(LinkWebView::signedValue(QStringLiteral("XOTk5"), now.toSecsSinceEpoch(), key()).toUtf8()));
    }

    void signedValueForm()
    {
        // md5 gives lowercase hex and is checked against two fixed digests.
        QCOMPARE(LinkWebView::md5(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
        QCOMPARE(LinkWebView::md5(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));

        const QString value = LinkWebView::signedValue(QStringLiteral("XNjA0"), 1765500000, key());
        static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral("1_1765500000_[0-9a-f]{32}")));
        QVERIFY2(form.match(value).hasMatch(), qPrintable(value));
        const QByteArray digest =
            QCryptographicHash::hash(QStringLiteral("XNjA0_1765500000_%1").arg(key()).toUtf8(), QCryptographicHash::Md5).toHex();
        QVERIFY(value.endsWith(QString::fromLatin1(digest)));
        // The digest changes with the id, the second and the key.
        const QString digestPart = value.section(u'_', 2);
        QVERIFY(LinkWebView::signedValue(QStringLiteral("XNjA1"), 1765500000, key()).section(u'_', 2) != digestPart);
        QVERIFY(LinkWebView::signedValue(QStringLiteral("XNjA0"), 1765500001, key()).section(u'_', 2) != digestPart);
        QVERIFY(LinkWebView::signedValue(QStringLiteral("XNjA0"), 1765500000, key() + "0").section(u'_', 2) != digestPart);
    }

    void onlyPlainIdsMakeAPage_data()
    {
        // Accepted ids hold only letters, digits and "=", "_" and "-"; anything else, or an empty
        // id, makes no page.
        QTest::addColumn<QString>("vid");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("letters and digits") << "XNjA0" << true;
        QTest::newRow("= _ -") << "XMz=_-9" << true;
        QTest::newRow("none") << "" << false;
        QTest::newRow("quote") << "XN\";alert(1);//" << false;
        QTest::newRow("markup") << "</script><script>x()</script>" << false;
        QTest::newRow("blank") << "XN jA0" << false;
        QTest::newRow("path") << "../XNjA0" << false;
        QTest::newRow("line break") << "XNjA0\n" << false;
        QTest::newRow("not ASCII") << "预告" << false;
    }

    void onlyPlainIdsMakeAPage()
    {
        QFETCH(QString, vid);
        QFETCH(bool, accepted);
        // pagePath(2) is the file a view with index 2 would write. It is removed first, so its
        // existence afterwards shows whether this view wrote it.
        const QString path = LinkWebView::pagePath(2);
        QFile::remove(path);
        LinkWebView view(QRect(0, 0, 84, 90), vid, 2);
        // The engine reports a load only later, so a spy attached right after construction still
        // sees any start.
        QSignalSpy started(&view, &WebView::didStartLoad);
        QCOMPARE(QFile::exists(path), accepted);
        QCOMPARE(view.pageFile().isEmpty(), !accepted);
        if (accepted) {
            QVERIFY(readFile(path).contains(vid.toUtf8()));
            QTRY_COMPARE(view.url(), QUrl::fromLocalFile(path));
        } else {
            // Nothing asked of the engine, which would tell of a load only later.
            QVERIFY(Waits::turn());
            QVERIFY(view.page()->requestedUrl().isEmpty());
            QCOMPARE(started.count(), 0);
            QVERIFY(view.url().isEmpty());
        }
    }

    // A script in the trailer view cannot read a file beside its page, nor one of the data folder.
    void scriptReadsNoLocalFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("beside the page") << QStringLiteral("cache");
        QTest::newRow("in the data folder") << QStringLiteral("data");
    }

    void scriptReadsNoLocalFile()
    {
        QFETCH(QString, target);
        LinkWebView trailer(QRect(0, 0, 84, 90), QStringLiteral("XNjA0"), 0);
        const QString cache = QFileInfo(trailer.pageFile()).absolutePath();
        // The file to be read sits either in the page's own folder or in the data folder.
        const QString secret = (target == "cache" ? cache : home.path()) + QStringLiteral("/secret.txt");
        QFile file(secret);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the user's data");
        file.close();
        // The probe page sits beside the trailer pages, so it loads with the same folder rights.
        // Its script sets the title to "refused" on any failure and to "read:" plus the text on
        // success.
        const QString probe = cache + QStringLiteral("/probe.html");
        QFile page(probe);
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write(QStringLiteral("<html><head><title>probe</title><script>"
                                  "var x = new XMLHttpRequest();"
                                  "x.onload = function () { document.title = 'read:' + x.responseText; };"
                                  "x.onerror = function () { document.title = 'refused'; };"
                                  "try { x.open('GET', '%1'); x.send(); } catch (e) { document.title = 'refused'; }"
                                  "</script></head><body></body></html>")
                       .arg(QUrl::fromLocalFile(secret).toString())
                       .toUtf8());
        page.close();

        trailer.load(QUrl::fromLocalFile(probe));
        // Either title ends the wait, so a successful read fails on the next line instead of
        // timing out.
        QTRY_VERIFY_WITH_TIMEOUT(trailer.title() == "refused" || trailer.title().startsWith("read:"), 20000);
        QCOMPARE(trailer.title(), QStringLiteral("refused"));
        QFile::remove(secret);
        QFile::remove(probe);
    }

    void pageLoadsFromItsFileWithoutErrors()
    {
        LinkWebView trailer(QRect(0, 0, 84, 90), QStringLiteral("XNjA0"), 0);
        // The trailer view lets its local page reach remote URLs. The checking view is set the
        // same way so the page runs as it does there.
        QVERIFY(trailer.settings()->testAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls));

        // The same file in a view that keeps its console messages.
        QWebEngineView view;
        // Parented to the view, so the page is deleted with it.
        auto *page = new ConsolePage(&view);
        page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
        page->pageUrl = QUrl::fromLocalFile(trailer.pageFile()).toString();
        view.setPage(page);
        view.resize(84, 90);
        view.show();
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.load(QUrl::fromLocalFile(trailer.pageFile()));
        QVERIFY(loaded.wait(20000));
        // loadFinished's only argument is the ok flag.
        QCOMPARE(loaded.first().first().toBool(), true);
        QCOMPARE(view.title(), QStringLiteral("预告片"));
        // The player script has settled: the offline notice, or the site's player in the box.
        // Held by the callbacks too: an answer may come after this function.
        auto state = std::make_shared<QString>();
        // Each poll starts the script again, and its answer comes back asynchronously into state.
        // The condition therefore looks at an earlier answer, and ends once that answer is neither
        // empty nor the page's title.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                page->runJavaScript(QStringLiteral("(function(){var n=document.getElementById('notice');"
                                                   "return n ? n.textContent : 'player';})()"),
                                    [state](const QVariant &v) { *state = v.toString(); });
                return !state->isEmpty() && *state != QStringLiteral("预告片");
            }(),
            20000);
        // Any error-level message from the page file fails the test and lists the messages.
        QVERIFY2(page->errors.isEmpty(), qPrintable(page->errors.join(u'\n')));
    }
};

int main(int argc, char **argv)
{
    // Qt WebEngine needs shared OpenGL contexts set before the QApplication exists, which is why
    // main is written out instead of using QTEST_MAIN.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestLinkWebView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_linkwebview.moc"
