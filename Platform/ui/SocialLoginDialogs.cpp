#include "Platform/ui/SocialLoginDialogs.h"

#include "Platform/ui/AlertView.h"
#include "Platform/core/QQLogin.h"
#include "Platform/core/ShareService.h"

#include <QLineEdit>

namespace {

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
                                  SocialLoginDialogs::kDemoQQToken, {QStringLiteral("授权"), QStringLiteral("无网络")});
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

void askSina(ShareService::Platform, const std::function<void(const ShareService::UserInfoOutcome &)> &answer)
{
    AlertView *alert = askForText(QStringLiteral("sinaLoginDialog"), QStringLiteral("新浪微博授权（模拟）"),
                                  QStringLiteral("授权后得到的微博用户 uid："), SocialLoginDialogs::kDemoSinaUid,
                                  {QStringLiteral("授权")});
    alert->setClickHandler([answer](AlertView *a, int index) {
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

void SocialLoginDialogs::install()
{
    QQLogin::shared().setPrompt(askQQ);
    ShareService::shared().setUserInfoPrompt(askSina);
}
