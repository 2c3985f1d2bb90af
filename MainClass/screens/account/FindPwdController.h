#pragma once
// Password reset: the account's phone number, an SMS code sent to it and the new password twice.
// The screen only reports the server's answers; it logs nobody in.
#include "screens/account/AccountFormController.h"

#include <QPointer>

class SmsCountdown;

class FindPwdController : public AccountFormController
{
    Q_OBJECT
public:
    enum RequestCode { kCheckCode = 100, kReset = 400 };

    explicit FindPwdController(QWidget *parent = nullptr);
    ~FindPwdController() override;

    void viewDidLoad() override;

    // Actions.
    void clickCodeBtn();
    void clickFindPwdBtn();
    void clickback();
    // The countdown's steps.
    void upDateBtn();
    void okTimeBtn();

    void requestUserCallBack(const QVariant &answer, int requestCode) override;

    // Outlets.
    QScrollArea *scView = nullptr;
    QLineEdit *userPhone = nullptr;
    QLineEdit *dataCode = nullptr;
    QLineEdit *newPwd = nullptr;
    QLineEdit *newPwd2 = nullptr;
    QPushButton *btnClick = nullptr;
    QPointer<QWidget> tittleGroundView;
    SmsCountdown *countdown = nullptr;

protected:
    void requestFailed(int requestCode) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void loadLayout();
};
