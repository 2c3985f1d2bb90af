#include "HttpFront.h"

#include "Connections.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <thread>
#include <unordered_set>

namespace {

const char *kJson = "application/json; charset=utf-8";

constexpr size_t kReadyThreads = 64;             // threads waiting for connections from the start
constexpr size_t kMaxConnections = 512;          // threads serving connections at once
// The largest thing the protocol posts is an avatar (at most 2 MB): a body may hold one with room
// to spare, so that a picture a little too large still hears why.
constexpr size_t kMaxBody = 4 * 1024 * 1024;     // bytes of a request body
constexpr size_t kMaxFields = 1000;              // fields of a form; the protocol sends a few dozen
constexpr size_t kFreeBodyBytes = 64 * 1024;     // of each body, not drawn from the shared pool
constexpr size_t kBodyPool = 24 * 1024 * 1024;   // bytes past those that all bodies in flight hold at once
constexpr size_t kMaxHeaderBytes = 32 * 1024;    // bytes of all header lines of a request
constexpr time_t kKeepAliveSeconds = 5;          // an idle kept-alive connection is closed after this

// Request fields whose values the request log does not show, as the app's own log hides them.
bool isSecretField(const std::string &key)
{
    return key == "crc" || key == "pwd" || key == "newPwd" || key == "oldPwd" || key == "veriCode"
           || key == "vericode";
}

Json maskedFields(const Json &object)
{
    if (!object.isObject())
        return object;
    Json out = Json::object();
    for (const auto &m : object.members())
        out.set(m.first, isSecretField(m.first) && !m.second.text().empty() ? Json("***") : m.second);
    return out;
}

// Every connection gets a thread of its own, so a client that is slow to send its request, or a
// request held back by a delay fault, never keeps another client waiting. Threads are kept for
// the next connections; a few dozen wait from the start, so that the accepting thread only hands
// connections over (the listen queue is short: a slow accept loses connection attempts for a
// second). Past the bound, new connections wait for a thread to come free.
class ConnectionThreads : public httplib::TaskQueue
{
public:
    ConnectionThreads(size_t ready, size_t max) : m_max(max)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        while (m_threads < ready)
            startThread();
    }

    void enqueue(std::function<void()> fn) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(fn));
        if (m_idle > m_jobs.size() - 1)
            m_wake.notify_one();
        else if (m_threads < m_max)
            startThread();
    }

    // The server deletes the queue after this: every thread must be done with it.
    void shutdown() override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_shutdown = true;
        m_wake.notify_all();
        m_gone.wait(lock, [this] { return m_threads == 0; });
    }

private:
    void startThread() // m_mutex held
    {
        ++m_threads;
        std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (true) {
                ++m_idle;
                m_wake.wait(lock, [this] { return !m_jobs.empty() || m_shutdown; });
                --m_idle;
                if (m_jobs.empty())
                    break;
                auto job = std::move(m_jobs.front());
                m_jobs.pop_front();
                lock.unlock();
                job();
                lock.lock();
            }
            --m_threads;
            m_gone.notify_all();
        }).detach();
    }

    const size_t m_max;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_gone;
    std::deque<std::function<void()>> m_jobs;
    size_t m_threads = 0, m_idle = 0;
    bool m_shutdown = false;
};

// A body is held in memory until its action has answered. Past a small part each, the bodies in
// flight share one pool: clients that send large bodies at once (or hold them back) cannot take
// the server's memory, and small requests never wait for the pool.
class BodyPool
{
public:
    bool take(size_t bytes)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_used + bytes > kBodyPool)
            return false;
        m_used += bytes;
        return true;
    }
    void give(size_t bytes)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_used -= bytes;
    }

private:
    std::mutex m_mutex;
    size_t m_used = 0;
};

BodyPool &bodyPool()
{
    static BodyPool pool;
    return pool;
}

// The bytes of one body as they come, against its cap and the pool; what it took goes back when
// the request has been answered.
class BodyCount
{
public:
    enum class Verdict { Fine, TooLarge, Busy };

    ~BodyCount() { bodyPool().give(m_taken); }

    Verdict add(size_t length)
    {
        m_received += length;
        if (m_received > kMaxBody)
            return m_verdict = Verdict::TooLarge;
        const size_t pooled = m_received > kFreeBodyBytes ? m_received - kFreeBodyBytes : 0;
        if (pooled > m_taken) {
            if (!bodyPool().take(pooled - m_taken))
                return m_verdict = Verdict::Busy;
            m_taken = pooled;
        }
        return Verdict::Fine;
    }
    Verdict verdict() const { return m_verdict; }

private:
    size_t m_received = 0, m_taken = 0;
    Verdict m_verdict = Verdict::Fine;
};

// A flat JSON object of text pairs; numbers and booleans are taken as their text.
bool flatObject(const std::string &text, Json &out, std::string &error)
{
    Json j;
    if (!Json::parse(text, j, &error))
        return false;
    if (!j.isObject()) {
        error = "not a JSON object";
        return false;
    }
    Json flat = Json::object();
    for (const auto &m : j.members()) {
        if (m.second.isArray() || m.second.isObject()) {
            error = "value of \"" + m.first + "\" is not text";
            return false;
        }
        flat.set(m.first, m.second.isNull() ? Json() : Json(m.second.text()));
    }
    out = std::move(flat);
    return true;
}

std::string pathOf(const std::string &target)
{
    const auto q = target.find('?');
    return q == std::string::npos ? target : target.substr(0, q);
}

std::string queryOf(const std::string &target)
{
    const auto q = target.find('?');
    return q == std::string::npos ? std::string() : target.substr(q + 1);
}

bool endsWith(const std::string &s, const std::string &tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A small page; title and text are plain text, escaped here.
std::string html(const std::string &title, const std::string &text)
{
    const std::string t = markupEscape(title);
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
           "content=\"width=device-width\"><title>"
           + t + "</title></head><body style=\"font-family:sans-serif;background:#ececec;color:#303030\"><h2>"
           + t + "</h2><p>" + markupEscape(text) + "</p></body></html>";
}

} // namespace

ParsedQuery parseBuilderQuery(const std::string &query)
{
    ParsedQuery q;
    if (query.rfind("auth=", 0) != 0) {
        q.error = "query does not start with auth=";
        return q;
    }
    const auto split = query.find("&info=");
    const std::string authRaw = query.substr(5, split == std::string::npos ? std::string::npos : split - 5);
    bool decoded = true;
    if (!flatObject(percentDecode(authRaw, &decoded), q.auth, q.error) || !decoded) {
        if (q.error.empty())
            q.error = "bad percent escape in auth";
        q.error = "auth: " + q.error;
        q.auth = Json();
        return q;
    }
    if (split != std::string::npos) {
        if (!flatObject(percentDecode(query.substr(split + 6), &decoded), q.info, q.error) || !decoded) {
            if (q.error.empty())
                q.error = "bad percent escape in info";
            q.error = "info: " + q.error;
            q.info = Json();
            return q;
        }
    }
    q.ok = true;
    return q;
}

HttpFront::HttpFront(Service &service, PaymentServices &services, Pictures &pictures, bool control)
    : m_service(service), m_services(services), m_pictures(pictures), m_control(service, control)
{
    m_server.new_task_queue = [] { return new ConnectionThreads(kReadyThreads, kMaxConnections); };
    // A client that stops sending for a second in the middle of a request loses its connection.
    m_server.set_read_timeout(1, 0);
    m_server.set_write_timeout(5, 0);
    m_server.set_payload_max_length(kMaxBody);
    m_server.set_keep_alive_timeout(kKeepAliveSeconds);
    // Answers go out at once: with Nagle's algorithm a keep-alive request waited ~40 ms for the
    // client's delayed acknowledgement of the headers before the body left.
    m_server.set_tcp_nodelay(true);
    m_server.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        // The library serves every range asked for, each a copy of the answer at worst (thousands
        // of "0-" fit in a header line): of more than one, none is served, and the whole answer
        // goes out once, as HTTP lets a server ignore Range. The request is the library's own
        // object, handed over read-only.
        if (req.ranges.size() > 1)
            const_cast<httplib::Request &>(req).ranges.clear();
        return refuseOversized(req, res) ? httplib::Server::HandlerResponse::Handled
                                         : httplib::Server::HandlerResponse::Unhandled;
    });
    m_server.set_post_routing_handler([](const httplib::Request &, httplib::Response &res) {
        ControlFront::trickleIfMarked(res);
    });
    m_server.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
        res.status = 500;
        res.set_content(result(-1, "server error").dump(), kJson);
    });
    routes();
}

// Runs once the header lines are in, before any body is read: a request that announces more than
// the server takes is answered at once instead of after waiting for a body that is not wanted.
bool HttpFront::refuseOversized(const httplib::Request &req, httplib::Response &res)
{
    auto refuse = [&](int status, const char *msg) {
        refuseAndClose(req, res, status, msg);
        return true;
    };
    // Only POST bodies are read (counted against the cap as they come); the library would buffer
    // the body of another method whole before finding no route for it.
    if (req.method != "GET" && req.method != "HEAD" && req.method != "POST")
        return refuse(405, "请求方法不支持");
    size_t headerBytes = 0;
    for (const auto &h : req.headers)
        headerBytes += h.first.size() + h.second.size() + 4;
    if (headerBytes > kMaxHeaderBytes)
        return refuse(431, "请求头过大");
    const size_t lengths = req.get_header_value_count("Content-Length");
    for (size_t i = 0; i < lengths; ++i) {
        const std::string value = req.get_header_value("Content-Length", i);
        if (value.empty() || value.size() > 18 || value.find_first_not_of("0123456789") != std::string::npos
            || (i > 0 && value != req.get_header_value("Content-Length", 0)))
            return refuse(400, "请求格式错误");
        if (std::stoull(value) > kMaxBody)
            return refuse(413, "请求过大");
    }
    // The library reads the body of a GET whole by itself, outside the pool: the protocol sends
    // none, so one past the small part every body may hold is refused.
    if (req.method != "POST"
        && (req.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos
            || (lengths > 0 && std::stoull(req.get_header_value("Content-Length")) > kFreeBodyBytes)))
        return refuse(413, "请求过大");
    return false;
}

// The HTTP library keeps a connection after an answer whatever the answer says, and would read a
// body left unread as the next request, line by line, into memory: once the answer is out, the
// connection ends (what the client still sends is dropped, so that its answer is not reset away).
void HttpFront::refuseAndClose(const httplib::Request &req, httplib::Response &res, int status, const char *msg)
{
    res.status = status;
    res.set_header("Connection", "close");
    const std::string body = result(-1, msg).dump();
    res.set_content_provider(
        body.size(), kJson,
        [body](size_t offset, size_t length, httplib::DataSink &sink) { return sink.write(body.data() + offset, length); },
        [port = m_port, client = req.remote_port](bool) { endAfterAnswer(port, client); });
}

int HttpFront::bind(int port)
{
    if (port == 0)
        m_port = m_server.bind_to_any_port("127.0.0.1");
    else
        m_port = m_server.bind_to_port("127.0.0.1", port) ? port : -1;
    m_control.setPort(m_port);
    return m_port;
}

bool HttpFront::listen() { return m_server.listen_after_bind(); }

void HttpFront::routes()
{
    m_server.Get(".*", [this](const httplib::Request &req, httplib::Response &res) {
        const ControlFront::Handling counted(m_control, req.path);
        handleGet(req, res);
    });
    m_server.Post(".*", [this](const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader) {
        const ControlFront::Handling counted(m_control, req.path);
        handlePost(req, res, reader);
    });
}

void HttpFront::send(httplib::Response &res, const Reply &reply)
{
    res.status = reply.status;
    res.set_content(reply.body, reply.contentType.c_str());
}

std::string HttpFront::hostOf(const httplib::Request &req) const
{
    const std::string host = req.get_header_value("Host");
    bool clean = !host.empty() && host.size() < 256;
    for (char c : host)
        clean = clean && (std::isalnum((unsigned char)c) || c == '.' || c == ':' || c == '-' || c == '[' || c == ']');
    return clean ? host : "127.0.0.1:" + std::to_string(m_port);
}

void HttpFront::handleGet(const httplib::Request &req, httplib::Response &res)
{
    const std::string path = percentDecode(pathOf(req.target));
    if (m_control.enabled() && path.rfind("/control/", 0) == 0) {
        m_control.serve(path, req, {}, res);
        return;
    }
    if (path.rfind("/services/", 0) == 0) {
        Fields fields;
        for (const auto &p : req.params)
            fields.emplace_back(p.first, p.second);
        servePaymentServices(req, path, fields, res);
        return;
    }
    if (path.rfind("/epg/", 0) == 0) {
        Call call;
        call.method = "GET";
        const ParsedQuery q = parseBuilderQuery(queryOf(req.target));
        if (q.ok && q.info.isObject())
            for (const auto &m : q.info.members())
                call.fields.emplace_back(m.first, m.second.text());
        // The log shows the query as read, secrets masked; an unreadable one is left out.
        const Json auth = maskedFields(q.auth), info = maskedFields(q.info);
        std::string target = pathOf(req.target);
        if (req.target.find('?') != std::string::npos) {
            if (!q.ok)
                target += "?(unreadable query left out)";
            else
                target += "?auth=" + percentEncode(auth.dump()) + (info.isNull() ? "" : "&info=" + percentEncode(info.dump()));
        }
        Json entry = Json::object({{"target", target},
                                   {"auth", auth},
                                   {"info", info},
                                   {"fields", Json::object()},
                                   {"fieldOrder", Json::array()},
                                   {"files", Json::array()},
                                   {"contentType", req.get_header_value("Content-Type")}});
        if (!q.ok)
            entry.set("error", q.error);
        serveEpg(req, res, path, std::move(call), std::move(entry));
        return;
    }
    const std::string key = path.substr(1);
    if (path == "/reverse") {
        Json info = Json::object();
        for (const auto &p : req.params)
            info.set(p.first, p.second);
        m_control.record(Json::object({{"action", "reverse"},
                             {"method", "GET"},
                             {"target", req.target},
                             {"suffix", false},
                             {"auth", Json()},
                             {"info", info},
                             {"fields", Json::object()},
                             {"fieldOrder", Json::array()},
                             {"files", Json::array()},
                             {"contentType", req.get_header_value("Content-Type")}}));
        if (m_control.applyFault(key, req, res) != ControlFront::FaultOutcome::None)
            return;
        char *endLat = nullptr, *endLon = nullptr;
        const std::string lat = req.get_param_value("lat"), lon = req.get_param_value("lon");
        const double la = std::strtod(lat.c_str(), &endLat), lo = std::strtod(lon.c_str(), &endLon);
        if (lat.empty() || lon.empty() || *endLat || *endLon || la < -90 || la > 90 || lo < -180 || lo > 180) {
            res.status = 400;
            res.set_content(R"({"error":"Parameter 'lat' or 'lon' missing or invalid"})", kJson);
            return;
        }
        send(res, m_service.reverse(la, lo));
        return;
    }
    if (path.rfind("/pics/", 0) == 0) {
        if (m_control.applyFault(key, req, res) != ControlFront::FaultOutcome::None)
            return;
        const std::string file = path.substr(6);
        const auto dot = file.rfind('.');
        const std::string name = file.substr(0, dot);
        std::string bytes, type = "image/png";
        bool found = false;
        if (name.rfind("avatar_", 0) == 0)
            found = m_service.avatar(name, bytes, type)
                    && file == name + (type == "image/png" ? ".png" : ".jpg");
        else
            found = endsWith(file, ".png") && m_pictures.png(name, bytes);
        if (!found) {
            res.status = 404;
            res.set_content("not found", "text/plain; charset=utf-8");
            return;
        }
        res.set_header("Cache-Control", "max-age=86400");
        res.set_content(bytes, type.c_str());
        return;
    }
    if (path.rfind("/pages/", 0) == 0) {
        if (m_control.applyFault(key, req, res) != ControlFront::FaultOutcome::None)
            return;
        const std::string page = path.substr(7);
        if (page.rfind("splash_", 0) == 0 && endsWith(page, ".html")) {
            res.set_content(html("Corvina", "让快乐重返客厅：用手机遥控电视看院线大片。"), "text/html; charset=utf-8");
            return;
        }
        if (page.rfind("trailer/id_", 0) == 0 && endsWith(page, ".html")) {
            res.set_content(html("预告片", "预告片 " + page.substr(11, page.size() - 16)), "text/html; charset=utf-8");
            return;
        }
    }
    res.status = 404;
    res.set_content("not found", "text/plain; charset=utf-8");
}

void HttpFront::handlePost(const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader)
{
    const std::string path = percentDecode(pathOf(req.target));
    std::string body;
    std::vector<httplib::MultipartFormData> parts;
    std::vector<std::string> partData;
    bool read = true, tooManyFields = false;
    // Without a length or chunks a request has no body; reading one would wait for the time-out.
    const bool hasBody = req.has_header("Content-Length")
                         || req.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos;
    // A chunked body announces no length: it is counted as it comes and cut off at the cap.
    BodyCount count;
    if (hasBody && req.is_multipart_form_data()) {
        read = reader(
            [&](const httplib::MultipartFormData &part) {
                if (parts.size() == kMaxFields) {
                    tooManyFields = true;
                    return false;
                }
                parts.push_back(part);
                partData.emplace_back();
                return true;
            },
            [&](const char *data, size_t length) {
                if (partData.empty() || count.add(length) != BodyCount::Verdict::Fine)
                    return false;
                partData.back().append(data, length);
                return true;
            });
    } else if (hasBody) {
        read = reader([&](const char *data, size_t length) {
            if (count.add(length) != BodyCount::Verdict::Fine)
                return false;
            body.append(data, length);
            return true;
        });
    }
    const bool urlEncoded = req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0;
    if ((urlEncoded || path.rfind("/services/", 0) == 0) && size_t(std::count(body.begin(), body.end(), '&')) >= kMaxFields)
        tooManyFields = true;
    if (count.verdict() == BodyCount::Verdict::TooLarge || tooManyFields)
        return refuseAndClose(req, res, 413, "请求过大");
    if (count.verdict() == BodyCount::Verdict::Busy)
        return refuseAndClose(req, res, 503, "服务器繁忙，请稍后再试");
    if (!read) // what is left of the body is not read
        return refuseAndClose(req, res, 400, "请求格式错误");

    if (m_control.enabled() && path.rfind("/control/", 0) == 0) {
        m_control.serve(path, req, body, res);
        return;
    }
    if (path.rfind("/services/", 0) == 0) {
        servePaymentServices(req, path, parseUrlEncoded(body), res);
        return;
    }
    if (path.rfind("/epg/", 0) != 0) {
        res.status = 404;
        res.set_content("not found", "text/plain; charset=utf-8");
        return;
    }

    Call call;
    call.method = "POST";
    std::vector<Json::Member> fieldsLog;
    Json order = Json::array(), filesLog = Json::array();
    if (req.is_multipart_form_data()) {
        for (size_t i = 0; i < parts.size(); ++i) {
            if (parts[i].filename.empty()) {
                call.fields.emplace_back(parts[i].name, std::move(partData[i]));
            } else {
                filesLog.push(Json::object({{"name", parts[i].name},
                                            {"filename", parts[i].filename},
                                            {"contentType", parts[i].content_type},
                                            {"size", (long long)partData[i].size()}}));
                call.files.push_back({parts[i].name, parts[i].filename, parts[i].content_type, std::move(partData[i]), {}});
            }
        }
    } else if (urlEncoded) {
        call.fields = parseUrlEncoded(body);
    }
    for (const auto &f : call.fields) {
        fieldsLog.emplace_back(f.first, isSecretField(f.first) && !f.second.empty() ? "***" : f.second);
        order.push(f.first);
    }
    // The merchant endpoints read their parameters from the query too.
    if (path == "/epg/unionpay/settle" || path == "/epg/alipay/notify") {
        std::unordered_set<std::string> sent;
        for (const auto &f : call.fields)
            sent.insert(f.first);
        for (const auto &p : req.params)
            if (sent.insert(p.first).second)
                call.fields.emplace_back(p.first, p.second);
    }
    Json entry = Json::object({{"auth", Json()},
                               {"info", Json()},
                               {"fields", Json::fromMembers(std::move(fieldsLog))},
                               {"fieldOrder", order},
                               {"files", filesLog},
                               {"contentType", req.get_header_value("Content-Type")}});
    serveEpg(req, res, path, std::move(call), std::move(entry));
}

void HttpFront::serveEpg(const httplib::Request &req, httplib::Response &res, const std::string &path, Call call,
                         Json logEntry)
{
    std::string action = path.substr(5);
    while (!action.empty() && action[0] == '/')
        action.erase(0, 1);
    if (endsWith(action, ".action")) {
        action.resize(action.size() - 7);
        call.suffix = true;
    }
    call.action = action;
    call.host = hostOf(req);

    Json entry = Json::object({{"action", action},
                               {"method", call.method},
                               {"target", req.target},
                               {"suffix", call.suffix}});
    for (const auto &m : logEntry.members())
        entry.set(m.first, m.second);
    const bool parseError = logEntry.find("error") != nullptr;
    m_control.record(std::move(entry));

    if (m_control.applyFault(action, req, res) != ControlFront::FaultOutcome::None)
        return;
    if (parseError) {
        res.set_content(result(-1, "请求参数错误").dump(), kJson);
        return;
    }
    if (action == "alipay/notify") {
        send(res, m_service.alipayNotify(call));
        return;
    }
    if (action == "unionpay/settle") {
        send(res, m_service.unionpaySettle(call));
        return;
    }
    if (!m_service.hasAction(action)) {
        res.status = 404;
        res.set_content(result(-1, "未知的接口").dump(), kJson);
        return;
    }
    send(res, m_service.handle(std::move(call)));
}

void HttpFront::servePaymentServices(const httplib::Request &req, const std::string &path, const Fields &fields,
                                     httplib::Response &res)
{
    if (m_control.applyFault(path.substr(1), req, res) != ControlFront::FaultOutcome::None)
        return;
    const auto reply = m_services.handle(req.method, path.substr(10), fields);
    if (!reply) {
        res.status = 404;
        res.set_content(result(-1, "未知的接口").dump(), kJson);
        return;
    }
    send(res, *reply);
}
