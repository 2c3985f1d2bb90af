/*
 * Builds the payment screen's row widgets by hand, with fixed geometry for a 320-wide table: a
 * grey section header, a showing row with a picture and three text lines, the coupon row, and the
 * way-to-pay row. Each row exposes its labels, field and buttons as public members, so the payment
 * screen fills them and connects their signals. The coupon row reacts when its owner enables or
 * disables it. The way-to-pay row keeps the chosen way in iOption, which the screen reads when the
 * pay button is pressed.
 */
#include "screens/payment/PaymentCells.h"

#include "core/base/Utils.h"
#include "Platform/ui/ImageLoader.h"
#include "ui/widgets/Painted.h"
#include "ui/ViewParts.h"
#include "ui/widgets/WidgetImages.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ViewParts;

namespace {

// What the coupon field invites while the row is open.
const QString kCouponPlaceholder = QStringLiteral("请输入电子券号");

// The round mark a way to pay shows; the chosen one carries the tick picture.
QPushButton *wayButton(const QString &name, const QRect &frame, QWidget *parent)
{
    // The button is a 22×22 square; its 11-pixel radius makes it a circle.
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setGeometry(frame);
    // The 20×20 icon slot is where clickBankBtn and clickAliBtn put the tick picture, or take it
    // away.
    button->setIconSize(QSize(20, 20));
    // NoFocus keeps keyboard focus where it was, for example in the coupon field, when the mark is
    // tapped.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #bfbfbf; border-radius: 11px; background: white; }"));
    return button;
}

} // namespace

PayTittleHeadCellTableViewCell::PayTittleHeadCellTableViewCell(QWidget *parent) : QWidget(parent)
{
    resize(320, 40);
    // The header row is a 320×40 band filled with light grey, its title inset by 12 pixels.
    Painted::fill(this, Utils::colorWithHexString(QStringLiteral("#ececec")));
    tittleLabel = plainLabel(this, QStringLiteral("tittleLabel"), QRect(12, 0, 296, 40));
    tittleLabel->setStyleSheet(QStringLiteral("color: #303030; font-size: 15px;"));
}

// The base class gets the cell size, the picture's frame and the badge's object name, and builds
// the picture and the badge itself.
PayDescCellTableViewCell::PayDescCellTableViewCell(QWidget *parent)
    : MovieRowCell(QSize(320, 110), QRect(12, 10, 68, 80), QStringLiteral("hotImgView"), parent)
{
    // hotImgView is another name for the base class's badge; the payment screen passes it to
    // showBadge.
    hotImgView = badge;
    cellName = plainLabel(this, QStringLiteral("cellName"), QRect(92, 12, 220, 24));
    cellDate = plainLabel(this, QStringLiteral("cellDate"), QRect(92, 44, 220, 20));
    cellTv = plainLabel(this, QStringLiteral("cellTv"), QRect(92, 68, 220, 20));
    // The rule's geometry is left to the payment screen, which puts it at y 99.
    separatorLine = ruleLabel(this, QStringLiteral("separatorLine"));
}

PayCheckinCellTableViewCell::PayCheckinCellTableViewCell(QWidget *parent) : QWidget(parent)
{
    resize(320, 75);
    setObjectName(QStringLiteral("paycheckincell"));
    auto *title = plainLabel(this, QStringLiteral("evcnTitle"), QRect(12, 6, 200, 20));
    title->setText(QStringLiteral("电子券"));
    title->setStyleSheet(QStringLiteral("color: #303030; font-size: 14px;"));

    // _mytextbg is only a framed box drawn behind the field. The field sits inside it (18,34
    // 170×30 within 12,32 180×34), without its own frame and with a transparent background, so the
    // box's border is the one seen.
    _mytextbg = new QLabel(this);
    _mytextbg->setTextFormat(Qt::PlainText);
    _mytextbg->setObjectName(QStringLiteral("_mytextbg"));
    _mytextbg->setGeometry(12, 32, 180, 34);
    _mytextbg->setStyleSheet(QStringLiteral("QLabel { border: 1px solid #bfbfbf; border-radius: 4px; background: white; }"
                                            "QLabel:disabled { border-color: #dbdbdb; background: #ececec; }"));

    _inputNum = new QLineEdit(this);
    _inputNum->setObjectName(QStringLiteral("_inputNum"));
    _inputNum->setGeometry(18, 34, 170, 30);
    _inputNum->setFrame(false);
    // Both the constructor and changeEvent use the same shared placeholder constant.
    _inputNum->setPlaceholderText(kCouponPlaceholder);
    _inputNum->setStyleSheet(QStringLiteral("background: transparent; font-size: 14px;"));

    _inputConfirm = new QPushButton(QStringLiteral("确定"), this);
    _inputConfirm->setObjectName(QStringLiteral("_inputConfirm"));
    _inputConfirm->setGeometry(200, 32, 50, 34);
    _inputConfirm->setFocusPolicy(Qt::NoFocus);
    // A closed row (a coupon on the order already, a payment under way) looks it.
    _inputConfirm->setStyleSheet(QStringLiteral("QPushButton { background: #0091a8; color: white; border-radius: 4px; font-size: 14px; }"
                                                "QPushButton:disabled { background: #bfbfbf; }"));

    // The payment screen hides this button until the account's coupon list arrives with at least
    // one coupon.
    _myEvncs = new QPushButton(QStringLiteral("我的券"), this);
    _myEvncs->setObjectName(QStringLiteral("_myEvncs"));
    _myEvncs->setGeometry(256, 32, 56, 34);
    _myEvncs->setFocusPolicy(Qt::NoFocus);
    _myEvncs->setStyleSheet(QStringLiteral("QPushButton { color: #0091a8; border: 1px solid #0091a8; border-radius: 4px; font-size: 13px; }"
                                           "QPushButton:disabled { color: #bfbfbf; border-color: #bfbfbf; }"));
}

void PayCheckinCellTableViewCell::changeEvent(QEvent *event)
{
    // The base class handles the event first; the row only adds the placeholder change.
    QWidget::changeEvent(event);
    // Disabling clears the placeholder so a closed field invites nothing. Enabling again restores
    // the same invitation text.
    if (event->type() == QEvent::EnabledChange)
        _inputNum->setPlaceholderText(isEnabled() ? kCouponPlaceholder : QString());
}

PaySelectCell::PaySelectCell(QWidget *parent) : QWidget(parent)
{
    resize(320, 150);
    setObjectName(QStringLiteral("PaySelectCell"));
    // The bank way fills the band from 0 to 60 and the Alipay way the band from 60 to 120, with a
    // rule at y 60 between them.
    auto *bank = plainLabel(this, QStringLiteral("bankTitle"), QRect(16, 10, 230, 40));
    bank->setText(QStringLiteral("银联在线支付（银行卡）"));
    bank->setStyleSheet(QStringLiteral("color: #303030; font-size: 15px;"));
    BankPay = wayButton(QStringLiteral("BankPay"), QRect(282, 19, 22, 22), this);
    Painted::strip(this, QRect(12, 60, 296, 1), Utils::colorWithHexString(QStringLiteral("#dbdbdb")));

    auto *ali = plainLabel(this, QStringLiteral("aliTitle"), QRect(16, 70, 230, 40));
    ali->setText(QStringLiteral("支付宝支付"));
    ali->setStyleSheet(QStringLiteral("color: #303030; font-size: 15px;"));
    AliPay = wayButton(QStringLiteral("AliPay"), QRect(282, 79, 22, 22), this);

    // Paying from a balance is not offered: the row keeps its controls out of sight.
    Moneypay = plainLabel(this, QStringLiteral("Moneypay"), QRect(16, 120, 230, 24));
    Moneypay->hide();
    MoneytoPay = new QPushButton(this);
    MoneytoPay->setObjectName(QStringLiteral("MoneytoPay"));
    MoneytoPay->setGeometry(282, 121, 22, 22);
    MoneytoPay->hide();

    // Only the two visible marks are connected. The hidden MoneytoPay button has no slot.
    connect(BankPay, &QPushButton::clicked, this, &PaySelectCell::clickBankBtn);
    connect(AliPay, &QPushButton::clicked, this, &PaySelectCell::clickAliBtn);
}

void PaySelectCell::clickBankBtn()
{
    // The choice lives in iOption. The payment screen reads iOption of the most recently built way
    // cell when the pay button is pressed.
    iOption = PaymentRoad::PayBank;
    BankPay->setIcon(QIcon(WidgetImages::imageNamed(QStringLiteral("success.png"))));
    // The marks are not checkable buttons; the tick icon is the only sign of the choice, so the
    // other mark's icon is cleared to leave exactly one tick.
    AliPay->setIcon(QIcon());
}

void PaySelectCell::clickAliBtn()
{
    iOption = PaymentRoad::PayAli;
    AliPay->setIcon(QIcon(WidgetImages::imageNamed(QStringLiteral("success.png"))));
    BankPay->setIcon(QIcon());
}
