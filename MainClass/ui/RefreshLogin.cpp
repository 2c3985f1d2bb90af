/*
 * Runs one automatic login as an object that deletes itself. start decides whether to send now,
 * wait for the stored password, or do nothing. send issues the login under a request code.
 * answered checks that the stored login is unchanged, hands the answer to the account model, and
 * then either finishes or retries once under the second code. finish reports how the run ended to
 * the screen and schedules deletion.
 */
#include "ui/RefreshLogin.h"

#include "core/base/Logging.h"
#include "core/account/AccountModel.h"
#include "ui/CommandController.h"
#include "service/NetworkHelper.h"
#include "service/RequestMaker.h"

#include <QCoreApplication>
#include <QDebug>

// The run is parented to the application instance rather than the screen, so it outlives the
// screen; only m_screen goes null.
RefreshLogin::RefreshLogin(CommandController *screen, int firstCode, int secondCode, Steps steps)
    : QObject(QCoreApplication::instance()), m_screen(screen), m_firstCode(firstCode), m_secondCode(secondCode),
      m_steps(std::move(steps))
{
}

bool RefreshLogin::start(CommandController *screen, int firstCode, int secondCode, Steps steps)
{
    if (AccountModel::isRestoringStoredLogin()) {
        // At start the stored password may still be on its way from the credential store: the
        // run begins once it has come (or sends nothing if it could not be read).
        auto *run = new RefreshLogin(screen, firstCode, secondCode, std::move(steps));
        AccountModel::whenStoredLoginRestored(run, [run, firstCode] {
            if (!run->send(firstCode))
                run->finish(End::NotLoggedIn);
        });
        return true;
    }
    if (!AccountModel::hasStoredLogin())
        return false;
    auto *run = new RefreshLogin(screen, firstCode, secondCode, std::move(steps));
    // A run that sent nothing would never reach finish, so it is deleted here directly.
    if (!run->send(firstCode)) {
        delete run;
        return false;
    }
    return true;
}

bool RefreshLogin::send(int requestCode)
{
    if (!AccountModel::hasStoredLogin())
        return false;
    const QString state = m_screen ? m_screen->_netWorkState : QString();
    // The name and password that were sent are kept so that answered can tell whether the stored
    // login changed while the request was out.
    m_sentName = AccountModel::storedUserName();
    m_sentPassword = AccountModel::storedPassword();
    NetworkRequestPtr request = RequestMaker::sharedInstance().getUserAction_login(state, m_sentName, m_sentPassword);
    NetworkHelper::send(
        request, this, [this, requestCode](const QVariant &answer) { answered(answer, requestCode); },
        [this, requestCode](const QString &text, QNetworkReply *) {
            qCDebug(lcAccount).noquote() << "automatic login" << requestCode << text;
            finish(End::NoAnswer);
        });
    return true;
}

void RefreshLogin::finish(End end)
{
    if (m_screen && m_steps.ended)
        m_steps.ended(end);
    // This uses deleteLater because finish is called from inside this object's own network
    // callbacks.
    deleteLater();
}

void RefreshLogin::answered(const QVariant &answer, int requestCode)
{
    if (m_screen && m_steps.answered)
        m_steps.answered(answer, requestCode);
    if (!AccountModel::hasStoredLogin() || AccountModel::storedUserName() != m_sentName
        || AccountModel::storedPassword() != m_sentPassword) {
        qCDebug(lcAccount).noquote() << "automatic login" << requestCode << "answered after a log-out or another login; dropped";
        finish(End::NotLoggedIn);
        return;
    }

    const auto outcome = AccountModel::takeLoginAnswer(AccountModel::LoginAnswer::RefreshLogin, answer);
    if (outcome == AccountModel::Outcome::Success) {
        // A successful second login counts like a first one: the user is logged in.
        if (m_screen && m_steps.succeeded)
            m_steps.succeeded(answer);
        finish(End::LoggedIn);
        return;
    }
    // Only a refusal of the first request retries. If the stored login has gone in the meantime,
    // send returns false and the run ends without the toast.
    if (requestCode == m_firstCode && send(m_secondCode))
        return;
    if (requestCode == m_secondCode && m_screen)
        m_screen->showAllTextDialog(kRetryText);
    finish(End::NotLoggedIn);
}
