/*
 * Checks ActivityModel on its own, without widgets or a server. It covers listFrom turning an
 * answer map into the list the tab shows, and isEnded reading an activity's status. The helper
 * activity leaves out actSort when given an invalid QVariant, and names reads names back through
 * Values::text, so each case compares only the order of names. The rows pin down ordering by the
 * numeric value of actSort with the largest first, whether it is text or a number, with ties kept
 * in server order and entries lacking a number placed last.
 */
#include "core/base/Values.h"
#include "core/movies/ActivityModel.h"

#include <QTest>

// The activities of an answer, in the order the tab lists them.
class TestActivityModel : public QObject
{
    Q_OBJECT

    static QVariantMap activity(const QString &name, const QVariant &sort)
    {
        QVariantMap made{{"actName", name}};
        // An invalid QVariant leaves the key out, which differs from a key holding null.
        if (sort.isValid())
            made.insert("actSort", sort);
        return made;
    }

    static QStringList names(const QVariantList &activities)
    {
        QStringList shown;
        for (const QVariant &one : activities)
            shown << Values::text(one, "actName");
        return shown;
    }

private slots:
    void sortsByKeyAsANumber_data()
    {
        QTest::addColumn<QVariantList>("list");
        QTest::addColumn<QStringList>("order");
        // Keys 3, 10 and 7 sorted largest first give 10, 7, 3, which is b, c, a.
        QTest::newRow("numbers") << QVariantList{activity("a", 3), activity("b", 10), activity("c", 7)} << QStringList{"b", "c", "a"};
        QTest::newRow("text and number") << QVariantList{activity("nine", "9"), activity("ten", 10)} << QStringList{"ten", "nine"};
        QTest::newRow("all text") << QVariantList{activity("nine", "9"), activity("ten", "10"), activity("two", "2")}
                                  << QStringList{"ten", "nine", "two"};
        // c (6) comes first; a, b and d all hold 5, one of them as text, and keep their input
        // order.
        QTest::newRow("ties keep the server's order")
            << QVariantList{activity("a", 5), activity("b", "5"), activity("c", 6), activity("d", 5)} << QStringList{"c", "a", "b", "d"};
        // The three without a usable number keep their input order after "one".
        QTest::newRow("missing, null or no number last")
            << QVariantList{activity("none", QVariant()), activity("null", QVariant::fromValue(nullptr)), activity("nan", "nan"),
                            activity("one", 1)}
            << QStringList{"one", "none", "null", "nan"};
    }

    void sortsByKeyAsANumber()
    {
        QFETCH(QVariantList, list);
        QFETCH(QStringList, order);
        QCOMPARE(names(ActivityModel::listFrom(QVariantMap{{"errCode", 0}, {"activityList", list}})), order);
    }

    void takesOnlyObjectsOfAList()
    {
        // A list that is text or null gives an empty result, and items that are not maps are
        // dropped.
        QCOMPARE(ActivityModel::listFrom(QVariantMap{{"activityList", "text"}}).size(), 0);
        QCOMPARE(ActivityModel::listFrom(QVariantMap{{"activityList", QVariant::fromValue(nullptr)}}).size(), 0);
        QCOMPARE(names(ActivityModel::listFrom(QVariantMap{{"activityList", QVariantList{1, "x", activity("a", 1)}}})),
                 QStringList{"a"});
    }

    void endedIsStatusTwo_data()
    {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<bool>("ended");
        QTest::newRow("2") << QVariant(2) << true;
        // Text "2" counts as ended, the same as the number 2.
        QTest::newRow("\"2\"") << QVariant("2") << true;
        QTest::newRow("1") << QVariant(1) << false;
        QTest::newRow("missing") << QVariant() << false;
    }

    void endedIsStatusTwo()
    {
        QFETCH(QVariant, status);
        QFETCH(bool, ended);
        QVariantMap one{{"actName", "a"}};
        if (status.isValid())
            one.insert("actStatus", status);
        QCOMPARE(ActivityModel::isEnded(one), ended);
    }
};

// No QApplication is needed, so the appless main is used.
QTEST_APPLESS_MAIN(TestActivityModel)
#include "tst_activitymodel.moc"
