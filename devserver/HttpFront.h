#pragma once
// HTTP side: the protocol's routes and query parsing; the control endpoint is ControlFront.
#include "ControlFront.h"
#include "Json.h"
#include "PaymentServices.h"
#include "Pictures.h"
#include "Service.h"

#include <httplib.h>

#include <deque>
#include <map>
#include <mutex>
#include <string>

struct ParsedQuery
{
    bool ok = false;
    std::string error;
    Json auth; // object, or null when absent
    Json info; // object, or null when absent
};

// The builder's query: "auth=<escaped JSON>&info=<escaped JSON>", split on the first "&info=".
ParsedQuery parseBuilderQuery(const std::string &query);

class HttpFront
{
public:
    // control: whether the control routes answer (else /control/ is an unknown path).
    HttpFront(Service &service, PaymentServices &services, Pictures &pictures, bool control);

    int bind(int port); // -1 on failure, else the bound port
    bool listen();      // blocks until stop()
    void stop() { m_server.stop(); }

private:
    void routes();
    void handleGet(const httplib::Request &req, httplib::Response &res);
    void handlePost(const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader);
    void serveEpg(const httplib::Request &req, httplib::Response &res, const std::string &path, Call call,
                  Json logEntry);
    void servePaymentServices(const httplib::Request &req, const std::string &path, const Fields &fields,
                              httplib::Response &res);
    std::string hostOf(const httplib::Request &req) const;
    static void send(httplib::Response &res, const Reply &reply);
    bool refuseOversized(const httplib::Request &req, httplib::Response &res);
    void refuseAndClose(const httplib::Request &req, httplib::Response &res, int status, const char *msg);

    Service &m_service;
    PaymentServices &m_services;
    Pictures &m_pictures;
    httplib::Server m_server;
    int m_port = 0;

    ControlFront m_control;
};
