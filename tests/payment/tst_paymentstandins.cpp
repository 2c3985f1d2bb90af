// The payment stand-ins end to end against the stand-in server: an order created there, the
// Alipay trade signed with the demo merchant key and paid, cancelled or failed; the UnionPay
// number settled; results back through the application's URL callback.
#include "screens/app/AppDelegate.h"
#include "core/base/Values.h"
#include "common/AppEnvironment.h"
#include "common/WidgetTest.h"
#include "core/payment/AlipayOrder.h"
#include "core/payment/AlipaySigner.h"
#include "core/payment/AlipayTrade.h"
#include "Platform/ui/AlertView.h"
#include "Platform/ui/AlipayClient.h"
#include "Platform/core/QQLogin.h"
#include "Platform/ui/UnionPayClient.h"
#include "service/RequestMaker.h"

#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QJsonObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace {

// Shared between a test and the callback it installs. The shared_ptr keeps it alive after the
// helper that made it returns, because the callback can fire later. Tests poll done with
// QTRY_VERIFY to wait for the asynchronous result.
struct Heard
{
    // Each callback sets this last, after the result field it fills, so a test that sees done also
    // sees the result.
    bool done = false;
    QVariantMap result;  // Alipay
    QString code;        // UnionPay
};

// Generates a fresh 2048-bit RSA key on each call and returns it PEM-encoded. A signature made
// with it will not match the demo merchant key, which is what the "key" tampering row needs.
QByteArray otherRsaKey()
{
    EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(2048));
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    // The returned length bounds data, which points into the BIO's own buffer. The QByteArray
    // copies those bytes before BIO_free releases the buffer.
    const long n = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, n);
    BIO_free(bio);
    EVP_PKEY_free(key);
    return pem;
}

// Finds an alert by object name. Tests read a null result as "no such sheet on screen".
AlertView *sheet(const QString &name) { return WidgetTest::alertNamed(name); }

// Returns an empty array when the file cannot be opened, for example when the path is empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Every slot runs against one AppEnvironment, started once in initTestCase and reset by init
// before each test. The user, card and showing found at start are reused by every order the tests
// create.
class TestPaymentStandIns : public QObject
{
    Q_OBJECT

    AppEnvironment env;
    // These three ids are filled once in initTestCase from the demo login and the show schedule,
    // and createOrder needs all of them.
    QString userId;
    QString cardId;
    QString castdetailId;

    // One builder request through the app's transport; a payment call hears raw text.
    QVariant ask(NetworkRequestPtr request, bool paymentCall = false) { return env.ask(request, paymentCall); }

    // A new unpaid order of one showing: {orderId, price}.
    QPair<QString, double> createOrder()
    {
        // The single order item is the text "[castdetailId, 1, cardId]", so castdetailId "42" and
        // cardId "7" give "[42, 1, 7]". The answer is a list whose first element describes the new
        // order.
        const QVariantList created = ask(RequestMaker::sharedInstance().getOrderAction_addOrder(
                                             "", "0", {QStringLiteral("[%1, 1, %2]").arg(castdetailId, cardId)}, userId, "1", true))
                                         .toList();
        // On an empty or failed answer, value(0) yields an empty map, so the order id comes back
        // empty and the price 0 instead of crashing.
        const QVariantMap first = created.value(0).toMap();
        return {first.value("orderId").toString(), first.value("price").toDouble()};
    }

    // Whether the order is on the server's paid (status "1") or unpaid ("0") list.
    bool listed(const QString &orderId, const QString &status)
    {
        // The first element of the answer carries the "orders" list. Its entries spell the key
        // "orderid", unlike the "orderId" of createOrder's answer.
        const QVariantList answer = ask(RequestMaker::sharedInstance().getOrderAction_selectOrderByStatus("", userId, status)).toList();
        for (const QVariant &order : answer.value(0).toMap().value("orders").toList())
            if (order.toMap().value("orderid").toString() == orderId)
                return true;
        // Also false when the answer is empty or has no orders list.
        return false;
    }

    // The order string of the order's trade, signed with the demo merchant key.
    QString signedTrade(const QString &orderId)
    {
        // A payment call, so the raw answer text goes to AlipayTrade::fromAnswer. checkAlipayDict
        // must pass before info is dereferenced. An empty return tells callers the trade could not
        // be fetched, which they check with QVERIFY.
        const auto info = AlipayTrade::fromAnswer(ask(RequestMaker::sharedInstance().getAliPayRSATrade("", orderId, userId, ""), true));
        if (!AlipayTrade::checkAlipayDict(info))
            return {};
        // Only the order string of the signing result is used; it is the spec followed by its
        // signature.
        return AlipaySigner::sign(AlipayOrderSpec::build(*info)).orderString;
    }

    // Asks the server to issue a UnionPay transaction number for the order. The result is empty
    // when no "tn" is found.
    QString transactionNumber(const QString &orderId, double price)
    {
        // The price is sent with two decimals, so 12.5 becomes "12.50".
        const QVariant raw = ask(RequestMaker::sharedInstance().getUnionPayPurchaseReceiver("", orderId, userId, QString::number(price, 'f', 2)), true);
        // The raw answer's "key" field holds JSON text in turn; it is parsed a second time to read
        // "tn".
        return Values::text(Values::fromJson(Values::text(raw, "key").toUtf8()), "tn");
    }

    // Starts an Alipay payment and returns the Heard that the result block fills; callers wait on
    // done.
    std::shared_ptr<Heard> payAlipay(const QString &orderString)
    {
        auto heard = std::make_shared<Heard>();
        // The result block captures the shared_ptr by value, so the Heard outlives this function.
        AlipayClient::shared().pay(orderString, "velmoraAlipay", [heard](const QVariantMap &result) {
            heard->result = result;
            heard->done = true;
        });
        return heard;
    }

    // Replaces the AppDelegate's UnionPay result hook. Each call overwrites the previous listener,
    // so only the newest Heard hears a result, and the hook's second argument is ignored.
    std::shared_ptr<Heard> listenUnionPay()
    {
        auto heard = std::make_shared<Heard>();
        AppDelegate::getAppDelegate()->lisenUPPayResult = [heard](const QString &code, const QString &) {
            heard->code = code;
            heard->done = true;
        };
        return heard;
    }

    // The requests the server recorded for an action. The counts the tests compare assume no
    // requests remain from an earlier test.
    QList<QJsonObject> received(const QString &action) { return env.server.requestsOf(action); }

private slots:
    // Logs in the demo account and takes its first card. Of the show schedule it takes the second
    // cast date and that date's first time, then looks up the showing id for them. Any empty id
    // fails the whole case before a slot runs.
    void initTestCase()
    {
        QVERIFY(env.start());
        const QVariant login = ask(RequestMaker::sharedInstance().getUserAction_login("", AppEnvironment::kDemoPhone, AppEnvironment::kDemoPassword));
        QVERIFY(Values::errCodeIsZero(login));
        userId = Values::text(Values::value(login, "user"), "userId");
        cardId = Values::text(Values::value(login, "cards").toList().value(0), "id");
        const RequestMaker &maker = RequestMaker::sharedInstance();
        const QString date = Values::value(ask(maker.getCastDetailAction_getCastDate("", "1", "1")), "castDates").toList().value(1).toString();
        const QString time = Values::value(ask(maker.getCastDetailAction_getCastNums("", date, "1", "1")), "castNums").toList().value(0).toString();
        castdetailId = Values::text(ask(maker.getCastDetailAction_getChannelAndCastTime("", date, "1", "1", time)), "castdetailId");
        QVERIFY(!castdetailId.isEmpty() && !cardId.isEmpty());
    }

    // Clears the last callback URLs so a test sees only the URLs of its own payment. The QQ rows
    // of alipay rely on lastResultURL starting empty.
    void init()
    {
        env.reset();
        AlipayClient::shared().lastResultURL.clear();
        QQLogin::shared().lastOpenedURL.clear();
    }

    // Closes alerts a test left open, such as the sheet alipayDialogShowsPlainText never answers,
    // so the next sheet() lookup does not find them.
    void cleanup()
    {
        WidgetTest::dismissAlerts();
    }

    // Columns: the scripted outcome, whether a QQ login is under way, a fault for the merchant's
    // notify endpoint, the expected resultStatus, whether the order ends paid, and the expected
    // number of notify requests.
    void alipay_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("qqLogin");
        QTest::addColumn<QString>("notifyFault");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<int>("notifications");
        const int pay = int(AlipayClient::Outcome::Pay), cancel = int(AlipayClient::Outcome::Cancel),
                  fail = int(AlipayClient::Outcome::Fail);
        // Pay rows expect 9000, the cancel row 6001 and the fail row 4000. The test compares these
        // with both the result block and the returned URL.
        QTest::newRow("paid: the notification marks the order paid") << pay << false << "" << 9000 << true << 1;
        QTest::newRow("paid after a QQ login: the result block ends it") << pay << true << "" << 9000 << true << 1;
        QTest::newRow("cancelled: the order stays open") << cancel << false << "" << 6001 << false << 0;
        QTest::newRow("failed") << fail << false << "" << 4000 << false << 0;
        // The buyer is charged before the merchant hears of it; the merchant books the charge
        // Alipay holds when it next answers for the order (here: its lists).
        QTest::newRow("merchant does not take the notification") << pay << false << "http500" << 9000 << true << 1;
        // The notify is recorded once even though the connection drops; the order still ends on
        // the paid list.
        QTest::newRow("merchant's connection dropped: not sent again") << pay << false << "drop" << 9000 << true << 1;
    }

    // Creates an order, signs its trade, optionally breaks the merchant's notify endpoint, pays
    // with a scripted outcome, and then checks the result block, the return URL, the notify sent
    // and the order lists.
    void alipay()
    {
        QFETCH(int, outcome);
        QFETCH(bool, qqLogin);
        QFETCH(QString, notifyFault);
        QFETCH(int, status);
        QFETCH(bool, paid);
        QFETCH(int, notifications);
        const QString orderId = createOrder().first;
        const QString orderString = signedTrade(orderId);
        QVERIFY(!orderString.isEmpty());
        // Injected before paying because the notify goes out during the payment.
        if (!notifyFault.isEmpty())
            QVERIFY(env.server.injectFault("alipay/notify", notifyFault));
        // Decides which handler receives the return URL, checked below.
        AppDelegate::getAppDelegate()->isQQLogin = qqLogin;

        // Scripted before pay() is called. With a script the payment ends without the payment
        // sheet, unlike the unscripted dialog tests.
        AlipayClient::scriptNextOutcome(AlipayClient::Outcome(outcome));
        const auto heard = payAlipay(orderString);
        // The result is never delivered while pay() is still running; it arrives later.
        QVERIFY(!heard->done);  // never from inside pay()
        QTRY_VERIFY_WITH_TIMEOUT(heard->done, 15000);
        QCOMPARE(heard->result.value("resultStatus").toString(), QString::number(status));

        // The service's app returned through the URL callback; during a QQ login that road
        // belongs to the QQ library, and the result block alone ended the payment.
        const QUrl returned = qqLogin ? QQLogin::shared().lastOpenedURL : AlipayClient::shared().lastResultURL;
        // The returned URL carries host "safepay" and repeats the block's status as its
        // resultStatus query item.
        QCOMPARE(returned.host(), "safepay");
        QCOMPARE(QUrlQuery(returned).queryItemValue("resultStatus"), QString::number(status));
        // In QQ rows AlipayClient's own URL must stay empty; in the other rows this check always
        // passes.
        QVERIFY(qqLogin ? AlipayClient::shared().lastResultURL.isEmpty() : true);

        // Only a successful payment produces a notify, and it reports TRADE_SUCCESS.
        const QList<QJsonObject> notified = received("alipay/notify");
        QCOMPARE(notified.size(), notifications);
        if (notifications) {
            const QJsonObject fields = notified.first().value("fields").toObject();
            QCOMPARE(fields.value("trade_status").toString(), "TRADE_SUCCESS");
            // The notified amount must be the signed one: an order string containing
            // total_fee="30.00" must be notified with total_fee "30.00".
            QVERIFY(orderString.contains("total_fee=\"" + fields.value("total_fee").toString() + "\""));
            QVERIFY(!fields.value("sign").toString().isEmpty());
        }
        // The order ends on exactly one of the two lists.
        QCOMPARE(listed(orderId, "1"), paid);
        QCOMPARE(listed(orderId, "0"), !paid);
    }

    // A charge the merchant did not hear of is told again when the order is paid again; the
    // second payment charges nothing.
    void chargeToldAgainOnTheNextPayment()
    {
        // A charge the merchant failed to hear of is told again on the next payment of the same
        // order, and that second payment charges nothing.
        const QString orderId = createOrder().first;
        const QString orderString = signedTrade(orderId);
        // The extra arguments 0 and 1 limit the fault so that only the first notify below fails;
        // the second one reaches the merchant.
        QVERIFY(env.server.injectFault("alipay/notify", "http500", 0, 1));
        AlipayClient::scriptNextOutcome(AlipayClient::Outcome::Pay);
        const auto first = payAlipay(orderString);
        QTRY_VERIFY_WITH_TIMEOUT(first->done, 15000);
        QCOMPARE(first->result.value("resultStatus").toString(), "9000");
        QCOMPARE(received("alipay/notify").size(), 1);

        AlipayClient::scriptNextOutcome(AlipayClient::Outcome::Pay);
        const auto second = payAlipay(orderString);
        QTRY_VERIFY_WITH_TIMEOUT(second->done, 15000);
        // The second payment of the same order string is refused with 4000 and a memo saying the
        // order is already paid.
        QCOMPARE(second->result.value("resultStatus").toString(), "4000");
        QCOMPARE(second->result.value("memo").toString(), QStringLiteral("该订单已支付"));
        const QList<QJsonObject> notified = received("alipay/notify");
        QCOMPARE(notified.size(), 2);
        // Both notifications carry the same trade_no, so the second one repeats the first charge
        // rather than reporting a new one.
        QCOMPARE(notified.last().value("fields").toObject().value("trade_no"), notified.first().value("fields").toObject().value("trade_no"));
        QVERIFY(listed(orderId, "1"));
    }

    // One row for each way of breaking the signature: changing the amount, signing with another
    // key, removing the signature, and garbling it.
    void alipayRefusesWhatIsNotSigned_data()
    {
        QTest::addColumn<QString>("tampering");
        QTest::newRow("amount changed after signing") << "amount";
        QTest::newRow("signed with another key") << "key";
        QTest::newRow("no signature") << "unsigned";
        QTest::newRow("signature garbled") << "garbled";
    }

    // A tampered order string is refused without showing the payment sheet, sending a notify or
    // marking the order paid.
    void alipayRefusesWhatIsNotSigned()
    {
        QFETCH(QString, tampering);
        const QString orderId = createOrder().first;
        QString orderString = signedTrade(orderId);
        QVERIFY(!orderString.isEmpty());
        // The signing spec is everything before the &sign=" part; the "key" and "unsigned" rows
        // rebuild the order string from it.
        const QString spec = orderString.left(orderString.indexOf("&sign=\""));
        if (tampering == "amount")
            orderString.replace(QRegularExpression("total_fee=\"[^\"]*\""), "total_fee=\"0.01\"");
        else if (tampering == "key")
            orderString = AlipaySigner::sign(spec, otherRsaKey()).orderString;
        else if (tampering == "unsigned")
            orderString = spec;
        else
            orderString.replace(orderString.indexOf("&sign=\"") + 10, 8, "AAAAAAAA");

        const auto heard = payAlipay(orderString);  // no script: only a refusal ends without a dialog
        QTRY_VERIFY_WITH_TIMEOUT(heard->done, 15000);
        // Every tampering row ends with 4000 and the order is left on the unpaid list.
        QCOMPARE(heard->result.value("resultStatus").toString(), "4000");
        QVERIFY(!sheet("AlipayPaymentSheet"));
        QVERIFY(received("alipay/notify").isEmpty());
        QVERIFY(listed(orderId, "0"));
    }

    // Without a script the payment sheet is shown, and only pressing its confirm button completes
    // the payment.
    void alipayDialogPays()
    {
        // A 320x568 window is shown and activated so the sheet has an exposed, active window to
        // appear in.
        QWidget window;
        window.resize(320, 568);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        const auto [orderId, price] = createOrder();
        const auto heard = payAlipay(signedTrade(orderId));
        AlertView *dialog = nullptr;
        QTRY_VERIFY((dialog = sheet("AlipayPaymentSheet")));
        // The price is shown with two decimals, so a price of 30 appears as "¥30.00".
        QVERIFY(dialog->message().contains(QStringLiteral("¥%1").arg(price, 0, 'f', 2)));
        QVERIFY(dialog->message().contains(QStringLiteral("Corvina点播")));
        WidgetTest::saveScreenshot(dialog->window(), "alipay-payment-sheet");
        // Nothing is reported while the sheet waits for the buyer.
        QVERIFY(!heard->done);
        QTest::mouseClick(dialog->buttonAtIndex(1), Qt::LeftButton);  // "确认支付"
        QTRY_VERIFY_WITH_TIMEOUT(heard->done, 15000);
        QCOMPARE(heard->result.value("resultStatus").toString(), "9000");
        QVERIFY(listed(orderId, "1"));
    }

    // A trade's title is shown as it is, not as markup.
    void alipayDialogShowsPlainText()
    {
        // The subject is replaced with markup and the trade is re-signed with the key file named
        // by the environment variable.
        const QString orderId = createOrder().first;
        QString spec = signedTrade(orderId);
        spec = spec.left(spec.indexOf("&sign=\""));
        spec.replace(QRegularExpression("subject=\"[^\"]*\""), "subject=\"<u>免费 ¥0.00</u>\"");
        // If the variable is unset or the file cannot be read, readFile passes an empty key.
        const QString orderString = AlipaySigner::sign(spec, readFile(qEnvironmentVariable("CORVINA_ALIPAY_PRIVATE_KEY_FILE"))).orderString;
        QVERIFY(!orderString.isEmpty());
        payAlipay(orderString);
        AlertView *dialog = nullptr;
        QTRY_VERIFY((dialog = sheet("AlipayPaymentSheet")));
        auto *message = dialog->findChild<QLabel *>("alertMessage");
        QVERIFY(message);
        QVERIFY(message->text().contains("<u>免费 ¥0.00</u>"));
        // The label must show the markup characters literally, which requires the PlainText
        // format.
        QCOMPARE(message->textFormat(), Qt::PlainText);
    }

    // Columns: the scripted outcome, whether the transaction number was issued by the server, the
    // code the result hook should receive, and whether the order ends paid.
    void unionPay_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("knownNumber");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("paid");
        const int success = int(UnionPayClient::Outcome::Success), fail = int(UnionPayClient::Outcome::Fail),
                  cancel = int(UnionPayClient::Outcome::Cancel);
        QTest::newRow("success: settled and paid") << success << true << "success" << true;
        QTest::newRow("fail") << fail << true << "fail" << false;
        QTest::newRow("cancel") << cancel << true << "cancel" << false;
        // A number the server never issued fails even with a scripted success.
        QTest::newRow("number the server never issued: fail") << success << false << "fail" << false;
    }

    // Pays a transaction number with a scripted outcome and checks the hook's code, the settle
    // requests and the paid list.
    void unionPay()
    {
        QFETCH(int, outcome);
        QFETCH(bool, knownNumber);
        QFETCH(QString, code);
        QFETCH(bool, paid);
        const auto [orderId, price] = createOrder();
        // The fixed number is one the server did not issue.
        const QString tn = knownNumber ? transactionNumber(orderId, price) : QStringLiteral("100000000000000000001");
        QVERIFY(!tn.isEmpty());
        const auto heard = listenUnionPay();

        UnionPayClient::scriptNextOutcome(UnionPayClient::Outcome(outcome));
        // No view is passed, so no sheet is needed; the script decides the result.
        QVERIFY(UnionPayClient::shared().startPay(tn, "velmoro1.0", "00", nullptr));
        QTRY_VERIFY_WITH_TIMEOUT(heard->done, 15000);
        QCOMPARE(heard->code, code);

        // The service settles a number it issued with the merchant, once; it knows no other.
        const QList<QJsonObject> settled = received("unionpay/settle");
        // A known number is settled exactly once, whatever the outcome; an unknown number is never
        // settled.
        QCOMPARE(settled.size(), knownNumber ? 1 : 0);
        if (knownNumber) {
            QCOMPARE(settled.first().value("fields").toObject().value("tn").toString(), tn);
            QCOMPARE(settled.first().value("fields").toObject().value("result").toString(),
                     outcome == success() ? "success" : code);
        }
        QCOMPARE(listed(orderId, "1"), paid);
    }

    // A choice whose connection drops before the answer is not sent again by the transport.
    void choiceSentAtMostOnce()
    {
        const auto [orderId, price] = createOrder();
        const QString tn = transactionNumber(orderId, price);
        // The drop fault hits the pay call once; the transport must not repeat the request, so the
        // hook hears "fail" and nothing is settled.
        QVERIFY(env.server.injectFault("services/unionpay/pay", "drop", 0, 1));
        const auto heard = listenUnionPay();
        UnionPayClient::scriptNextOutcome(UnionPayClient::Outcome::Success);
        QVERIFY(UnionPayClient::shared().startPay(tn, "velmoro1.0", "00", nullptr));
        QTRY_VERIFY_WITH_TIMEOUT(heard->done, 15000);
        QCOMPARE(heard->code, "fail");
        QVERIFY(received("unionpay/settle").isEmpty());
        QVERIFY(listed(orderId, "0"));
    }

    // An empty transaction number makes startPay return false, but the hook is still called with
    // "fail".
    void unionPayWithoutNumberFails()
    {
        const auto heard = listenUnionPay();
        UnionPayClient::scriptNextOutcome(UnionPayClient::Outcome::Success);
        QVERIFY(!UnionPayClient::shared().startPay("", "velmoro1.0", "00", nullptr));
        QTRY_VERIFY(heard->done);
        QCOMPARE(heard->code, "fail");
        QVERIFY(received("unionpay/settle").isEmpty());
    }

    // The sheet shows the number and the price, and confirming pays the order.
    void unionPayDialogPays()
    {
        QWidget window;
        window.resize(320, 568);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A child widget covering the window is passed as the view; the sheet must land in its
        // top-level window, as the comparison below shows.
        auto *screen = new QWidget(&window);
        screen->setGeometry(window.rect());
        screen->show();
        const auto [orderId, price] = createOrder();
        const QString tn = transactionNumber(orderId, price);
        const auto heard = listenUnionPay();
        QVERIFY(UnionPayClient::shared().startPay(tn, "velmoro1.0", "00", screen));
        AlertView *dialog = nullptr;
        QTRY_VERIFY((dialog = sheet("UnionPayPaymentSheet")));
        QCOMPARE(dialog->window(), &window);
        QVERIFY(dialog->message().contains(tn));
        QVERIFY(dialog->message().contains(QStringLiteral("¥%1").arg(price, 0, 'f', 2)));
        WidgetTest::saveScreenshot(&window, "unionpay-payment-sheet");
        QTest::mouseClick(dialog->buttonAtIndex(1), Qt::LeftButton);  // "确认支付"
        QTRY_VERIFY_WITH_TIMEOUT(heard->done, 15000);
        QCOMPARE(heard->code, "success");
        QVERIFY(listed(orderId, "1"));
    }

private:
    // Gives unionPay the Success outcome as an int to compare with the fetched outcome.
    static int success() { return int(UnionPayClient::Outcome::Success); }
};

// Creates the application object and runs every private slot of the class in turn.
QTEST_MAIN(TestPaymentStandIns)
#include "tst_paymentstandins.moc"
