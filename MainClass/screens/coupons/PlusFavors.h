#pragma once
// Charging a coupon into the account's wallet by its number; the server's verdict shows in a HUD.
#include "ui/CommandController.h"

class QLineEdit;
class QPushButton;
class QWidget;

class PlusFavors : public CommandController
{
    Q_OBJECT
public:
    explicit PlusFavors(QWidget *parent = nullptr);

    // How long a post waits for its answer (tests shorten it).
    static inline int timeOutSeconds = 10;

    void viewDidLoad() override;

    void clickCheckin();
    void clickBackBtn();

    QLineEdit *favorsNum = nullptr;
    QPushButton *confirm = nullptr;
    QWidget *tittleGroundView = nullptr;
    QPushButton *btnBack = nullptr;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void takeAnswer(const QByteArray &text, int status);
    void chargeFailed();

    bool m_charging = false;   // a charge is on its way: the button and Return wait for it
};
