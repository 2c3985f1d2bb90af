/*
 * Checks the URLs that the shared RequestMaker builds against literal expected strings, with one
 * fixed base address. Each row pairs a request with the payment flag passed to urlString. The
 * expected text is the base, the action path, an auth block and, for most calls, an info block of
 * the call's values. Further tests check the auth block's shape, calls refused for missing values,
 * the percent-encoded wire form, and the logged form that hides secret values. The expected auth
 * block holds the same crc that initTestCase checks in the loaded configuration, so the
 * configuration must be loaded before any URL is compared.
 */
#include "core/base/AppConfig.h"
#include "service/RequestMaker.h"

#include <QSysInfo>
#include <QTest>

// The URL rule, as golden strings.
class TestRequestMaker : public QObject
{
    Q_OBJECT

    const QString base = QStringLiteral("http://svc.test:8080/epg/");
    // The reference is taken once, when the test object is built, and every data row calls through
    // it.
    RequestMaker &maker = RequestMaker::sharedInstance();

    // Builds the expected auth block. Only os_version and app_version vary, filled from the
    // running system's product version and the build's version macro, so the golden strings hold
    // on any machine.
    static QString auth()
    {
        return QStringLiteral("auth={\"app_key\":\"iOS\",\"imei\":\"123456\",\"os\":\"iphone\",\"os_version\":\"%1\","
                              "\"app_version\":\"%2\",\"source_id\":\"Ffg_przm\",\"ver\":\"0.9\",\"uid\":\"-1\","
                              "\"crc\":\"b80d2fe7a1c63954e07ab1f2c8d6e135\",\"time_stamp\":\"16835226066731\"}")
            .arg(QSysInfo::productVersion(), QStringLiteral(CORVINA_VERSION));
    }

private slots:
    void initTestCase()
    {
        AppConfig::instance().load();
        // Guards the golden strings: if the configured crc changes, the run fails here and not in
        // every row.
        QCOMPARE(AppConfig::instance().value("auth_crc"), QStringLiteral("b80d2fe7a1c63954e07ab1f2c8d6e135"));
    }

    void plainUrls_data()
    {
        QTest::addColumn<NetworkRequestPtr>("request");
        QTest::addColumn<bool>("payment");
        QTest::addColumn<QString>("expected");
        const QStringList cast{"c1", "c2", "c3"};
        // A call with no info values still ends with an empty JSON object, both when the call has
        // no value arguments and when it is given an empty one.
        QTest::newRow("info absent") << maker.getCityActionListPro("wifi") << false
                                     << base + "ProCityAction_listPro.action?" + auth() + "&info={}";
        QTest::newRow("info empty") << maker.getProgrameAction_selectPromImgs("wifi") << false
                                    << base + "ProgrameAction_selectPromImgs.action?" + auth() + "&info={}";
        QTest::newRow("one pair") << maker.getProgrameAction_SelectMovie("wifi", "2") << false
                                  << base + "ProgrameAction_selectMovie.action?" + auth() + "&info={\"pageNum\":\"2\"}";
        QTest::newRow("login") << maker.getUserAction_login("", "13800138000", "abc12345") << false
                               << base + "UserAction_login.action?" + auth() + "&info={\"phone\":\"13800138000\",\"pwd\":\"abc12345\"}";
        // With payment set to true, the path loses its .action suffix. The ordinary request two
        // rows down shows that the flag passed to urlString decides this, not the kind of call.
        QTest::newRow("payment call") << maker.getAliPayRSATrade("", "77", "5", "pid") << true
                                      << base + "PayAction_alipay?" + auth() + "&info={\"orderId\":\"77\",\"programeId\":\"\",\"userId\":\"5\"}";
        QTest::newRow("ordinary request during payment flag") << maker.getProgrameAction_SelectMovie("", "1") << true
                                                              << base + "ProgrameAction_selectMovie?" + auth() + "&info={\"pageNum\":\"1\"}";
        // This call's path sits under servlet and has no action-style name; its info keys appear
        // in the order indentId, userId, totalFee.
        QTest::newRow("unionpay receiver") << maker.getUnionPayPurchaseReceiver("", "9", "5", "12.50") << true
                                           << base + "servlet/PurchaseReceiver?" + auth() + "&info={\"indentId\":\"9\",\"userId\":\"5\",\"totalFee\":\"12.50\"}";
        // Worked example: num "3" with three cast entries gives castdetail1 to castdetail3, after
        // userId, num and price. The forced variant adds createStatus "1" at the end.
        QTest::newRow("order of three") << maker.getOrderAction_addOrder("", "30", cast, "5", "3", false) << false
                                        << base + "OrderAction_addOrder.action?" + auth()
                                               + "&info={\"userId\":\"5\",\"num\":\"3\",\"price\":\"30\",\"castdetail1\":\"c1\",\"castdetail2\":\"c2\",\"castdetail3\":\"c3\"}";
        QTest::newRow("order of three, forced") << maker.getOrderAction_addOrder("", "30", cast, "5", "3", true) << false
                                                << base + "OrderAction_addOrder.action?" + auth()
                                                       + "&info={\"userId\":\"5\",\"num\":\"3\",\"price\":\"30\",\"castdetail1\":\"c1\",\"castdetail2\":\"c2\",\"castdetail3\":\"c3\",\"createStatus\":\"1\"}";
        // Only as many castdetail keys are written as the list holds, even when num asks for more.
        // With num "0", none are written.
        QTest::newRow("num beyond the list") << maker.getOrderAction_addOrder("", "30", {"c1"}, "5", "3", false) << false
                                             << base + "OrderAction_addOrder.action?" + auth()
                                                    + "&info={\"userId\":\"5\",\"num\":\"3\",\"price\":\"30\",\"castdetail1\":\"c1\"}";
        QTest::newRow("num zero") << maker.getOrderAction_addOrder("", "0", cast, "5", "0", false) << false
                                  << base + "OrderAction_addOrder.action?" + auth() + "&info={\"userId\":\"5\",\"num\":\"0\",\"price\":\"0\"}";
        // This call's expected URL has an empty auth block and no info part at all.
        QTest::newRow("bare dictionary, method 1") << maker.getEvcnInformation("", "5") << false
                                                   << base + "EpkBatchForApkAction_getEvcnInformationByUserId.action?auth={}";
    }

    void plainUrls()
    {
        QFETCH(NetworkRequestPtr, request);
        QFETCH(bool, payment);
        QFETCH(QString, expected);
        QVERIFY(request);
        // urlString gives the readable form; the percent-encoded wire form is checked separately
        // in wireEscaping.
        QCOMPARE(request->urlString(base, payment), expected);
    }

    void authBlockShape()
    {
        const QString url = maker.getCityActionListPro("")->urlString(base, false);
        // Takes the text between "auth={" and the first closing brace after it. This works only
        // because no auth value contains a brace.
        const QString authPart = url.section("auth={", 1).section("}", 0, 0);
        // Ten key-value separators and nine pair separators mean ten fields in one flat object,
        // ending with the time stamp.
        QCOMPARE(authPart.count("\":\""), 10);
        QCOMPARE(authPart.count("\",\""), 9);
        QVERIFY(authPart.endsWith("\"16835226066731\""));
    }

    void unionPayNeedsEveryValue()
    {
        // A null value in any of the three arguments makes the maker return no request, while
        // empty strings are accepted.
        QVERIFY(!maker.getUnionPayPurchaseReceiver("", QString(), "5", "1.00"));
        QVERIFY(!maker.getUnionPayPurchaseReceiver("", "9", QString(), "1.00"));
        QVERIFY(!maker.getUnionPayPurchaseReceiver("", "9", "5", QString()));
        QVERIFY(maker.getUnionPayPurchaseReceiver("", "", "", ""));
    }

    void wireEscaping_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("wireInfo");
        QTest::newRow("ordinary") << "abc12345" << QByteArray("&info=%7B%22userName%22:%22abc12345%22%7D");
        QTest::newRow("chinese") << QString::fromUtf8("张三") << QByteArray("&info=%7B%22userName%22:%22%E5%BC%A0%E4%B8%89%22%7D");
        // The blank becomes %20, while the marks , : / ? are left as they are.
        QTest::newRow("blank and marks kept") << "a b,c:d/e?f" << QByteArray("&info=%7B%22userName%22:%22a%20b,c:d/e?f%22%7D");
        // Quotes and backslashes are first escaped for JSON, and the added backslash is then
        // encoded as %5C. For example, a quote becomes %5C%22.
        QTest::newRow("quote and backslash") << "a\"b\\c" << QByteArray("&info=%7B%22userName%22:%22a%5C%22b%5C%5Cc%22%7D");
        // Every character that would split or end the query (& + = # %) is percent-encoded.
        QTest::newRow("query marks") << "a&b+c=d#e%f" << QByteArray("&info=%7B%22userName%22:%22a%26b%2Bc%3Dd%23e%25f%22%7D");
        QTest::newRow("control characters") << QString("a\nb\tc\x01" "d\x1f") << QByteArray("&info=%7B%22userName%22:%22a%5Cnb%5Ctc%5Cu0001d%5Cu001f%22%7D");
    }

    void wireEscaping()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, wireInfo);
        // A null user id still appears in the info object, as an empty userId written before
        // userName. This is why the expected tail is rewritten below.
        const QByteArray wire = maker.updateUserName("", QString(), value)->encodedUrl(base, false);
        // The auth block is encoded as well: braces and quotes become %7B and %22, while colons
        // and commas stay.
        QVERIFY2(wire.startsWith("http://svc.test:8080/epg/UserAction_updateUserNameById.action?auth=%7B%22app_key%22:%22iOS%22,"), wire);
        // Worked example: for "abc12345" the expected tail becomes
        // &info=%7B%22userId%22:%22%22,%22userName%22:%22abc12345%22%7D.
        const QByteArray expected = QByteArray(wireInfo).replace("%7B%22userName", "%7B%22userId%22:%22%22,%22userName");
        QVERIFY2(wire.endsWith(expected), wire);
    }

    void logHidesSecrets_data()
    {
        QTest::addColumn<NetworkRequestPtr>("request");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("kept");
        QTest::newRow("password") << maker.getUserAction_login("", "13800138000", "s3cret!pw") << "s3cret!pw" << "13800138000";
        QTest::newRow("QQ access token") << maker.getUserAction_loginByQQ("", "QQTOKEN42") << "QQTOKEN42" << "UserAction_loginByQQ";
        QTest::newRow("Sina Weibo uid") << maker.getUserAction_loginBySina("", "5000000042") << "5000000042" << "UserAction_loginBySina";
        QTest::newRow("QQ bind") << maker.getUserAction_addByQQ("", "13800138000", "QQTOKEN42", "123456") << "QQTOKEN42" << "13800138000";
        QTest::newRow("Sina Weibo bind") << maker.getUserAction_addBySina("", "13800138000", "5000000042", "123456") << "5000000042" << "13800138000";
        QTest::newRow("coupon number") << maker.evcnRecharge("", "7", "880000000101") << "880000000101" << "\"userId\":\"7\"";
        // The card number shows only its last four digits in the log, with twelve asterisks in
        // place of the rest.
        QTest::newRow("card number, by its last four") << maker.getSmartCardAction_addSmartCard("", "8610012345678901", "1", "客厅", "7")
                                                      << "8610012345678901" << "\"smartCardID\":\"************8901\"";
    }

    void logHidesSecrets()
    {
        QFETCH(NetworkRequestPtr, request);
        QFETCH(QString, secret);
        QFETCH(QString, kept);
        // The logged form must drop the secret and the crc yet keep the named value. The last
        // check shows that the real URL still carries the secret, so the hiding applies only to
        // the log form.
        const QString logged = request->loggedUrlString(base, false);
        QVERIFY2(!logged.contains(secret), qPrintable(logged));
        QVERIFY(!logged.contains("b80d2fe7a1c63954e07ab1f2c8d6e135"));
        QVERIFY(logged.contains(kept));
        QVERIFY(request->urlString(base, false).contains(secret));
    }
};

QTEST_GUILESS_MAIN(TestRequestMaker)
#include "tst_requestmaker.moc"
