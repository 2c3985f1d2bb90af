/*
 * Builds the full-screen card-city picker on CityListController. The constructor makes the title
 * bar and a hidden GPS-failure view, viewDidLoad places the shared table under the title, and the
 * make*Cell overrides supply this screen's cell classes. A chosen city goes to
 * CityStore::chooseCardCity, and the screen pops itself through leave(), which the back button
 * also calls. The GPS-failure view belongs to this controller but is lent to the table:
 * gpsFailedCell reparents it into the row, didEndDisplayingCell takes it back, and the destructor
 * deletes it wherever it is.
 */
#include "screens/cities/CitysViewController.h"

#include "screens/app/AppDelegate.h"
#include "core/base/AppConfig.h"
#include "core/base/Utils.h"
#include "screens/cities/CityCells.h"
#include "core/cities/CityStore.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/NavigationController.h"
#include "ui/widgets/Painted.h"
#include "ui/widgets/WidgetImages.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>

CitysViewController::CitysViewController(QWidget *parent) : CityListController(parent)
{
    setObjectName(QStringLiteral("CitysViewController"));
    loadCityStatue = -1;
    loadLayout();
}

CitysViewController::~CitysViewController()
{
    // The GPS row may still hold it; it is ours.
    delete gprsView.data();
}

CitysViewController *CitysViewController::pushFrom(ViewController *opener)
{
    const auto &provinces = AppDelegate::getAppDelegate()->arrayWithCity;
    // Nothing is pushed without an opener, a province list and a navigation controller; callers
    // get nullptr in those cases.
    if (!opener || provinces.isEmpty() || !opener->navigationController())
        return nullptr;
    // The list was checked as non-empty above, so withProvinces does not return null here.
    auto *picker = withProvinces(provinces);
    opener->navigationController()->pushViewController(picker, true);
    return picker;
}

CitysViewController *CitysViewController::withProvinces(const QList<QSharedPointer<CityListModel>> &provinces)
{
    // An empty province list gives no picker at all, not an empty screen.
    if (provinces.isEmpty())
        return nullptr;
    auto *picker = new CitysViewController;
    picker->setProvincesListArray(provinces);
    return picker;
}

void CitysViewController::loadLayout()
{
    const QSize screen = AppConfig::instance().screenSize();
    // The picker fills the whole screen as reported by AppConfig.
    resize(screen);

    tittleView = new QWidget(this);
    tittleView->setObjectName(QStringLiteral("tittleView"));
    // The title bar is one point shorter than kTitleHeight, where the table starts.
    tittleView->setGeometry(0, 0, screen.width(), kTitleHeight - 1);

    backBtn = new QPushButton(tittleView);
    backBtn->setObjectName(QStringLiteral("backBtn"));
    backBtn->setGeometry(0, 20, 49, 49);
    backBtn->setFlat(true);
    backBtn->setFocusPolicy(Qt::NoFocus);
    backBtn->setIcon(QIcon(WidgetImages::imageNamed(QStringLiteral("back.png"))));
    backBtn->setIconSize(QSize(24, 24));
    backBtn->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(backBtn, &QPushButton::clicked, this, &CitysViewController::backBtnClick);

    tittleLabel = new QLabel(QStringLiteral("选择城市"), tittleView);
    tittleLabel->setTextFormat(Qt::PlainText);
    tittleLabel->setObjectName(QStringLiteral("tittleLabel"));
    tittleLabel->setAlignment(Qt::AlignCenter);
    tittleLabel->setGeometry(60, 20, screen.width() - 120, 49);
    tittleLabel->setStyleSheet(QStringLiteral("QLabel { color: #303030; font-size: 18px; background: transparent; }"));

    // What the GPS row shows while no city has been located.
    gprsView = new QWidget(this);
    gprsView->setObjectName(QStringLiteral("gprsView"));
    // The view is one base-class row high, so it fits the GPS row it is lent to.
    gprsView->resize(screen.width(), kRowHeight);
    Painted::fill(gprsView, Utils::colorWithHexString(QStringLiteral("#f3f3f3")));
    auto *hint = new ImageView(WidgetImages::imageNamed(QStringLiteral("signup_hint.png")), gprsView);
    hint->setObjectName(QStringLiteral("gpsFailedImage"));
    hint->setGeometry(15, 17, 15, 15);
    auto *label = new QLabel(QStringLiteral("GPS定位城市失败，请选择城市"), gprsView);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("gpsFailedLabel"));
    label->setGeometry(37, 14, screen.width() - 50, 21);
    label->setStyleSheet(QStringLiteral("QLabel { color: grey; font-size: 13px; background: transparent; }"));
    // The view stays hidden under this controller until gpsFailedCell lends it to a row.
    gprsView->hide();
}

void CitysViewController::viewDidLoad()
{
    CityListController::viewDidLoad();
    Painted::fill(this, Qt::white);
    Painted::fill(tittleView, backGroundColor);
    // The table fills the screen below the title: y 70, height screen height minus 70.
    makeTable(this, QRect(0, kTitleHeight, width(), height() - kTitleHeight));
    cityListArray.clear();
    cityIdArray.clear();
    tittleView->show();
    cityListTableView->show();
    // The base line is raised after the table exists, so the table does not cover it.
    line->raise();
}

CityHeaderCell *CitysViewController::makeHeaderCell()
{
    return new CitysHeadTableViewCell;
}

CityRowCell *CitysViewController::makeProvinceCell()
{
    return new ProviceTableViewCell;
}

CityRowCell *CitysViewController::makeCitiesCell()
{
    return new CitysTableViewCell;
}

CityRowCell *CitysViewController::makeWaitingCell()
{
    return new CitysWatiTableViewCell;
}

QWidget *CitysViewController::gpsFailedCell()
{
    // The province cell class, with its expand button hidden, is reused as the host for the shared
    // GPS view.
    auto *cell = new ProviceTableViewCell;
    cell->setBackgroundColor(backGroundColor);
    if (cell->expandButton)
        cell->expandButton->hide();
    // gprsView is a QPointer; if the view has been deleted, the row is left empty.
    if (gprsView) {
        gprsView->setParent(cell);
        gprsView->move(0, 0);
        gprsView->show();
    }
    return cell;
}

void CitysViewController::didEndDisplayingCell(TableView *, QWidget *cell, const IndexPath &)
{
    // The GPS row's view outlives the row.
    if (gprsView && cell->isAncestorOf(gprsView)) {
        // The view is hidden and handed back to this controller, so deleting the row does not
        // delete it and the next gpsFailedCell can lend it again.
        gprsView->hide();
        gprsView->setParent(this);
    }
}

void CitysViewController::takeCity(const QString &name, const QString &id)
{
    // The choice is stored as the card city; the current city is not touched here.
    CityStore::chooseCardCity(name, id);
}

void CitysViewController::leave()
{
    // Without a navigation controller, leaving does nothing.
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

void CitysViewController::backBtnClick()
{
    leave();
}

void CitysViewController::selectLocalCity(QPushButton *button)
{
    // Unlike the panel, no highlighted tag is kept, because the screen pops right after the
    // choice.
    const int tag = button->property("tag").toInt();
    setButtonBackground(button, true);
    const QString name = cityListArray.value(tag);
    const QString cityId = cityIdArray.value(tag);
    cityListTableView->reloadData();
    takeCity(name, cityId);
    leave();
}
