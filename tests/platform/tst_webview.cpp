// The web view loads a local page and reports the end of every load, failures included.
#include "Platform/web/WebView.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Each private slot runs as one test function, and main below builds the widget application they
// need before running them.
class TestWebView : public QObject
{
    Q_OBJECT

private slots:
    void loadsALocalPage();
    void missingFileFails();
};

void TestWebView::loadsALocalPage()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("123_0.html"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html><head><title>trailer 11111</title></head><body style='height:3000px'>x</body></html>");
    file.close();

    WebView view;
    view.resize(84, 90);
    view.setScrollEnabled(false);
    view.show();
    QSignalSpy started(&view, &WebView::didStartLoad);
    QSignalSpy finished(&view, &WebView::didFinishLoad);
    QSignalSpy failed(&view, &WebView::didFailLoad);
    view.loadFile(path);
    // Only the finished signal is awaited, for up to twenty seconds. The start and failure counts
    // are read afterwards, so a load that reports its start twice, or also fails, shows up here.
    QVERIFY(finished.wait(20000));
    QCOMPARE(started.count(), 1);
    QCOMPARE(failed.count(), 0);
    QVERIFY(!view.isLoading());
    QCOMPARE(view.title(), QStringLiteral("trailer 11111"));
}

void TestWebView::missingFileFails()
{
    WebView view;
    QSignalSpy finished(&view, &WebView::didFinishLoad);
    QSignalSpy failed(&view, &WebView::didFailLoad);
    // No wait comes between the load and the checks: the missing file must report its failure
    // before loadFile returns, or both counts still read as they began.
    view.loadFile(QStringLiteral("/nonexistent/123_9.html"));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(finished.count(), 0);
}

int main(int argc, char **argv)
{
    // This attribute has to be set before the application object exists, which is why main is
    // written out here instead of coming from a test macro.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestWebView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webview.moc"
