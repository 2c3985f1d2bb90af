#include "platform/CredentialStore.h"

#include <QDebug>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

class MemoryStore : public CredentialStore
{
public:
    QString password(const QString &account) override { return m_passwords.value(account); }
    void setPassword(const QString &account, const QString &password) override { m_passwords.insert(account, password); }
    void removePassword(const QString &account) override { m_passwords.remove(account); }

private:
    QHash<QString, QString> m_passwords;
};

// The system store through QtKeychain. What it holds is mirrored in memory, so a store that is
// missing or refuses a write still serves the running session.
class SystemStore : public CredentialStore
{
public:
    explicit SystemStore(QString service) : m_service(std::move(service)) {}

    QString password(const QString &account) override
    {
        if (m_session.contains(account))
            return m_session.value(account);
        if (m_unavailable)
            return {};
        QKeychain::ReadPasswordJob job(m_service);
        job.setAutoDelete(false);
        job.setKey(account);
        QEventLoop loop;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        job.start();
        loop.exec();
        if (job.error() == QKeychain::NoError) {
            m_session.insert(account, job.textData());
            return job.textData();
        }
        if (job.error() != QKeychain::EntryNotFound)
            m_unavailable = true;
        return {};
    }

    void setPassword(const QString &account, const QString &password) override
    {
        m_session.insert(account, password);
        if (m_unavailable)
            return;
        auto *job = new QKeychain::WritePasswordJob(m_service);
        job->setKey(account);
        job->setTextData(password);
        QObject::connect(job, &QKeychain::Job::finished, [this](QKeychain::Job *j) {
            if (j->error() != QKeychain::NoError) {
                m_unavailable = true;
                qDebug() << "credential store unavailable; the password is kept for this session only";
            }
        });
        job->start();
    }

    void removePassword(const QString &account) override
    {
        m_session.remove(account);
        if (m_unavailable)
            return;
        auto *job = new QKeychain::DeletePasswordJob(m_service);
        job->setKey(account);
        job->start();
    }

private:
    QString m_service;
    QHash<QString, QString> m_session;
    bool m_unavailable = false;
};

std::unique_ptr<CredentialStore> &current()
{
    static std::unique_ptr<CredentialStore> store;
    return store;
}

} // namespace

CredentialStore &CredentialStore::shared()
{
    if (!current())
        current() = makeInMemory();
    return *current();
}

void CredentialStore::install(std::unique_ptr<CredentialStore> store)
{
    current() = std::move(store);
}

std::unique_ptr<CredentialStore> CredentialStore::makeInMemory()
{
    return std::make_unique<MemoryStore>();
}

std::unique_ptr<CredentialStore> CredentialStore::makeSystem(const QString &service)
{
    return std::make_unique<SystemStore>(service);
}
