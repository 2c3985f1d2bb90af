#pragma once
// The orders tab: the logged-in subscriber's paid and unpaid orders, fetched each time the tab is
// shown, one section per order (a header with its number and price, a row per showing). The
// price of an unpaid order opens the payment screen for it. An account change empties the lists
// and drops the answers asked for the account before.
#include "core/payment/OrderLists.h"
#include "ui/CommandController.h"
#include "Platform/ui/TableView.h"

#include <QPointer>
#include <QString>
#include <QVariantList>

class OrderShowingCell;
class QLabel;
class QPushButton;

class OrderController : public CommandController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    enum RequestCode {
        kPaidOrders = 10,
        kUnpaidOrders = 20,
    };
    // The table's tag: which list it shows.
    enum ListTag {
        kPaidList = 100,
        kUnpaidList = 200,
    };
    static constexpr int kHeaderHeight = 40;

    explicit OrderController(QWidget *parent = nullptr);
    ~OrderController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void requestUserCallBack(const QVariant &answer, int requestCode) override;
    void requestOnComplete(const QVariant &result, const QString &text, int requestCode, QNetworkReply *request) override;

    // The two list buttons (tag 1 paid, 2 unpaid), the account button, an unpaid order's price.
    void btnClickAction(int tag);
    void logInBtnClick();
    void pay(int tag);

    // Tables.
    int numberOfSections(TableView *tableView) override;
    int numberOfRows(TableView *tableView, int section) override;
    QWidget *cellForRow(TableView *tableView, const IndexPath &indexPath) override;
    int heightForRow(TableView *tableView, const IndexPath &indexPath) override;
    int heightForHeader(TableView *tableView, int section) override;
    QWidget *viewForHeader(TableView *tableView, int section) override;

    // The texts of a row: the two discount lines of a paid row hide when both read zero.
    static QString discountText(const QVariant &order);
    static QString paidText(const QVariant &order);
    static bool showsDiscount(const QVariant &order);

    // What the failures show.
    static QString loadFailedText();
    static QString networkFailedText();
    static QString cannotPayText();

    // State, as the screen keeps it: the lists and what failed of them are the lists' own.
    QString userID;
    OrderLists lists;
    QVariantList &mArrayDataOne = lists.paid;     // paid orders
    QVariantList &mArrayDataTwo = lists.unpaid;   // unpaid orders
    QString orderId;
    QString orderNumber;
    QString strPrice;

    // Views.
    QWidget *tittleGroundView = nullptr;
    QPushButton *loginButton = nullptr;
    QPushButton *paidButton = nullptr;
    QPushButton *unpaidButton = nullptr;
    QWidget *sccessLabel = nullptr;
    QWidget *noPayLabel = nullptr;
    TableView *tableViewOne = nullptr;
    QLabel *TiShiLable = nullptr;

private:
    void buildViews();
    void fetchOrders();
    void takeListAnswer(OrderLists::List list, const QVariant &answer);
    // The notice over the list on show, as the lists say (TiShiLable): in the middle of an empty
    // page, or in a strip above the orders a failed list still shows. It is the one place a
    // failed list says so.
    void showNotice();
    OrderLists::List shownKind() const;
    const QVariantList *shownList(TableView *tableView) const;
    void fillShowing(OrderShowingCell *cell, const QVariant &item);

    int m_tableHeight = 0;
};
