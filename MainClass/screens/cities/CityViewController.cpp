/*
 * Shows the provinces of cityListArray as a plain one-section list under a fixed title strip. A
 * municipality row is chosen at once; any other row requests that province's cities and offers
 * them in an action sheet built when the answer comes. A choice writes the app delegate's currCity
 * and currCityID and closes the screen by dismissing or popping, according to isReg. Each time the
 * screen disappears it posts the ZhiNengKaCity notification.
 */
#include "screens/cities/CityViewController.h"

#include "core/base/NotificationNames.h"
#include "screens/app/AppDelegate.h"
#include "core/base/AppConfig.h"
#include "core/cities/CityStore.h"
#include "Platform/ui/ActionSheet.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/core/NotificationCenter.h"
#include "service/RequestMaker.h"
#include "ui/widgets/Painted.h"

#include <QLabel>

CityViewController::CityViewController(QWidget *parent) : CommandController(parent)
{
    setObjectName(QStringLiteral("CityViewController"));
}

void CityViewController::viewDidLoad()
{
    CommandController::viewDidLoad();
    const QSize screen = AppConfig::instance().screenSize();
    Painted::fill(this, Qt::white);
    tittleView = Painted::strip(this, QRect(0, 0, screen.width(), 69), backGroundColor, QStringLiteral("tittleView"));
    auto *title = new QLabel(QStringLiteral("选择城市"), tittleView);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(60, 20, screen.width() - 120, 49);
    tableView = new TableView(this);
    tableView->setObjectName(QStringLiteral("tableView"));
    // The table starts at y 70, one pixel below the 69-high title strip.
    tableView->setGeometry(0, 70, screen.width(), screen.height() - 70);
    tableView->setBackgroundColor(Qt::transparent);
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    tableView->reloadData();
    tittleView->show();
    tableView->show();
    // Raised last, so the strip and table added above do not cover it.
    line->raise();
}

void CityViewController::viewDidDisappear(bool animated)
{
    CommandController::viewDidDisappear(animated);
    // Posted on every disappearance, with or without a chosen city.
    NotificationCenter::defaultCenter().postNotification(NotificationNames::kZhiNengKaCity);
}

int CityViewController::numberOfRows(TableView *, int)
{
    return int(cityListArray.size());
}

int CityViewController::heightForRow(TableView *, const IndexPath &)
{
    return kRowHeight;
}

QWidget *CityViewController::cellForRow(TableView *, const IndexPath &indexPath)
{
    const CityListModel &province = *cityListArray.at(indexPath.row);
    auto *cell = new TableViewCell;
    cell->setObjectName(QStringLiteral("cName"));
    cell->textLabel()->setText(province.name);
    // The disclosure arrow appears only on provinces that have cities to offer.
    if (province.showsExpandButton())
        cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
    return cell;
}

void CityViewController::didSelectRow(TableView *, const IndexPath &indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= cityListArray.size())
        return;
    const CityListModel &province = *cityListArray.at(indexPath.row);
    if (province.isMunicipality()) {
        const QString id = province.municipalityId();
        // An id that is not a city id changes nothing, but the screen still closes.
        if (CityStore::isCityId(id)) {
            AppDelegate *app = AppDelegate::getAppDelegate();
            app->currCity = province.name;
            app->currCityID = id;
        }
        close();
        return;
    }
    // The answer comes back to requestUserCallBack under kCityList.
    getDataFromNetWork(RequestMaker::sharedInstance().getCityForListCity(_netWorkState, province.id), this, kCityList);
}

void CityViewController::requestUserCallBack(const QVariant &answer, int requestCode)
{
    if (requestCode != kCityList)
        return;
    const std::optional<QList<CitySubListModel>> shown = CitySubListModel::citiesOf(answer);
    // A failed answer shows no sheet and leaves the screen open.
    if (!shown)
        return;
    constArray = *shown;
    auto *sheet = new ActionSheet(QStringLiteral("选择"), QString(), QStringLiteral("取消"), {}, this);
    sheet->setTag(10);
    for (const CitySubListModel &city : std::as_const(constArray))
        sheet->addButtonWithTitle(city.name);
    // The sheet keeps its own copy, so a later answer replacing constArray cannot change what its
    // buttons choose.
    const QList<CitySubListModel> cities = constArray;
    // A tap after the screen is gone finds the guard null and does nothing.
    QPointer<CityViewController> self(this);
    sheet->setClickHandler([self, cities](ActionSheet *sheet, int index) {
        // City buttons, added after the cancel title, come as indexes 1 to n: a tap on the third
        // city gives 3 and reads cities.at(2).
        if (!self || index == sheet->destructiveButtonIndex() || index < 1 || index > cities.size())
            return;
        AppDelegate *app = AppDelegate::getAppDelegate();
        app->currCity = cities.at(index - 1).name;
        app->currCityID = cities.at(index - 1).id;
        self->close();
    });
    sheet->showInView(this);
}

void CityViewController::close()
{
    // A presented screen dismisses; with no presenter it stays open.
    if (isReg) {
        if (presentingViewController())
            presentingViewController()->dismissViewController(true);
        return;
    }
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}
