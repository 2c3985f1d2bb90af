#pragma once
// The coupon wallet: the account's unspent and used coupons in two lists over one table, a row
// opening in place to show where and when the coupon applies or was spent, and the plus button
// that leads to charging a coupon. The list is loaded again each time the screen appears, so a
// coupon charged meanwhile shows up. An account change empties it and drops the answers asked
// for the account before.
#include "ui/CommandController.h"
#include "ui/widgets/ExtensibleTableView.h"

#include <QList>
#include <QVariantMap>

class ActivityIndicatorView;
class QLabel;
class QPushButton;

class MyFavors : public CommandController,
                 public TableViewDataSource,
                 public TableViewDelegate,
                 public ExtensibleTableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kUnusedTag = 201;
    static constexpr int kUsedTag = 202;
    static constexpr int kRowHeight = 50;

    explicit MyFavors(QWidget *parent = nullptr);

    // How long a post waits for its answer (tests shorten it).
    static inline int timeOutSeconds = 10;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void unusedClick();
    void usedClick();
    void clickplusBtn();
    void clickBackBtn();

    int numberOfRows(TableView *tableView, int section) override;
    QWidget *cellForRow(TableView *tableView, const IndexPath &indexPath) override;
    int heightForRow(TableView *tableView, const IndexPath &indexPath) override;
    void didSelectRow(TableView *tableView, const IndexPath &indexPath) override;
    QWidget *extendedCellForRow(TableView *tableView, const IndexPath &indexPath) override;
    int extendedHeightForRow(TableView *tableView, const IndexPath &indexPath) override;

    // The rows of the two lists, from coupon records.
    static QVariantMap unusedRow(const QVariantMap &coupon);
    static QVariantMap usedRow(const QVariantMap &coupon);

    QString userID;
    QList<QVariantMap> arrayTicketUnused;
    QList<QVariantMap> arrayFavorUsed;

    ExtensibleTableView *tableView_ = nullptr;
    QLabel *TiShiLable = nullptr;
    QWidget *line1 = nullptr;
    QWidget *line2 = nullptr;
    QWidget *tittleGroundView = nullptr;
    ActivityIndicatorView *LoadingActivity = nullptr;
    QLabel *_name = nullptr;
    QLabel *_price = nullptr;
    QLabel *_date = nullptr;
    QPushButton *btnBack = nullptr;
    QPushButton *unusedBtn = nullptr;
    QPushButton *usedBtn = nullptr;
    QPushButton *plusBtn = nullptr;

private:
    void loadLayout();
    void loadList();
    void takeListAnswer(const QByteArray &text, int status);
    void listFailed();
    const QList<QVariantMap> *shownList() const;
    void chooseList(int tag);
};
