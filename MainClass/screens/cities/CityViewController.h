#pragma once
// An older city screen that no screen of the app opens: a plain list of the provinces; a
// municipality ("…市") is chosen at once, any other province asks for its cities and offers
// them in an action sheet. A choice sets the delegate's current city (in memory only) and closes
// the screen; leaving posts "ZhiNengKaCity".
#include "ui/CommandController.h"
#include "core/cities/CityListModel.h"
#include "Platform/ui/TableView.h"

#include <QList>
#include <QSharedPointer>

class QLabel;

class CityViewController : public CommandController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    enum RequestCode { kCityList = 10 };
    static constexpr int kRowHeight = 40;

    explicit CityViewController(QWidget *parent = nullptr);

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotate() const override { return false; }

    void setCityListArray(const QList<QSharedPointer<CityListModel>> &provinces) { cityListArray = provinces; }

    int numberOfRows(TableView *tableView, int section) override;
    QWidget *cellForRow(TableView *tableView, const IndexPath &indexPath) override;
    int heightForRow(TableView *tableView, const IndexPath &indexPath) override;
    void didSelectRow(TableView *tableView, const IndexPath &indexPath) override;

    void requestUserCallBack(const QVariant &answer, int requestCode) override;

    bool isReg = false;   // presented (closes by dismissing) rather than pushed (pops)
    QList<QSharedPointer<CityListModel>> cityListArray;
    QList<CitySubListModel> constArray;
    QWidget *tittleView = nullptr;
    TableView *tableView = nullptr;

private:
    void close();
};
