#pragma once
// What the current-city panel and the card-city picker share: the GPS city at the top, the
// service's provinces below, a province that expands in place into two columns of city buttons
// loaded from the server, and a municipality ("…市") chosen on its own row. Each picker gives
// its own rows, button widths, where a choice is kept and how it goes away.
//
// A city answer fills the expanded row only when it answers the latest request of that row: an
// answer for a province collapsed or left for another one meanwhile is dropped.
#include "ui/CommandController.h"
#include "core/cities/CityListModel.h"
#include "Platform/ui/TableView.h"
#include "ui/widgets/ExtensibleTableView.h"

#include <QList>
#include <QSharedPointer>
#include <QStringList>

class CityHeaderCell;
class CityRowCell;
class QPushButton;

class CityListController : public CommandController,
                           public TableViewDataSource,
                           public TableViewDelegate,
                           public ExtensibleTableViewDelegate
{
    Q_OBJECT
public:
    enum RequestCode { kCityList = 10 };
    static constexpr int kRowHeight = 49;
    static constexpr int kWaitingHeight = 80;
    static constexpr int kButtonHeight = 40;

    explicit CityListController(QWidget *parent = nullptr);

    void setProvincesListArray(const QList<QSharedPointer<CityListModel>> &provinces);

    // Section 0 holds the GPS row, section 1 the provinces.
    int numberOfSections(TableView *tableView) override;
    int numberOfRows(TableView *tableView, int section) override;
    QWidget *cellForRow(TableView *tableView, const IndexPath &indexPath) override;
    int heightForRow(TableView *tableView, const IndexPath &indexPath) override;
    int heightForHeader(TableView *tableView, int section) override;
    QWidget *viewForHeader(TableView *tableView, int section) override;
    void didSelectRow(TableView *tableView, const IndexPath &indexPath) override;
    QWidget *extendedCellForRow(TableView *tableView, const IndexPath &indexPath) override;
    int extendedHeightForRow(TableView *tableView, const IndexPath &indexPath) override;

    // Code 10: the cities of the expanded province.
    void requestUserCallBack(const QVariant &answer, int requestCode) override;

    // A city button of the expanded row.
    virtual void selectLocalCity(QPushButton *button) = 0;

    // The expanded row's height once n cities are loaded: the name row and a row of two buttons
    // for every two cities.
    static int expandedHeight(int cityCount);

    ExtensibleTableView *cityListTableView = nullptr;
    QList<QSharedPointer<CityListModel>> provincesListArray;
    QStringList cityListArray;   // names of the expanded province's cities, in answer order
    QStringList cityIdArray;     // their ids, index for index
    QList<CitySubListModel> constArray;
    int loadCityStatue = -1;     // -1 none expanded, 0 its cities loading, 1 loaded

protected:
    void makeTable(QWidget *parent, const QRect &frame);

    virtual CityHeaderCell *makeHeaderCell() = 0;
    virtual CityRowCell *makeProvinceCell() = 0;
    virtual CityRowCell *makeCitiesCell() = 0;
    virtual CityRowCell *makeWaitingCell() = 0;
    // The GPS row when no city has been located.
    virtual QWidget *gpsFailedCell() = 0;
    virtual int cityButtonWidth() const = 0;
    // The button shown as chosen; -1 for none.
    virtual int highlightedButton() const { return -1; }
    // Keeps the chosen city (name and id) and announces it.
    virtual void takeCity(const QString &name, const QString &id) = 0;
    // Goes away after a tap that ends the choice (chosen or not).
    virtual void leave() = 0;
    // A province row was just expanded or collapsed.
    virtual void expansionChanged() {}

    static QString backgroundImageOf(bool chosen);
    static void setButtonBackground(QPushButton *button, bool chosen);

private:
    // A row of the province: the list's colour, its name, the expand button where it has one.
    CityRowCell *provinceRow(CityRowCell *cell, const CityListModel &province);
    QWidget *provinceCell(const CityListModel &province);
    QWidget *citiesCell(const CityListModel &province);
    QWidget *waitingCell(const CityListModel &province);
    void tapGpsRow();
    void tapProvince(const IndexPath &indexPath);
    void requestCities(const CityListModel &province);

    int m_cityRequest = 0;   // the latest city request; older answers are dropped
};
