#pragma once
// The card-city picker: the GPS city and the expandable province list of the current-city panel
// as a pushed screen. Its choice is the city of a new smart card: kept under "OtherCity" /
// "OtherCityId" and announced with "newCardCity"; the current city is left alone. It leaves by
// popping, with or without a choice.
#include "screens/cities/CityListController.h"

#include <QPointer>

class QLabel;

class CitysViewController : public CityListController
{
    Q_OBJECT
public:
    static constexpr int kButtonWidth = 160;
    static constexpr int kTitleHeight = 70;

    explicit CitysViewController(QWidget *parent = nullptr);
    ~CitysViewController() override;

    // How the add-card, binding and showing-chooser card forms open it: with the delegate's
    // province list, pushed on the opener's navigation controller. Nothing opens while the
    // province list is empty (or the opener has no navigation controller).
    static CitysViewController *pushFrom(ViewController *opener);
    // The picker with a province list (what other areas open through ScreenRegistry); none while
    // the list is empty.
    static CitysViewController *withProvinces(const QList<QSharedPointer<CityListModel>> &provinces);

    void viewDidLoad() override;

    void backBtnClick();
    void selectLocalCity(QPushButton *button) override;

    void didEndDisplayingCell(TableView *tableView, QWidget *cell, const IndexPath &indexPath) override;

    QWidget *tittleView = nullptr;
    QPushButton *backBtn = nullptr;
    QLabel *tittleLabel = nullptr;
    QPointer<QWidget> gprsView;   // what the GPS row shows while no city is located (kept here)

protected:
    CityHeaderCell *makeHeaderCell() override;
    CityRowCell *makeProvinceCell() override;
    CityRowCell *makeCitiesCell() override;
    CityRowCell *makeWaitingCell() override;
    QWidget *gpsFailedCell() override;
    int cityButtonWidth() const override { return kButtonWidth; }
    void takeCity(const QString &name, const QString &id) override;
    void leave() override;

private:
    void loadLayout();
};
