#pragma once
// The control endpoint for tests (/control/): faults injected on actions, the request log, the SMS
// codes issued. Apart from the protocol's routes, which only record requests and ask for faults.
// It hands out what no client of the service may see, so it answers only when started so.
#include "Json.h"
#include "Service.h"

#include <httplib.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string>

class ControlFront
{
public:
    enum class FaultOutcome { None, Answered, Dropped };

    ControlFront(Service &service, bool enabled);
    bool enabled() const { return m_enabled; }
    void setPort(int port) { m_port = port; } // the server's, to find a connection to drop

    // Answers a request under /control/.
    void serve(const std::string &path, const httplib::Request &req, const std::string &body, httplib::Response &res);

    // A request as received, secrets masked (the last 5000 are kept).
    void record(Json entry);
    // The fault set on an action, if any, acts on this request: a delay (then None), an answer
    // given, or the connection shut. A trickle leaves the answer to the route (None) and marks
    // it to go out slowly.
    FaultOutcome applyFault(const std::string &action, const httplib::Request &req, httplib::Response &res);
    // Run on every answer just before it is written: one marked by a trickle fault keeps its
    // status and headers, which go out at once, and its body goes out a byte at a time.
    static void trickleIfMarked(httplib::Response &res);

    // A request outside /control/ counted while its route runs (a delay fault's hold included, the
    // writing of the answer not), for /control/handling: a test waits until the server is done
    // with what it received before it reads or resets the server's data.
    class Handling
    {
    public:
        Handling(ControlFront &control, const std::string &path);
        ~Handling();
        Handling(const Handling &) = delete;
        Handling &operator=(const Handling &) = delete;

    private:
        std::atomic<int> *m_count = nullptr;
    };

private:
    struct Fault
    {
        std::string kind;
        int ms = 0;
        int times = -1;
    };

    void dropConnection(const httplib::Request &req);

    Service &m_service;
    const bool m_enabled;
    int m_port = 0;
    std::mutex m_mutex;
    std::map<std::string, Fault> m_faults;
    std::deque<Json> m_log;
    std::atomic<int> m_handling{0};
};
