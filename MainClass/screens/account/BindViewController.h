#pragma once
// Binds a QQ or Sina Weibo account that has no phone number yet to one: the phone number, an
// SMS code sent to it, and the bind, whose answer logs the user in. The form also carries a smart
// card's number, city and remark, which the bind does not send.
#include "screens/account/AccountFormController.h"

#include <QPointer>

class CodeReader;
class SmsCountdown;

class BindViewController : public AccountFormController
{
    Q_OBJECT
public:
    enum RequestCode { kCheckCode = 10, kSinaBind = 100, kQQBind = 101 };

    explicit BindViewController(QWidget *parent = nullptr);
    ~BindViewController() override;

    void viewDidLoad() override;

    bool isSina = false;   // a Sina Weibo account (else QQ)
    QString openID;        // its uid, or the QQ access token

    // Actions.
    void getCheckCodeCliclAction();
    void clickRegBtn();
    void clickBtnCarIDCity();
    void clickSaoMiao();
    void backBtnClick();
    // "newCardCity" and "ZhiNengKaCity".
    void localCity();
    void ZhiNengKaCity();
    // The countdown's steps.
    void upDateBtn();
    void okBtnYanZhengMa();
    // A code the reader decoded.
    void takeScannedSymbol(const QString &text, const QString &typeName);

    void requestUserCallBack(const QVariant &answer, int requestCode) override;

    // Outlets.
    QScrollArea *scView = nullptr;
    QLineEdit *userPhone = nullptr;
    QPointer<QLineEdit> checkCodeField;
    QPointer<QPushButton> getCheckCodeBtn;
    QPointer<QWidget> tittleGroundView;
    QLineEdit *userCardID = nullptr;
    QLineEdit *cityID = nullptr;
    QLineEdit *discribe = nullptr;
    QPushButton *btnCarIDCity = nullptr;
    QPushButton *btnSaoMiao = nullptr;
    SmsCountdown *countdown = nullptr;
    QPointer<CodeReader> reader;
    QPointer<QPushButton> clickDism;

protected:
    void requestFailed(int requestCode) override;

private:
    void loadLayout();
};
