/*
 * Runs two rounds, each with its own QCoreApplication on the stack, asking applicationOwned for a
 * Probe that must come back as a child of that round's application.
 */
#include "Platform/core/ApplicationOwned.h"

#include <QTest>

#include <functional>

// An application-owned object ends while its application still stands, and a later application
// gets one of its own.
class TestApplicationOwned : public QObject
{
    Q_OBJECT

    class Probe : public QObject
    {
    public:
        std::function<void()> onEnd;
        ~Probe() override
        {
            if (onEnd)
                onEnd();
        }
    };

private slots:
    void endsWhileTheApplicationStands()
    {
        int argc = 1;
        char name[] = "tst_applicationowned";
        char *argv[] = {name, nullptr};
        // A second round would fail the parent check if the first round's object, which ended with
        // its application, were handed out again.
        for (int round = 0; round < 2; ++round) {
            bool ended = false, applicationStood = false;
            {
                QCoreApplication application(argc, argv);
                Probe &probe = applicationOwned<Probe>([] { return new Probe; });
                QCOMPARE(probe.parent(), &application);
                // Set after creation; the captured locals outlive the inner scope, so the hook can
                // run from the destructor as the application goes.
                probe.onEnd = [&] {
                    ended = true;
                    applicationStood = QCoreApplication::instance() == &application;
                };
            }
            QVERIFY(ended);
            QVERIFY(applicationStood);
        }
    }
};

QTEST_APPLESS_MAIN(TestApplicationOwned)
#include "tst_applicationowned.moc"
