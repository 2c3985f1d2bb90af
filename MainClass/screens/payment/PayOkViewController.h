#pragma once
// The page that ends a payment: after a success it names the showings bought and offers to share
// the purchase; after a failure it says so and leads back to the payment screen. Leaving a
// success by its main button tells the cart tab ("payresult") that the purchase is complete.
#include "ui/CommandController.h"
#include "core/base/CommandModel.h"
#include "Platform/ui/TableView.h"

#include <QList>
#include <QSharedPointer>
#include <QVariantMap>

class ImageView;
class QLabel;
class QPushButton;

class PayOkViewController : public CommandController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    explicit PayOkViewController(QWidget *parent = nullptr);
    ~PayOkViewController() override;

    void viewDidLoad() override;

    // Set by the payment screen before the push.
    bool isSuccess = false;
    bool isShopCar = false;
    // The one showing of a single-showing payment: "name", "desc" (date), "tv", "cardname", "time".
    QVariantMap value;
    // The showings of a cart or unpaid-order payment, handed over by the payment screen (an
    // unpaid order's items when isOrder). The page lists these, never an earlier payment's.
    QList<QSharedPointer<CommandModel>> arrayItems;
    bool isOrder = false;

    // Buttons.
    void continueToPayClick();
    // The failure page's main button: the order is closed, the button leads back.
    static QString closedOrderText();
    void clickBackBtn();
    void clickShareSina();
    void clickShareQQ();
    void clickWeChat();
    void clickWeChatFriends();

    // What a shared purchase says, followed by the link.
    static QString shareText(const QString &link);

    // The row texts: name, date line, channel line.
    struct RowTexts
    {
        QString name;
        QString date;
        QString tv;
    };
    static RowTexts orderItemTexts(const CommandModel &item);
    static RowTexts cartRowTexts(const CommandModel &item, const QString &cardName);
    static RowTexts valueTexts(const QVariantMap &value);

    int numberOfRows(TableView *tableView, int section) override;
    QWidget *cellForRow(TableView *tableView, const IndexPath &indexPath) override;
    int heightForRow(TableView *tableView, const IndexPath &indexPath) override;

    // Outlets.
    QWidget *tittleGroundView = nullptr;
    QPushButton *btnBack = nullptr;
    ImageView *successImage = nullptr;
    QLabel *payLabel = nullptr;
    QPushButton *payButton = nullptr;
    QWidget *shareView = nullptr;
    TableView *tableView = nullptr;

private:
    void loadLayout();
    void share(int platform, const char *failureLog);
};
