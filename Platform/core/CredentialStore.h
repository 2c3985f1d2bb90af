#pragma once
// Where the password lives: the system credential store. When none is available, the password is
// kept for the running session only and never written anywhere.
//
// Reading from the store is asynchronous (a system store may take its time, and nothing may wait
// for it inside the event loop): readPassword answers later, with Unknown when the store does not
// answer within readTimeOutMs or is not available. What was set or read in this run is held for
// the session and answered at once by password().
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

class CredentialStore : public QObject
{
    Q_OBJECT
public:
    enum class Read { Found, NotFound, Unknown };
    using ReadDone = std::function<void(Read result, const QString &password)>;

    // How long a read may take before it counts as Unknown; tests shorten it.
    static inline int readTimeOutMs = 3000;

    // The store the app uses; tests install an in-memory one.
    static CredentialStore &shared();
    static void install(std::unique_ptr<CredentialStore> store);
    static std::unique_ptr<CredentialStore> makeInMemory();
    static std::unique_ptr<CredentialStore> makeSystem(const QString &service);

    // The password this session holds for the account (set or read in this run); empty when
    // none. Never waits.
    QString password(const QString &account) const { return m_session.value(account); }
    // Reads the account's password from the store; done runs later on the main loop, while
    // context exists. Unknown is not remembered: a later read asks the store again.
    void readPassword(const QString &account, QObject *context, ReadDone done);
    void setPassword(const QString &account, const QString &password);
    void removePassword(const QString &account);

protected:
    CredentialStore() = default;
    // The store's own side. readStored answers once, on the main thread.
    virtual void readStored(const QString &account, ReadDone answer) = 0;
    virtual void writeStored(const QString &account, const QString &password) = 0;
    virtual void removeStored(const QString &account) = 0;

private:
    QHash<QString, QString> m_session;
};

// A store in memory for tests, scripted like a system store: what it keeps from an earlier run,
// how long a read takes and whether it is there at all.
class MemoryCredentialStore : public CredentialStore
{
    Q_OBJECT
public:
    QHash<QString, QString> kept;
    int readDelayMs = 0;
    bool holdReads = false;   // reads answer only when answerHeldReads() is called
    bool available = true;
    int reads = 0;            // reads that reached the store

    void answerHeldReads();

protected:
    void readStored(const QString &account, ReadDone answer) override;
    void writeStored(const QString &account, const QString &password) override;
    void removeStored(const QString &account) override;

private:
    void answer(const QString &account, const ReadDone &done);
    QList<QPair<QString, ReadDone>> m_held;
};
