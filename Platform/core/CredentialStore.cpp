/*
 * Puts a session map of passwords in front of a replaceable store. readPassword answers from the
 * map on the next event-loop turn. Otherwise it races the store's asynchronous read against a
 * time-out, and whichever arrives first is the only answer; a Found answer is kept in the map.
 * setPassword and removePassword change the map at once and then pass the change to the store.
 * shared() falls back to an in-memory store unless install() put one in first. SystemStore works
 * through QtKeychain jobs, and MemoryCredentialStore scripts availability, delay and held reads.
 */
#include "Platform/core/CredentialStore.h"

#include "Platform/core/Logging.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

// The system store through QtKeychain.
class SystemStore : public CredentialStore
{
public:
    explicit SystemStore(QString service) : m_service(std::move(service)) {}

protected:
    void readStored(const QString &account, ReadDone answer) override
    {
        auto *job = new QKeychain::ReadPasswordJob(m_service, this);
        job->setKey(account);
        // Only EntryNotFound counts as NotFound. Any other error is Unknown, which the caller may
        // ask about again later.
        connect(job, &QKeychain::Job::finished, this, [answer](QKeychain::Job *j) {
            if (j->error() == QKeychain::NoError) {
                answer(Read::Found, static_cast<QKeychain::ReadPasswordJob *>(j)->textData());
            } else if (j->error() == QKeychain::EntryNotFound) {
                answer(Read::NotFound, {});
            } else {
                answer(Read::Unknown, {});
            }
        });
        job->start();
    }

    // An error is this call's own: the store may answer the next one (a keyring unlocked since).
    void writeStored(const QString &account, const QString &password) override
    {
        auto *job = new QKeychain::WritePasswordJob(m_service, this);
        job->setKey(account);
        job->setTextData(password);
        connect(job, &QKeychain::Job::finished, this, [](QKeychain::Job *j) {
            // Only logged: setPassword has already put the password in the session map, so this
            // run still has it.
            if (j->error() != QKeychain::NoError)
                qCDebug(lcPlatform) << "credential store did not take the password; it is kept for this session";
        });
        job->start();
    }

    void removeStored(const QString &account) override
    {
        // The delete's outcome is not checked, and the session copy is already gone either way.
        auto *job = new QKeychain::DeletePasswordJob(m_service, this);
        job->setKey(account);
        job->start();
    }

private:
    QString m_service;
};

std::unique_ptr<CredentialStore> &current()
{
    static std::unique_ptr<CredentialStore> store;
    return store;
}

} // namespace

void CredentialStore::readPassword(const QString &account, QObject *context, ReadDone done)
{
    // If context is destroyed before the answer comes, done is skipped rather than run against a
    // dead object.
    QPointer<QObject> guard(context);
    if (m_session.contains(account)) {
        // Even a session hit is deferred, so callers always get their answer after readPassword
        // returns.
        QTimer::singleShot(0, this, [guard, done, password = m_session.value(account)] {
            if (guard)
                done(Read::Found, password);
        });
        return;
    }
    // Whichever comes first, the store's answer or the time-out, is the one answer.
    auto over = std::make_shared<bool>(false);
    // Shared by the time-out and the store's answer. Example: with readTimeOutMs at 3000 and a
    // store answering at 5000, Unknown goes out at 3000, and the late answer is dropped and not
    // kept.
    auto finish = [this, over, guard, done, account](Read result, const QString &password) {
        if (*over)
            return;
        *over = true;
        // Only Found is kept. NotFound and Unknown leave the map alone, so the next read asks the
        // store again.
        if (result == Read::Found)
            m_session.insert(account, password);
        if (guard)
            done(result, password);
    };
    // Both timers have this store as context, so a store replaced by install() runs neither, and
    // its pending reads never answer.
    QTimer::singleShot(readTimeOutMs, this, [finish] { finish(Read::Unknown, {}); });
    // Started from the event loop, so even a store that answers at once answers later.
    QTimer::singleShot(0, this, [this, account, finish] { readStored(account, finish); });
}

void CredentialStore::setPassword(const QString &account, const QString &password)
{
    m_session.insert(account, password);
    writeStored(account, password);
}

void CredentialStore::removePassword(const QString &account)
{
    m_session.remove(account);
    removeStored(account);
}

CredentialStore &CredentialStore::shared()
{
    // With nothing installed, the first call creates an in-memory store, which persists nothing
    // past the run.
    if (!current())
        current() = makeInMemory();
    return *current();
}

void CredentialStore::install(std::unique_ptr<CredentialStore> store)
{
    // Destroys any previous store, together with the session passwords it held.
    current() = std::move(store);
}

std::unique_ptr<CredentialStore> CredentialStore::makeInMemory()
{
    return std::make_unique<MemoryCredentialStore>();
}

std::unique_ptr<CredentialStore> CredentialStore::makeSystem(const QString &service)
{
    return std::make_unique<SystemStore>(service);
}

void MemoryCredentialStore::readStored(const QString &account, ReadDone done)
{
    ++reads;
    // A held read waits in m_held until answerHeldReads. This lets a test make a read outlast
    // readTimeOutMs.
    if (holdReads)
        m_held.append({account, std::move(done)});
    else
        QTimer::singleShot(readDelayMs, this, [this, account, done] { answer(account, done); });
}

void MemoryCredentialStore::answerHeldReads()
{
    // Empties m_held before answering, so a read started from inside an answer is held for the
    // next call instead of changing the list being walked.
    const auto held = std::exchange(m_held, {});
    for (const auto &[account, done] : held)
        answer(account, done);
}

void MemoryCredentialStore::answer(const QString &account, const ReadDone &done)
{
    // Unavailability is checked first: an unavailable store answers Unknown even for an account in
    // kept.
    if (!available)
        done(Read::Unknown, {});
    else if (kept.contains(account))
        done(Read::Found, kept.value(account));
    else
        done(Read::NotFound, {});
}

void MemoryCredentialStore::writeStored(const QString &account, const QString &password)
{
    // An unavailable store drops writes and removals, as a locked system store would.
    if (available)
        kept.insert(account, password);
}

void MemoryCredentialStore::removeStored(const QString &account)
{
    if (available)
        kept.remove(account);
}
