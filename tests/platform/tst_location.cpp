// The position sources (fixed coordinates, an NMEA log, off) and the reverse geocoder against
// the stand-in server's Nominatim-shaped answers and its faults.
#include "common/DevServer.h"
#include "common/Waits.h"
#include "Platform/core/LocationService.h"
#include "Platform/core/ReverseGeocoder.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A sentence with its checksum: the XOR of the characters between "$" and "*".
QByteArray sentence(const QByteArray &body)
{
    // For example, the body "AB" gives 0x41 ^ 0x42 = 0x03.
    quint8 sum = 0;
    for (char c : body)
        sum ^= quint8(c);
    // The sum is written as two upper-case hex digits, so 3 becomes "03". CRLF ends each sentence.
    return "$" + body + "*" + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

} // namespace

class TestLocation : public QObject
{
    Q_OBJECT

    DevServer server;
    // Holds the NMEA logs written by the tests; it lasts for the whole run.
    QTemporaryDir dir;

    // Filled by the geocoder's callback; done is set only once the callback has run.
    struct Result
    {
        bool done = false;
        QList<Placemark> placemarks;
        QString error;
    };

    Result geocode(const QGeoCoordinate &where)
    {
        ReverseGeocoder geocoder(QUrl(server.root()));
        Result result;
        geocoder.reverseGeocodeLocation(where, [&result](const QList<Placemark> &placemarks, const QString &error) {
            result = {true, placemarks, error};
        });
        // QTRY_VERIFY returns on failure, which would not compile in a function returning Result,
        // so the macro runs inside a void lambda.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(result.done, 5000); }();
        return result;
    }

private slots:
    void initTestCase() { QVERIFY(server.start()); }

    void init()
    {
        // Every test starts from the default configuration and sets its own.
        LocationService::configure({});
        server.clearFaults();
        server.clearRequests();
    }

    // The timeout is class-wide, and the failure test shortens it, so it is restored after every
    // test.
    void cleanup() { ReverseGeocoder::timeOutMs = 10000; }

    void parseCoordinate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("lat,lon") << "23.1291,113.2644" << true;
        QTest::newRow("with blanks") << " 39.9042 , 116.4074 " << true;
        QTest::newRow("latitude out of range") << "91,10" << false;
        QTest::newRow("not numbers") << "north,east" << false;
        QTest::newRow("three parts") << "1,2,3" << false;
        QTest::newRow("empty") << "" << false;
    }

    void parseCoordinate()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(LocationService::parseCoordinate(text).isValid(), valid);
    }

    void fixedCoordinatesGiveOnePositionPerStart()
    {
        // Location switched on, fixed coordinate text given, and no log file.
        LocationService::configure({true, QStringLiteral("23.1291,113.2644"), {}});
        LocationService location;
        QSignalSpy updates(&location, &LocationService::didUpdateLocations);
        location.startUpdatingLocation();
        QVERIFY(location.isUpdating());
        QVERIFY(updates.isEmpty());   // from the main loop, like a real fix
        QTRY_COMPARE(updates.size(), 1);
        // The signal's first argument is a QList<QGeoCoordinate>, here holding a single fix.
        const auto fix = updates.first().first().value<QList<QGeoCoordinate>>();
        QCOMPARE(fix.size(), 1);
        QCOMPARE(fix.first(), QGeoCoordinate(23.1291, 113.2644));
        location.stopUpdatingLocation();
        QVERIFY(Waits::turn());   // a second fix would come on the loop, as the first did
        QCOMPARE(updates.size(), 1);

        // Stopped before the fix came: none comes.
        location.startUpdatingLocation();
        // Stopped in the same turn it started, so the fix scheduled for the main loop must not
        // arrive.
        location.stopUpdatingLocation();
        QVERIFY(Waits::turn());
        QCOMPARE(updates.size(), 1);
    }

    void noPositionWhenOffOrUnreadable()
    {
        LocationService::configure({false, QStringLiteral("23.1291,113.2644"), {}});
        QVERIFY(!LocationService::locationServicesEnabled());
        LocationService off;
        QSignalSpy offUpdates(&off, &LocationService::didUpdateLocations);
        off.startUpdatingLocation();
        // With locations switched off, starting does not begin updating at all.
        QVERIFY(!off.isUpdating());

        // Location is on, but the log path does not exist, which is reported as a failure.
        LocationService::configure({true, {}, dir.filePath(QStringLiteral("missing.nmea"))});
        LocationService missing;
        QSignalSpy failures(&missing, &LocationService::didFailWithError);
        missing.startUpdatingLocation();
        QTRY_COMPARE(failures.size(), 1);
        QVERIFY(Waits::turn());   // a position of the one that is off would have come on the loop too
        QVERIFY(offUpdates.isEmpty());
    }

    void nmeaLogIsReplayed()
    {
        QFile log(dir.filePath(QStringLiteral("track.nmea")));
        QVERIFY(log.open(QIODevice::WriteOnly));
        // 30°16.446'N 120°09.306'E: Hangzhou.
        log.write(sentence("GPRMC,101500.00,A,3016.446,N,12009.306,E,0.0,0.0,121226,,,A"));
        log.write(sentence("GPGGA,101500.00,3016.446,N,12009.306,E,1,08,0.9,10.0,M,0.0,M,,"));
        log.write(sentence("GPRMC,101501.00,A,3016.446,N,12009.306,E,0.0,0.0,121226,,,A"));
        log.close();
        LocationService::configure({true, {}, log.fileName()});
        LocationService location;
        QSignalSpy updates(&location, &LocationService::didUpdateLocations);
        location.startUpdatingLocation();
        QTRY_VERIFY_WITH_TIMEOUT(!updates.isEmpty(), 5000);
        const QGeoCoordinate fix = updates.first().first().value<QList<QGeoCoordinate>>().first();
        // 30° 16.446' is 30 + 16.446/60 ≈ 30.2741, and 120° 09.306' is 120 + 9.306/60 ≈ 120.1551.
        QVERIFY(qAbs(fix.latitude() - 30.2741) < 0.001);
        QVERIFY(qAbs(fix.longitude() - 120.1551) < 0.001);
        location.stopUpdatingLocation();
    }

    void reverseGeocodesToProvinceAndCity_data()
    {
        QTest::addColumn<QGeoCoordinate>("where");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("locality");
        QTest::newRow("a city of a province") << QGeoCoordinate(23.13, 113.26) << "广东省" << "广州市";
        // For a municipality, the province and the city carry the same name.
        QTest::newRow("a municipality") << QGeoCoordinate(39.9, 116.4) << "北京市" << "北京市";
    }

    void reverseGeocodesToProvinceAndCity()
    {
        QFETCH(QGeoCoordinate, where);
        QFETCH(QString, area);
        QFETCH(QString, locality);
        const Result result = geocode(where);
        QCOMPARE(result.error, QString());
        QCOMPARE(result.placemarks.size(), 1);
        QCOMPARE(result.placemarks.first().administrativeArea, area);
        QCOMPARE(result.placemarks.first().locality, locality);
        QCOMPARE(result.placemarks.first().countryCode, QStringLiteral("cn"));
        // The server records each request as JSON, and the last one is this lookup.
        const QJsonObject asked = server.requests().last().toObject();
        QCOMPARE(asked["action"].toString(), QStringLiteral("reverse"));
        QCOMPARE(asked["info"].toObject()["format"].toString(), QStringLiteral("json"));
        // The latitude travels as text and is parsed back, so the comparison is against the double
        // that was sent.
        QCOMPARE(asked["info"].toObject()["lat"].toString().toDouble(), where.latitude());
    }

    void reverseGeocoderFailures_data()
    {
        // The rows, each with a "fault" column, come from DevServer.
        DevServer::addFaultRows();
    }

    void reverseGeocoderFailures()
    {
        QFETCH(QString, fault);
        // 300 ms lets an answer held by a fault end through the timeout, well within geocode()'s 5
        // s wait.
        ReverseGeocoder::timeOutMs = 300;
        QVERIFY(server.injectFault(QStringLiteral("reverse"), fault, 1500));
        const Result result = geocode(QGeoCoordinate(23.13, 113.26));
        QVERIFY(result.placemarks.isEmpty());
        QVERIFY(!result.error.isEmpty());
    }

    void answersWithoutAPlace_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("nothing found") << QByteArray(R"({"error":"Unable to geocode"})");
        QTest::newRow("no address") << QByteArray(R"({"place_id":1,"display_name":"somewhere"})");
        QTest::newRow("an array") << QByteArray("[]");
        QTest::newRow("empty") << QByteArray();
    }

    void answersWithoutAPlace()
    {
        QFETCH(QByteArray, body);
        QString error;
        // Parses a body directly without the network: each answer must yield no placemarks and a
        // non-empty error.
        QVERIFY(ReverseGeocoder::placemarksFromAnswer(body, &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }

    void cancelledOrGoneGeocoderReportsNothing()
    {
        QVERIFY(server.injectFault(QStringLiteral("reverse"), QStringLiteral("delay"), 300));
        bool reported = false;
        {
            // Destroyed at the end of its block, before the 300 ms delayed answer can arrive.
            ReverseGeocoder gone(QUrl(server.root()));
            gone.reverseGeocodeLocation(QGeoCoordinate(23.13, 113.26), [&reported](const QList<Placemark> &, const QString &) { reported = true; });
        }
        ReverseGeocoder cancelled(QUrl(server.root()));
        cancelled.reverseGeocodeLocation(QGeoCoordinate(23.13, 113.26), [&reported](const QList<Placemark> &, const QString &) { reported = true; });
        QVERIFY(cancelled.isGeocoding());
        // After cancelling, isGeocoding() turns false at once.
        cancelled.cancelGeocode();
        QVERIFY(!cancelled.isGeocoding());
        QVERIFY(Waits::exchangesEnded());   // the delayed answers in, were they still awaited
        QVERIFY(!reported);
    }
};

QTEST_MAIN(TestLocation)
#include "tst_location.moc"
