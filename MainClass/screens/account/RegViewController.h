#pragma once
// Registration: phone number, the SMS code sent to it, the password twice and the city the user
// lives in (the current city, chosen on the city panel that slides in from the right). The new
// account is logged in at once and the screen goes back to the first screen.
#include "screens/account/AccountFormController.h"
#include "core/cities/CityListModel.h"

#include <QList>
#include <QPointer>
#include <QSharedPointer>

class CodeReader;
class SmsCountdown;
class ViewController;

class RegViewController : public AccountFormController
{
    Q_OBJECT
public:
    enum RequestCode { kCheckCode = 10, kRegister = 20 };
    static constexpr int kFormTop = 70;
    static constexpr int kPanelSlideMs = 300;

    explicit RegViewController(QWidget *parent = nullptr);
    ~RegViewController() override;

    void viewDidLoad() override;
    bool shouldAutorotate() const override { return true; }

    // Actions.
    void clickVeriCodeBtn();
    void clickRegBtn();
    void selectCityClick();
    void selectCityView();
    void clickSaoMiao();
    void clickBackBtn();
    // "localCity": the chosen city on its button.
    void localCity();
    // The countdown's steps.
    void upDateBtn();
    void okBtnYanZhengMa();
    // A code the reader decoded.
    void takeScannedSymbol(const QString &text, const QString &typeName);

    void requestUserCallBack(const QVariant &answer, int requestCode) override;

    // Outlets.
    QScrollArea *scView = nullptr;
    QLineEdit *userPhone = nullptr;
    QLineEdit *userVeriCode = nullptr;
    QLineEdit *userPass = nullptr;
    QLineEdit *userPassRE = nullptr;
    QPushButton *btnYanZhengMa = nullptr;
    QPushButton *clickReg = nullptr;
    QPushButton *btnBack = nullptr;
    QPushButton *btnSaoMiao = nullptr;
    QPointer<QPushButton> localCityButton;
    QPointer<QWidget> tittleGroundView;
    QLineEdit *userCardID = nullptr;

    QString city;
    QList<QSharedPointer<CityListModel>> cityArray;
    QPointer<ViewController> cityListViewController;
    SmsCountdown *countdown = nullptr;
    QPointer<CodeReader> reader;
    QPointer<QPushButton> clickDism;

protected:
    void requestFailed(int requestCode) override;

private:
    void loadLayout();
};
