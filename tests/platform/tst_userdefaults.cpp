#include "Platform/core/UserDefaults.h"
#include "common/Waits.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The preferences file: what reaches it, and when it is written.
class TestUserDefaults : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    UserDefaults &defaults = UserDefaults::standardUserDefaults();

    QString path() const { return dir.filePath("Library/Preferences/defaults.json"); }

    QJsonObject onDisk() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

    // Every write puts a new file in place (written whole, then renamed).
    ino_t fileIdentity() const
    {
        struct stat st {};
        return ::stat(QFile::encodeName(path()).constData(), &st) == 0 ? st.st_ino : 0;
    }

private slots:
    void init()
    {
        defaults.setStorageFile(path());
        defaults.clear();
    }

    void changesReachTheFileOncePerTurn()
    {
        defaults.setObject("杭州市", "currentCity");
        defaults.setObject("104", "currentCityId");
        defaults.setBool(true, "isStart");
        QTRY_COMPARE(onDisk().size(), 3);
        QCOMPARE(onDisk()["currentCity"].toString(), QString::fromUtf8("杭州市"));
        QCOMPARE(onDisk()["isStart"].toBool(), true);

        // A value the key already holds writes nothing.
        const ino_t written = fileIdentity();
        defaults.setObject("104", "currentCityId");
        defaults.setBool(true, "isStart");
        defaults.removeObjectForKey("missing");
        // The turn ends, when a write would go out; reading the file again waits for a write under way.
        QVERIFY(Waits::turn());
        defaults.setStorageFile(path());
        QCOMPARE(fileIdentity(), written);

        defaults.removeObjectForKey("currentCityId");
        QTRY_VERIFY(!onDisk().contains("currentCityId"));
        QVERIFY(fileIdentity() != written);
    }

    void synchronizeWritesAtOnce()
    {
        defaults.setObject("0", "islodding");
        QVERIFY(defaults.synchronize());
        QCOMPARE(onDisk()["islodding"].toString(), "0");
        // What is read back keeps texts and booleans apart.
        defaults.setBool(false, "userlogin");
        defaults.synchronize();
        defaults.setStorageFile(path());
        QCOMPARE(defaults.stringForKey("islodding"), "0");
        QVERIFY(defaults.contains("userlogin") && !defaults.boolForKey("userlogin"));
        QVERIFY(defaults.stringForKey("nothing").isNull());
    }

    // Turns end with writes on another thread; neither they nor synchronize() let an older
    // content land last, and the file read again holds the newest.
    void theNewestContentStaysOnDisk()
    {
        for (int i = 0; i < 50; ++i) {
            defaults.setObject(QString::number(i), "turn");
            QCoreApplication::processEvents();  // the turn ends: its write goes out
        }
        defaults.setObject("last", "turn");
        QVERIFY(defaults.synchronize());
        QCOMPARE(onDisk()["turn"].toString(), "last");
        // No older write lands after it: past the turn, and past a write still under way.
        QVERIFY(Waits::turn());
        defaults.setStorageFile(path());
        QCOMPARE(onDisk()["turn"].toString(), "last");

        defaults.setObject("again", "turn");
        QCoreApplication::processEvents();
        defaults.setStorageFile(path());
        QCOMPARE(defaults.stringForKey("turn"), "again");
    }

    void pendingChangesAreWrittenBeforeTheFileChanges()
    {
        defaults.setObject("1", "islodding");
        const QString other = dir.filePath("other.json");
        defaults.setStorageFile(other);
        QCOMPARE(onDisk()["islodding"].toString(), "1");
        QVERIFY(!defaults.contains("islodding"));
    }
};

QTEST_GUILESS_MAIN(TestUserDefaults)
#include "tst_userdefaults.moc"
