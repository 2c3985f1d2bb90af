#pragma once
// The cart tab: the logged-in account's showings in the cart (the cart's arrayShopCar), ticks,
// select-all, the total of the ticked rows, delete after a confirmation, and buy, which opens
// the payment screen for the ticked rows (the cart's arrayShopCarSelect), or the login screen
// when nobody is logged in. After a cart order was created ("creatOrder") its rows leave the
// cart; after a successful payment ("payresult") showings that have begun leave it.
//
// The tab keeps no copy of the rows: it draws the cart (core/cart/ShopCar.h) and changes it
// through it. An account change empties the cart; the tab shows it again.
#include "ui/CommandController.h"
#include "Platform/ui/TableView.h"

class AlertView;
class ImageView;
class QLabel;
class QPushButton;
struct Notification;

class ShopCarController : public CommandController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 120;
    static constexpr int kLastRowHeight = 165;   // clears the bottom bar
    static constexpr int kBottomBarHeight = 45;

    explicit ShopCarController(QWidget *parent = nullptr);
    ~ShopCarController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Bottom bar.
    void clickBtnAll();
    void deleteClickAction();
    void clickBtnBuy();
    // The delete confirmation's answer: index 0 ("确定") deletes.
    void alertView(AlertView *alert, int buttonIndex);

    void payResultNotification(const Notification &notification);
    void creatOrderNotification(const Notification &notification);

    // Recomputes the total of the ticked rows and reloads the table.
    void upDateContentForReloadData();

    // Select-all's state (the button shows it by its picture).
    bool isAllSelected() const { return m_allSelected; }

    // Tables.
    int numberOfRows(TableView *tableView, int section) override;
    QWidget *cellForRow(TableView *tableView, const IndexPath &indexPath) override;
    int heightForRow(TableView *tableView, const IndexPath &indexPath) override;
    void didSelectRow(TableView *tableView, const IndexPath &indexPath) override;

    // Outlets.
    TableView *_tableView = nullptr;
    QLabel *_labelAllPrice = nullptr;
    QLabel *TiShiLabel = nullptr;        // objectName "_TiShiLabel"
    ImageView *TiShiImg = nullptr;       // objectName "_TiShiImg"
    QWidget *tittleGroundView = nullptr;
    QWidget *allCountView = nullptr;
    QPushButton *deleteShopCar = nullptr;
    QPushButton *btnClickAll = nullptr;
    QPushButton *btnBuy = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildLayout();
    void layoutViews();
    // The cart as it is now: rows or the empty state, delete and select-all, the total.
    void drawCart();
    void showEmptyState();
    void setDeleteEnabled(bool enabled);
    void setAllSelected(bool selected);

    bool m_allSelected = false;
};
