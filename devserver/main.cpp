// corvina-devserver: the stand-in of the service's server for the run command and the tests.
#include "Db.h"
#include "Clock.h"
#include "Crypto.h"
#include "Demo.h"
#include "HttpFront.h"
#include "PaymentServices.h"
#include "Pictures.h"
#include "Schema.h"
#include "Service.h"

#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <pthread.h>
#include <sstream>
#include <thread>

namespace {

const char *kUsage = "usage: corvina-devserver [--port N] [--db FILE] [--demo] [--movies N] [--alipay-public-key FILE]\n"
                     "                         [--alipay-private-key FILE] [--merchant-public-key FILE]\n"
                     "                         [--today yyyy-MM-ddTHH:mm] [--control]\n"
                     "  --control  answer the control routes (/control/: faults, the request log, SMS codes)\n";

int usage()
{
    std::cerr << kUsage;
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    int port = 0;
    std::string dbPath = ":memory:";
    std::string alipayKeyFile, alipayPrivateKeyFile, merchantKeyFile;
    bool demo = false, control = false;
    int movies = kDemoMovies;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--demo") {
            demo = true;
        } else if (a == "--control") {
            control = true;
        } else if (a == "--help") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--port" && i + 1 < argc) {
            char *end = nullptr;
            const long p = std::strtol(argv[++i], &end, 10);
            if (*end || p < 0 || p > 65535)
                return usage();
            port = int(p);
        } else if (a == "--movies" && i + 1 < argc) {
            // A larger demo catalogue, e.g. for scrolling through many pages.
            char *end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (*end || n < 1 || n > 10000)
                return usage();
            movies = int(n);
            demo = true;
        } else if (a == "--db" && i + 1 < argc) {
            dbPath = argv[++i];
        } else if (a == "--today" && i + 1 < argc) {
            // A fixed now, so that the demo's dates and showings do not follow the hour.
            if (!Clock::fixNow(argv[++i]))
                return usage();
        } else if (a == "--alipay-public-key" && i + 1 < argc) {
            alipayKeyFile = argv[++i];
        } else if (a == "--alipay-private-key" && i + 1 < argc) {
            alipayPrivateKeyFile = argv[++i];
        } else if (a == "--merchant-public-key" && i + 1 < argc) {
            merchantKeyFile = argv[++i];
        } else {
            return usage();
        }
    }

    // Request bodies grow in many threads at once. With a fixed threshold their buffers are mapped
    // apart and go back to the system when freed; glibc's moving threshold would keep them in the
    // threads' heaps, where each wave of large bodies left more memory behind.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);

    // Signals are taken by one thread with sigwait; every thread made later inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    // Qt only paints pictures here; it never shows a window nor runs an event loop.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own notes (runtime directory and the like) say nothing about the service.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::cerr << "corvina-devserver: " << message.toStdString() << std::endl;
    });
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QGuiApplication qtApp(qtArgc, qtArgv);

    try {
        Db db(dbPath);
        createSchema(db);
        if (demo)
            seedDemo(db, movies);
        // Key files named are read whole; one that cannot be read stops the start.
        std::string alipayPublic, alipayPrivate, merchantPublic;
        for (auto [file, pem] : {std::pair{&alipayKeyFile, &alipayPublic}, std::pair{&alipayPrivateKeyFile, &alipayPrivate},
                                 std::pair{&merchantKeyFile, &merchantPublic}}) {
            if (file->empty())
                continue;
            std::ifstream in(*file);
            std::stringstream text;
            text << in.rdbuf();
            if (!in || text.str().empty()) {
                std::cerr << "corvina-devserver: cannot read " << *file << "\n";
                return 1;
            }
            *pem = text.str();
        }
        Service service(db, demo);
        service.setAlipayPublicKey(alipayPublic);
        // UnionPay and the merchant share a secret with which settlements are signed; it lives in
        // this process only.
        const std::string unionpaySecret = randomHex(32);
        PaymentServices services({merchantPublic, alipayPrivate, unionpaySecret}, db, service.lock());
        service.setPaymentServices(services, unionpaySecret);

        MainThread mainThread;
        Pictures pictures(mainThread, [&service](const std::string &kind, long long id, long long sub) {
            return service.pictureTitle(kind, id, sub);
        });
        HttpFront front(service, services, pictures, control);
        const int bound = front.bind(port);
        if (bound <= 0) {
            std::cerr << "corvina-devserver: cannot listen on 127.0.0.1:" << port << "\n";
            return 1;
        }

        std::thread server([&] {
            front.listen();
            mainThread.quit();
        });
        std::printf("corvina-devserver listening on http://127.0.0.1:%d/epg/\n", bound);
        std::fflush(stdout);
        if (demo) {
            std::printf("demo account: phone %s password %s SMS code %s\n", kDemoPhone, kDemoPassword, kDemoSmsCode);
            std::fflush(stdout);
        }

        std::thread stopper([&] {
            int sig = 0;
            sigwait(&stopSignals, &sig);
            front.stop();
            mainThread.quit();
        });
        stopper.detach();

        mainThread.loop();
        front.stop();
        // Idle keep-alive connections would hold the server threads for seconds: wait only for
        // the action in progress, close the database and leave.
        service.lockForExit();
        db.close();
        std::fflush(stdout);
        std::_Exit(0);
    } catch (const std::exception &e) {
        std::cerr << "corvina-devserver: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
