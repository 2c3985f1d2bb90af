#pragma once
// Account settings: the nickname (saved alone, or with a password change), a panel that opens
// for the password change confirmed by an SMS code, and the log-out. A password change the
// server answers with "成功" logs the user out, so that he logs in again with the new password;
// the log-out puts the login screen in place of the account's screens.
#include "screens/account/AccountFormController.h"

#include <QPointer>

class SmsCountdown;

class ChangePwdController : public AccountFormController
{
    Q_OBJECT
public:
    enum RequestCode { kNickname = 100, kPassword = 200, kCheckCode = 400 };

    explicit ChangePwdController(QWidget *parent = nullptr);
    ~ChangePwdController() override;

    void viewDidLoad() override;

    // Actions.
    void clickOk();
    void getCheckCodeClick();
    void changPasswordClick();
    void changeView();
    void clickLoginBtn();
    void clickBackBtn();
    void logOutAccount();
    // The countdown's steps.
    void upDateBtn();
    void okTimeBtn();

    void requestUserCallBack(const QVariant &answer, int requestCode) override;

    // The current nickname: the record's userName, null read as "".
    static QString currentNickname();

    // Outlets.
    QLineEdit *userPhone = nullptr;
    QLineEdit *userOldPwd = nullptr;   // the new password
    QLineEdit *userNewPwd = nullptr;   // the new password repeated
    QPushButton *userBtn = nullptr;
    QPointer<QLineEdit> nicknameTextField;
    QPointer<QLineEdit> checkCodeTextField;
    QPointer<QPushButton> getCheckCodeButton;
    QPointer<QPushButton> changePassWordBtn;
    QPointer<QWidget> tittleGroundView;
    QPointer<QWidget> managerGroundView;
    QPointer<QPushButton> logoutBTn;
    QWidget *changePasswordView = nullptr;
    QScrollArea *scView = nullptr;   // the whole form under the title bar
    SmsCountdown *countdown = nullptr;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void loadLayout();
    void relayout();
    void saveNicknameOnly();
    void savePassword();
};
