/*
 * Serves the test control routes and keeps their shared state under one mutex: a map from action
 * name to fault, and a bounded log of recorded requests. The protocol's routes call record for
 * each request and applyFault before doing their own work. A trickle fault only marks the response
 * with a private header, which trickleIfMarked turns into a byte-at-a-time body just before the
 * answer is written. Handling objects count running requests outside /control/ in an atomic that
 * /control/handling reports.
 */
#include "ControlFront.h"

#include "Connections.h"

#include <sys/socket.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace {

const char *kJson = "application/json; charset=utf-8";
// Upper bound for a fault's ms: 600000 ms, ten minutes.
constexpr long long kMaxFaultMs = 600000;
constexpr size_t kLogLength = 5000;
// Carries a trickle fault's pace from the fault to the writing of the answer; never sent.
const char *kTrickleMark = "X-Corvina-Trickle-Ms";

// A whole number within [low, high], as a JSON number or a text of digits.
bool boundedInteger(const Json &value, long long low, long long high, long long &out)
{
    // A number must lie within the bounds and have no fraction: 2.5 fails the floor test, and NaN
    // fails the range test because every comparison with it is false.
    if (value.isNumber()) {
        const double d = value.toDouble();
        if (!(d >= double(low) && d <= double(high)) || d != std::floor(d))
            return false;
        out = (long long)d;
        return true;
    }
    if (!value.isString())
        return false;
    const std::string &t = value.str();
    // One leading minus is allowed and not counted as a digit: "-1" has 1 digit, while "-" alone
    // has 0 and is refused, as is "+5".
    const size_t digits = t.size() - (t.rfind('-', 0) == 0 ? 1 : 0);
    // At most 18 digits keeps std::stoll within long long range, so it cannot throw for overflow
    // here.
    if (digits == 0 || digits > 18 || t.find_first_not_of("0123456789", t.size() - digits) != std::string::npos)
        return false;
    const long long v = std::stoll(t);
    if (v < low || v > high)
        return false;
    out = v;
    return true;
}

} // namespace

ControlFront::ControlFront(Service &service, bool enabled) : m_service(service), m_enabled(enabled) {}

void ControlFront::record(Json entry)
{
    // When the control endpoint is off, nothing is stored.
    if (!m_enabled)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log.push_back(std::move(entry));
    // The oldest entries go first once there are more than 5000.
    while (m_log.size() > kLogLength)
        m_log.pop_front();
}

ControlFront::FaultOutcome ControlFront::applyFault(const std::string &action, const httplib::Request &req,
                                              httplib::Response &res)
{
    Fault fault;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_faults.find(action);
        if (it == m_faults.end())
            return FaultOutcome::None;
        // The fault is copied under the lock, so a delay sleeps with the mutex released and other
        // requests are not held up.
        fault = it->second;
        // A negative times means unlimited; a positive count falls by one per request and the
        // fault is removed at zero, so times 2 acts on exactly two requests.
        if (it->second.times > 0 && --it->second.times == 0)
            m_faults.erase(it);
    }
    if (fault.kind == "delay") {
        std::this_thread::sleep_for(std::chrono::milliseconds(fault.ms));
        return FaultOutcome::None;
    }
    if (fault.kind == "trickle") {
        res.set_header(kTrickleMark, std::to_string(fault.ms));
        return FaultOutcome::None;
    }
    if (fault.kind == "http500") {
        res.status = 500;
        res.set_content(R"({"errCode":-1,"msg":"server error"})", kJson);
        return FaultOutcome::Answered;
    }
    if (fault.kind == "nonjson") {
        res.status = 200;
        res.set_content("<html>oops</html>", "text/html; charset=utf-8");
        return FaultOutcome::Answered;
    }
    // Reached by every kind not handled above; serve admits only "drop" here.
    dropConnection(req);
    return FaultOutcome::Dropped;
}

void ControlFront::trickleIfMarked(httplib::Response &res)
{
    if (!res.has_header(kTrickleMark))
        return;
    // applyFault wrote this value from an int, so stoi can parse it.
    const int ms = std::stoi(res.get_header_value(kTrickleMark));
    // Removed so the marker never reaches the client.
    res.headers.erase(kTrickleMark);
    if (res.body.empty())
        return;   // nothing to trickle (an answer from a provider of its own is left alone)
    // The length was counted from the body already; the body now comes from a provider that
    // writes one byte a call, after a pause each time. A client that goes away ends it.
    auto body = std::make_shared<std::string>(std::move(res.body));
    res.body.clear();
    const std::string type = res.get_header_value("Content-Type");
    res.headers.erase("Content-Type");
    // The provider writes exactly one byte per call, after sleeping ms, so a body of n bytes takes
    // at least n times ms to send; when sink.write fails the provider returns false and the
    // sending stops.
    res.set_content_provider(body->size(), type, [body, ms](size_t offset, size_t, httplib::DataSink &sink) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return sink.write(body->data() + offset, 1);
    });
}

ControlFront::Handling::Handling(ControlFront &control, const std::string &path)
{
    // Control requests are not counted, so a poll of /control/handling never counts itself.
    if (path.rfind("/control/", 0) == 0)
        return;
    // Set only for counted requests; the destructor decrements only when this is set.
    m_count = &control.m_handling;
    ++*m_count;
}

ControlFront::Handling::~Handling()
{
    if (m_count)
        --*m_count;
}

// Shuts the socket of this request down, so the client gets no HTTP answer at all.
void ControlFront::dropConnection(const httplib::Request &req) { shutConnection(m_port, req.remote_port, SHUT_RDWR); }

void ControlFront::serve(const std::string &path, const httplib::Request &req, const std::string &body,
                         httplib::Response &res)
{
    auto ok = [&res] { res.set_content(R"({"ok":true})", kJson); };
    auto bad = [&res](const std::string &why) {
        res.status = 400;
        res.set_content(Json::object({{"ok", false}, {"error", why}}).dump(), kJson);
    };
    // Absent ms gives 0 and absent times gives -1 (unlimited); an existing fault on the same
    // action is replaced.
    if (req.method == "POST" && path == "/control/fault") {
        Json j;
        if (!Json::parse(body, j) || !j.isObject())
            return bad("body is not a JSON object");
        Fault f;
        const std::string action = j["action"].text();
        f.kind = j["kind"].text();
        if (action.empty())
            return bad("no action");
        if (f.kind != "delay" && f.kind != "trickle" && f.kind != "http500" && f.kind != "nonjson" && f.kind != "drop")
            return bad("kind must be delay, trickle, http500, nonjson or drop");
        long long ms = 0, times = -1;
        // An absent or null field keeps its default; anything else must pass boundedInteger.
        if (j.find("ms") && !j["ms"].isNull() && !boundedInteger(j["ms"], 0, kMaxFaultMs, ms))
            return bad("ms must be a whole number from 0 to 600000");
        if (j.find("times") && !j["times"].isNull() && !boundedInteger(j["times"], -1, 1000000, times))
            return bad("times must be -1 or a whole number from 0 to 1000000");
        f.ms = int(ms);
        f.times = int(times);
        std::lock_guard<std::mutex> lock(m_mutex);
        // times 0 removes the action's fault instead of storing one that would never act.
        if (f.times == 0)
            m_faults.erase(action);
        else
            m_faults[action] = f;
        return ok();
    }
    if (req.method == "POST" && path == "/control/faults/clear") {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_faults.clear();
        return ok();
    }
    if (req.method == "POST" && path == "/control/requests/clear") {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log.clear();
        return ok();
    }
    if (req.method == "GET" && path == "/control/requests") {
        Json all = Json::array();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The log is copied under the lock and serialized after it is released.
            for (const auto &e : m_log)
                all.push(e);
        }
        res.set_content(all.dump(), kJson);
        return;
    }
    if (req.method == "GET" && path == "/control/handling") {
        res.set_content(Json::object({{"handling", m_handling.load()}}).dump(), kJson);
        return;
    }
    if (req.method == "GET" && path == "/control/sms") {
        // A missing phone parameter gives an empty text, which is still passed to smsCodes.
        const std::string phone = req.get_param_value("phone");
        Json codes = Json::array();
        for (const auto &code : m_service.smsCodes(phone))
            codes.push(code);
        res.set_content(Json::object({{"phone", phone}, {"codes", codes}}).dump(), kJson);
        return;
    }
    // Any other method or path under /control/.
    res.status = 404;
    res.set_content(R"({"ok":false,"error":"unknown control endpoint"})", kJson);
}
