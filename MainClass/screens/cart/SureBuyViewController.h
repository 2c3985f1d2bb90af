#pragma once
// The older order confirmation: the showing ordered at once, or the ticked cart rows, with the
// total and a button on to the payment screen. No screen opens it.
#include "ui/CommandController.h"
#include "core/base/CommandModel.h"
#include "Platform/ui/TableView.h"

#include <QSharedPointer>

class QLabel;
class QPushButton;

class SureBuyViewController : public CommandController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    explicit SureBuyViewController(QWidget *parent = nullptr);
    ~SureBuyViewController() override;

    void viewDidLoad() override;

    void clickBtnBuy();
    void clickBtnBack();

    // Tables.
    int numberOfRows(TableView *tableView, int section) override;
    QWidget *cellForRow(TableView *tableView, const IndexPath &indexPath) override;
    int heightForRow(TableView *tableView, const IndexPath &indexPath) override;

    QSharedPointer<CommandModel> commandModel;
    bool isShopCar = false;

    // Views.
    QWidget *tittleGroundView = nullptr;
    QPushButton *_btnBuy = nullptr;
    TableView *_tableView = nullptr;
    QLabel *_labelAllPrice = nullptr;

private:
    void buildViews();
};
