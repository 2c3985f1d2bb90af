#pragma once
// Where the password lives: the system credential store. When none is available, the password is
// kept for the running session only and never written anywhere.
#include <QHash>
#include <QString>
#include <memory>

class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    // The store the app uses; tests install an in-memory one.
    static CredentialStore &shared();
    static void install(std::unique_ptr<CredentialStore> store);
    static std::unique_ptr<CredentialStore> makeInMemory();
    static std::unique_ptr<CredentialStore> makeSystem(const QString &service);

    virtual QString password(const QString &account) = 0;  // empty when none
    virtual void setPassword(const QString &account, const QString &password) = 0;
    virtual void removePassword(const QString &account) = 0;
};
