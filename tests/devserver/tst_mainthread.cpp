// The stand-in server's hand-over of picture work to its main thread.
#include "Pictures.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

class TestMainThread : public QObject
{
    Q_OBJECT

private slots:
    // The server stops (a signal) while a picture is being painted for a request: the request's
    // thread must not leave before the painting that writes into its frame has ended.
    void stopWhileAJobRuns()
    {
        MainThread main;
        std::atomic<bool> started{false}, callReturned{false}, finished{false};
        bool finishedWhenReturned = false;

        std::thread caller([&] {
            main.call([&] {
                started = true;
                // Give a caller that leaves early the time to do so.
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
                while (!callReturned && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                finished = true;
            });
            finishedWhenReturned = finished;
            callReturned = true;
        });
        std::thread stopper([&] {
            while (!started)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            main.quit();
        });

        main.loop();
        caller.join();
        stopper.join();
        QVERIFY(finishedWhenReturned);
    }

    void callAfterStopRunsNothing()
    {
        MainThread main;
        main.quit();
        bool ran = false;
        QVERIFY(!main.call([&] { ran = true; }));
        QVERIFY(!ran);
    }
};

QTEST_GUILESS_MAIN(TestMainThread)
#include "tst_mainthread.moc"
