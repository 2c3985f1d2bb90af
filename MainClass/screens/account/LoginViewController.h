#pragma once
// The login screen: phone number and password, QQ, or Sina Weibo. What each answer does to the
// account record, the flags and the stored login is decided by AccountModel; this screen says
// when. A social account not yet bound to a phone number goes on to the bind screen.
//
// Openers push it (with a hidden bottom bar); a log-out puts it in place of the account's screens
// (ScreenRegistry::showLoginAfterLogOut), so that it works there as anywhere else. The phone
// field starts with the stored login's name, when one is kept.
#include "ui/CommandController.h"
#include "Platform/core/QQLogin.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

class LoginViewController : public CommandController, public QQLoginDelegate
{
    Q_OBJECT
public:
    enum RequestCode {
        kPhoneLogin = 10,
        kQQLogin = 100,
        kSinaLogin = 200,
    };
    // What the QQ authorisation asks for, in this order.
    static const QStringList kQQPermissions;
    static inline const QString kRetryText = QStringLiteral("网络不给力，请稍候重试");
    static inline const QString kNoAccessToken = QStringLiteral("登录不成功 没有获取accesstoken");

    explicit LoginViewController(QWidget *parent = nullptr);
    ~LoginViewController() override;

    void viewDidLoad() override;

    // Buttons.
    void clickLoginBtn();
    void clickQQLoginBtn();
    void clickSinaLoginBtn();
    void clickRegBtn();
    void clickFindPwd();
    void backBtnClick();
    // A tap on the form's background ends editing; Return leaves the field.
    void closeKey();
    bool textFieldShouldReturn(QLineEdit *textField);

    // The QQ login object's callbacks.
    void qqLoginDidComplete() override;
    void qqLoginDidNotComplete(bool cancelled) override;
    void qqLoginDidNotNetWork() override;

    void requestUserCallBack(const QVariant &answer, int requestCode) override;
    void requestOnComplete(const QVariant &result, const QString &text, int requestCode, QNetworkReply *request) override;

    // Outlets.
    QScrollArea *scView = nullptr;
    QLineEdit *tfUserText = nullptr;
    QLineEdit *tfUserPass = nullptr;
    QPushButton *btnLogin = nullptr;
    QPushButton *btnWangJiMiMa = nullptr;
    QPushButton *btnReg = nullptr;
    QPushButton *btnSinaLogin = nullptr;
    QPushButton *btnQQLogin = nullptr;
    QPushButton *btnBack = nullptr;
    QPointer<QLabel> qqIcon;
    QPointer<QPushButton> qqButton;
    QPointer<QWidget> backGroundView;

    // State of the social logins.
    QPointer<QQLoginSession> qqLogin;
    QString accessToken;   // the QQ access token, or the failure text
    QString sinaUID;
    QPointer<ViewController> findPwd;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadLayout();
    void takePhoneLoginAnswer(const QVariant &answer);
    void takeSocialLoginAnswer(const QVariant &answer, int requestCode);
    void afterPhoneLogin(const QString &msg);
    void postUpDateMyView();
};
