#include "Platform/ui/SocialLoginDialogs.h"

#include "Platform/ui/AlertView.h"
#include "Platform/core/QQLogin.h"
#include "Platform/core/ShareService.h"
#include "Platform/core/UserDefaults.h"

#include <QLineEdit>
#include <QRandomGenerator>
#include <functional>

namespace {

// The stand-in's id under key, made at random the first time.
QString keptId(const QString &key, const std::function<QString()> &make)
{
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    // An empty stored string counts as absent, so make runs and its result is stored for the next
    // call.
    QString id = defaults.stringForKey(key);
    if (id.isEmpty()) {
        id = make();
        defaults.setObject(id, key);
    }
    return id;
}

// Unparented and not shown; the caller sets the click handler and then shows it.
AlertView *askForText(const QString &objectName, const QString &title, const QString &message,
                      const QString &fieldText, const QStringList &buttons)
{
    auto *alert = new AlertView(title, message, QStringLiteral("取消"), buttons);
    alert->setObjectName(objectName);
    alert->setAlertViewStyle(AlertView::Style::PlainTextInput);
    alert->textFieldAtIndex(0)->setText(fieldText);
    return alert;
}

void askQQ(const QStringList &permissions, const QQLogin::Answer &answer)
{
    AlertView *alert = askForText(QStringLiteral("qqLoginDialog"), QStringLiteral("QQ授权（模拟）"),
                                  QStringLiteral("授权 %1 项权限后得到的 access token：").arg(permissions.size()),
                                  SocialLoginDialogs::qqToken(), {QStringLiteral("授权"), QStringLiteral("无网络")});
    // Index 1 completes with the trimmed field text, which may be empty; index 2 reports no
    // network; 0 and any other index report not completed.
    alert->setClickHandler([answer](AlertView *a, int index) {
        if (index == 1)
            answer(QQAuthOutcome::completed(a->textFieldAtIndex(0)->text().trimmed()));
        else if (index == 2)
            answer(QQAuthOutcome::noNetwork());
        else
            answer(QQAuthOutcome::notCompleted(true));
    });
    alert->show();
}

// The platform argument is ignored; every call gets the same dialog.
void askSina(ShareService::Platform, const std::function<void(const ShareService::UserInfoOutcome &)> &answer)
{
    AlertView *alert = askForText(QStringLiteral("sinaLoginDialog"), QStringLiteral("新浪微博授权（模拟）"),
                                  QStringLiteral("授权后得到的微博用户 uid："), SocialLoginDialogs::sinaUid(),
                                  {QStringLiteral("授权")});
    alert->setClickHandler([answer](AlertView *a, int index) {
        // Only index 1 sets success and the uid; any other index sends the outcome as
        // default-constructed.
        ShareService::UserInfoOutcome outcome;
        if (index == 1) {
            outcome.success = true;
            outcome.user.uid = a->textFieldAtIndex(0)->text().trimmed();
        }
        answer(outcome);
    });
    alert->show();
}

} // namespace

QString SocialLoginDialogs::qqToken()
{
    return keptId(QStringLiteral("standInQQToken"), [] {
        const quint64 bits = QRandomGenerator::system()->generate64();
        // The 64 bits become 16 zero-padded hex digits after "QQ", so the token is always 18
        // characters; bits 0xAB give "QQ00000000000000AB".
        return QStringLiteral("QQ%1").arg(bits, 16, 16, QLatin1Char('0')).toUpper();
    });
}

QString SocialLoginDialogs::sinaUid()
{
    // Ten digits that never start with 5, where the demo's uid lies.
    return keptId(QStringLiteral("standInSinaUid"), [] {
        // bounded gives 0 to 3999999999, so the uid runs from 6000000000 to 9999999999: ten
        // digits, first digit 6 to 9.
        return QString::number(6000000000LL + qint64(QRandomGenerator::system()->bounded(quint64(4000000000ULL))));
    });
}

void SocialLoginDialogs::install()
{
    // Replaces any prompts set before; later installs replace these in turn.
    QQLogin::shared().setPrompt(askQQ);
    ShareService::shared().setUserInfoPrompt(askSina);
}
