#pragma once
// The rows of the payment screen: the section header, one showing, the coupon row and the way
// to pay.
#include "core/payment/PaymentRoad.h"
#include "ui/MovieRowCell.h"

#include <QWidget>

class ImageView;
class QLabel;
class QLineEdit;
class QPushButton;

class PayTittleHeadCellTableViewCell : public QWidget
{
    Q_OBJECT
public:
    explicit PayTittleHeadCellTableViewCell(QWidget *parent = nullptr);
    QLabel *tittleLabel = nullptr;
};

class PayDescCellTableViewCell : public MovieRowCell
{
    Q_OBJECT
public:
    explicit PayDescCellTableViewCell(QWidget *parent = nullptr);
    QLabel *cellName = nullptr;
    QLabel *cellDate = nullptr;
    QLabel *cellTv = nullptr;
    QLabel *separatorLine = nullptr;
    ImageView *hotImgView = nullptr;
};

// The coupon row: a coupon number, its confirm button and the button of the coupon list.
class PayCheckinCellTableViewCell : public QWidget
{
    Q_OBJECT
public:
    explicit PayCheckinCellTableViewCell(QWidget *parent = nullptr);
    QLineEdit *_inputNum = nullptr;
    QPushButton *_inputConfirm = nullptr;
    QPushButton *_myEvncs = nullptr;
    QLabel *_mytextbg = nullptr;

protected:
    // A closed row looks closed: the field greyed, nothing inviting input.
    void changeEvent(QEvent *event) override;
};

class PaySelectCell : public QWidget
{
    Q_OBJECT
public:
    explicit PaySelectCell(QWidget *parent = nullptr);

    void clickBankBtn();
    void clickAliBtn();

    QPushButton *BankPay = nullptr;
    QPushButton *AliPay = nullptr;
    QLabel *Moneypay = nullptr;
    QPushButton *MoneytoPay = nullptr;
    PaymentRoad::PayWay iOption = PaymentRoad::PayNone;
};
