#include "app/AppDelegateState.h"
#include "base/AppConfig.h"
#include "base/Values.h"
#include "common/DevServer.h"
#include "service/FormPostRequest.h"
#include "service/NetworkHelper.h"
#include "service/NetworkQueueShared.h"
#include "service/OnCompleteProtocol.h"
#include "service/RequestMaker.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Delivery
{
    QVariant answer;
    int code;
    bool failed;
    QString failure;
};

// Every delivery to any listener, living or not, is counted here too.
int allDeliveries = 0;

class Listener : public QObject, public OnCompleteProtocol
{
public:
    QList<Delivery> deliveries;
    void requestUserCallBack(const QVariant &answer, int code) override
    {
        ++allDeliveries;
        deliveries.append({answer, code, false, {}});
    }
    void requestOnComplete(const QVariant &, const QString &text, int code, QNetworkReply *) override
    {
        ++allDeliveries;
        deliveries.append({{}, code, true, text});
    }
};

} // namespace

// The sender and the form post against a real stand-in server.
class TestTransport : public QObject
{
    Q_OBJECT

    DevServer server;
    RequestMaker &maker = RequestMaker::sharedInstance();

    void send(const NetworkRequestPtr &request, QObject *listener, int code)
    {
        NetworkHelper::setWithRequest(request, listener, NetworkQueueShared::shared(), code)->startURLInBackground();
    }

    QJsonObject lastRequest()
    {
        const QJsonArray all = server.requests();
        return all.isEmpty() ? QJsonObject() : all.last().toObject();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(server.start());
        AppConfig::instance().load();
        AppConfig::instance().setValue("base_url", server.baseUrl());
    }

    void init()
    {
        server.clearFaults();
        server.clearRequests();
        AppDelegateState::shared().isContentAliPay = false;
        NetworkHelper::timeOutMs = 30000;
    }

    void jsonAnswerIsDeliveredLaterWithItsCode()
    {
        Listener listener;
        send(maker.getCityActionListPro(""), &listener, 100);
        QVERIFY(listener.deliveries.isEmpty());  // never inside the call that sends
        QTRY_COMPARE(listener.deliveries.size(), 1);
        QCOMPARE(listener.deliveries[0].code, 100);
        QVERIFY(!listener.deliveries[0].failed);
        QCOMPARE(listener.deliveries[0].answer.metaType().id(), QMetaType::QVariantMap);
        const QJsonObject seen = lastRequest();
        QCOMPARE(seen["action"].toString(), "ProCityAction_listPro");
        QVERIFY(seen["suffix"].toBool());
        QCOMPARE(seen["auth"].toObject().size(), 10);
    }

    void faults_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("answerIsMap");
        QTest::newRow("non-JSON body gives nil") << "nonjson" << false << false;
        QTest::newRow("HTTP 500 with a body is an answer") << "http500" << false << true;
        QTest::newRow("dropped connection is a failure") << "drop" << true << false;
    }

    void faults()
    {
        QFETCH(QString, kind);
        QFETCH(bool, failed);
        QFETCH(bool, answerIsMap);
        QVERIFY(server.injectFault("ProgrameAction_selectMovie", kind));
        Listener listener;
        send(maker.getProgrameAction_SelectMovie("", "1"), &listener, 102);
        QTRY_COMPARE(listener.deliveries.size(), 1);
        const Delivery d = listener.deliveries[0];
        QCOMPARE(d.code, 102);
        QCOMPARE(d.failed, failed);
        if (failed)
            QCOMPARE(d.failure, QStringLiteral("网络连接失败..."));
        QCOMPARE(d.answer.metaType().id() == QMetaType::QVariantMap, answerIsMap);
        if (!failed && !answerIsMap)
            QVERIFY(Values::isMissing(d.answer));
    }

    void timeOutIsAFailure()
    {
        NetworkHelper::timeOutMs = 300;
        QVERIFY(server.injectFault("ProgrameAction_selectHot", "delay", 3000));
        Listener listener;
        send(maker.getProgrameAction_selectHot("", "1"), &listener, 103);
        QTRY_COMPARE_WITH_TIMEOUT(listener.deliveries.size(), 1, 5000);
        QVERIFY(listener.deliveries[0].failed);
    }

    void answersComeInTheServersOrder()
    {
        QVERIFY(server.injectFault("ProgrameAction_selectHot", "delay", 600));
        Listener listener;
        send(maker.getProgrameAction_selectHot("", "1"), &listener, 103);
        send(maker.getProgrameAction_selectPromImgs(""), &listener, 101);
        QTRY_COMPARE(listener.deliveries.size(), 2);
        QCOMPARE(listener.deliveries[0].code, 101);
        QCOMPARE(listener.deliveries[1].code, 103);
    }

    void paymentCallTakesTheFlag()
    {
        AppDelegateState *app = &AppDelegateState::shared();
        Listener listener;
        app->isContentAliPay = true;
        send(maker.getAliPayRSATrade("", "1", "1", ""), &listener, 112);
        QVERIFY(!app->isContentAliPay);
        // A request sent while the payment call runs is an ordinary one.
        send(maker.getProgrameAction_selectPromImgs(""), &listener, 101);
        QTRY_COMPARE(listener.deliveries.size(), 2);
        for (const Delivery &d : listener.deliveries) {
            const QVariantMap map = d.answer.toMap();
            if (d.code == 112) {
                QCOMPARE(map.keys(), QStringList{"key"});
                QCOMPARE(map["key"].metaType().id(), QMetaType::QString);
            } else {
                QVERIFY(!map.contains("key"));
            }
        }
        const QJsonArray seen = server.requests();
        QCOMPARE(seen.size(), 2);
        for (const auto &r : seen) {
            const QJsonObject o = r.toObject();
            QCOMPARE(o["suffix"].toBool(), o["action"].toString() != "PayAction_alipay");
        }
    }

    void failedPaymentCallLeavesNextRequestOrdinary()
    {
        QVERIFY(server.injectFault("PayAction_alipay", "drop"));
        AppDelegateState::shared().isContentAliPay = true;
        Listener listener;
        send(maker.getAliPayRSATrade("", "1", "1", ""), &listener, 112);
        QTRY_COMPARE(listener.deliveries.size(), 1);
        QVERIFY(listener.deliveries[0].failed);
        send(maker.getProgrameAction_selectPromImgs(""), &listener, 101);
        QTRY_COMPARE(listener.deliveries.size(), 2);
        QCOMPARE(listener.deliveries[1].answer.metaType().id(), QMetaType::QVariantMap);
        QVERIFY(lastRequest()["suffix"].toBool());
    }

    void goneListenerHearsNothing()
    {
        QVERIFY(server.injectFault("ProgrameAction_selectPromImgs", "delay", 300, 1));
        auto *gone = new Listener;
        Listener witness;
        send(maker.getProgrameAction_selectPromImgs(""), gone, 101);
        QTRY_COMPARE(server.requests().size(), 1);
        delete gone;
        allDeliveries = 0;
        // A request sent after the first is answered after it (the first is held 300 ms longer).
        QVERIFY(server.injectFault("ProgrameAction_selectPromImgs", "delay", 600, 1));
        send(maker.getProgrameAction_selectPromImgs(""), &witness, 102);
        QTRY_COMPARE(witness.deliveries.size(), 1);
        QCOMPARE(allDeliveries, 1);
    }

    void perRequestCall_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("contextGone");
        QTest::addColumn<int>("answers");
        QTest::addColumn<int>("failures");
        QTest::newRow("answer") << QString() << false << 1 << 0;
        QTest::newRow("failure") << "drop" << false << 0 << 1;
        QTest::newRow("context gone before the answer") << "delay" << true << 0 << 0;
        QTest::newRow("context gone before the failure") << "drop" << true << 0 << 0;
    }

    void perRequestCall()
    {
        QFETCH(QString, fault);
        QFETCH(bool, contextGone);
        QFETCH(int, answers);
        QFETCH(int, failures);
        if (!fault.isEmpty())
            QVERIFY(server.injectFault("ProgrameAction_selectMovie", fault, 300));
        auto *context = new QObject;
        QList<QVariant> heard;
        QStringList failed;
        NetworkHelper::send(maker.getProgrameAction_SelectMovie("", "3"), context,
                            [&heard](const QVariant &answer) { heard.append(answer); },
                            [&failed](const QString &text, QNetworkReply *reply) {
                                QVERIFY(reply);
                                failed.append(text);
                            });
        QVERIFY(heard.isEmpty() && failed.isEmpty());  // never inside the call that sends
        if (contextGone)
            delete context;
        // A request sent after this one is answered after it, whatever came of this one.
        QVERIFY(server.injectFault("ProgrameAction_selectPromImgs", "delay", 600, 1));
        Listener witness;
        send(maker.getProgrameAction_selectPromImgs(""), &witness, 101);
        QTRY_COMPARE_WITH_TIMEOUT(witness.deliveries.size(), 1, 5000);
        QCOMPARE(int(heard.size()), answers);
        QCOMPARE(int(failed.size()), failures);
        if (answers)
            QCOMPARE(Values::text(Values::value(heard.first(), "pageBean"), "currentPage"), QStringLiteral("3"));
        if (failures)
            QCOMPARE(failed.first(), QStringLiteral("网络连接失败..."));
        if (!contextGone)
            delete context;
    }

    void valuesReachTheServerIntact_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("chinese") << QString::fromUtf8("北京市 朝阳区");
        QTest::newRow("json marks") << QString("say \"hi\" \\ {ok}");
        QTest::newRow("query marks") << QString("a&info=b+c=d#e%20f%");
    }

    void valuesReachTheServerIntact()
    {
        QFETCH(QString, value);
        Listener listener;
        send(maker.updateUserName("", "42", value), &listener, 100);
        QTRY_COMPARE(listener.deliveries.size(), 1);
        const QJsonObject info = lastRequest()["info"].toObject();
        QCOMPARE(info["userId"].toString(), QStringLiteral("42"));
        QCOMPARE(info["userName"].toString(), value);
    }

    void decodesByDeclaredCharset_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("text");
        const QByteArray utf8 = QString::fromUtf8("影片").toUtf8();
        QTest::newRow("utf-8 declared") << utf8 << QByteArray("application/json; charset=utf-8") << QString::fromUtf8("影片");
        QTest::newRow("quoted, upper case") << utf8 << QByteArray("text/plain; Charset=\"UTF-8\"") << QString::fromUtf8("影片");
        QTest::newRow("none declared: Latin-1") << QByteArray("caf\xe9") << QByteArray("application/json") << QString::fromLatin1("caf\xe9");
        QTest::newRow("no header") << utf8 << QByteArray() << QString::fromLatin1(utf8);
    }

    void decodesByDeclaredCharset()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, text);
        QCOMPARE(NetworkHelper::decodeAnswer(body, contentType), text);
    }

    void formPostIsMultipartInFieldOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("100.jpg");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64, 'x'));
        file.close();

        QObject owner;
        FormPostRequest *post = FormPostRequest::requestWithURL(QUrl(server.baseUrl() + "OrderAction_getCityIdByName"));
        post->setPostValue(QString::fromUtf8("北京"), "cityName");
        post->setPostValue("{\n  \"user_id\" : \"\"\n}", "in fo");
        post->addFile(path, "upload");
        post->setDelegate(&owner);
        post->bulidFormBody();
        QVERIFY(post->contentType().startsWith("multipart/form-data; charset=utf-8; boundary="));
        bool done = false;
        post->setCompletionBlock([&] { done = true; });
        post->startAsynchronous();
        QTRY_VERIFY(done);

        const QJsonObject seen = lastRequest();
        QCOMPARE(seen["method"].toString(), "POST");
        QCOMPARE(seen["fieldOrder"].toArray().toVariantList(), (QVariantList{"cityName", "in fo"}));
        QCOMPARE(seen["fields"].toObject()["cityName"].toString(), QString::fromUtf8("北京"));
        const QJsonObject part = seen["files"].toArray().at(0).toObject();
        QCOMPARE(part["name"].toString(), "upload");
        QCOMPARE(part["filename"].toString(), "100.jpg");
        QCOMPARE(part["contentType"].toString(), "image/jpeg");
        QCOMPARE(part["size"].toInt(), 64);
    }

    void formPostWithoutFileIsStillMultipart()
    {
        FormPostRequest *post = FormPostRequest::requestWithURL(QUrl(server.baseUrl() + "EpkBatchForApkAction_orderCancelForEvcn"));
        post->setPostValue("1", "orderId");
        post->bulidFormBody();
        bool done = false;
        post->setCompletionBlock([&] { done = true; });
        post->startAsynchronous();
        QTRY_VERIFY(done);
        QVERIFY(lastRequest()["contentType"].toString().startsWith("multipart/form-data"));
    }

    void formPostFailureAndGoneDelegate()
    {
        // The HTTP client retries a closed connection once, so the fault must hold for both tries.
        QVERIFY(server.injectFault("EpkBatchForApkAction_orderCancelForEvcn", "drop"));
        bool failed = false;
        FormPostRequest *post = FormPostRequest::requestWithURL(QUrl(server.baseUrl() + "EpkBatchForApkAction_orderCancelForEvcn"));
        post->setPostValue("1", "orderId");
        post->bulidFormBody();
        post->setFailedBlock([&] { failed = true; });
        post->startAsynchronous();
        QTRY_VERIFY(failed);
        QVERIFY(server.clearFaults());

        QVERIFY(server.injectFault("EpkBatchForApkAction_orderCancelForEvcn", "delay", 300, 1));
        auto *owner = new QObject;
        bool called = false;
        post = FormPostRequest::requestWithURL(QUrl(server.baseUrl() + "EpkBatchForApkAction_orderCancelForEvcn"));
        post->setPostValue("1", "orderId");
        post->setDelegate(owner);
        post->bulidFormBody();
        post->setCompletionBlock([&] { called = true; });
        post->startAsynchronous();
        delete owner;
        QTest::qWait(700);
        QVERIFY(!called);
    }
};

QTEST_GUILESS_MAIN(TestTransport)
#include "tst_transport.moc"
