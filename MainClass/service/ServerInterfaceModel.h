#pragma once
#include <QString>

// Descriptor of one server action.
class ServerInterfaceModel
{
public:
    ServerInterfaceModel() = default;
    explicit ServerInterfaceModel(const QString &keyString, int method = 0, int retryNumber = 1);
    // The "opt" twins: nothing in the app calls them.
    static ServerInterfaceModel initWithOpt(const QString &opt, int method = 0, int retryNumber = 1);
    ~ServerInterfaceModel();
    ServerInterfaceModel(const ServerInterfaceModel &) = default;
    ServerInterfaceModel &operator=(const ServerInterfaceModel &) = default;

    QString keyString;     // the action path, e.g. "UserAction_login"
    QString opt;
    int requestMethod = 0; // 0: fields travel as "info"; otherwise the URL ends after "auth"
    int retryNumber = 1;   // nothing retries

    // The action only reads (lists, details, logins): asking it twice changes nothing on the
    // server. Every other action (orders, payments, coupons, cards, account changes,
    // registration, SMS codes) may change the server's state.
    bool onlyReads() const;
};
