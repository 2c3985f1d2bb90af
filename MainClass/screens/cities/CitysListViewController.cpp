/*
 * Builds the sliding current-city panel on top of CityListController. The constructor picks one of
 * two heights by layout name, viewDidLoad wraps the shared table in a grey strip that layoutList
 * positions, and the make*Cell overrides supply this panel's cell classes. A city button goes
 * through selectLocalCity, which records the highlighted tag, stores the choice through CityStore
 * and slides the panel out; a press that lands on no child closes it without a choice. Every move
 * goes through slideToFrame, which stops any running slide before starting the next.
 * toggleOnHomeTab and forRegistration are the two ways a panel is made and placed.
 */
#include "screens/cities/CitysListViewController.h"

#include "core/base/Logging.h"
#include "screens/app/AppDelegate.h"
#include "core/base/AppConfig.h"
#include "core/base/Utils.h"
#include "screens/cities/CityCells.h"
#include "core/cities/CityStore.h"
#include "Platform/ui/Animations.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/TabBarController.h"
#include "ui/widgets/Painted.h"
#include "ui/widgets/WidgetImages.h"

#include <QDebug>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>

namespace {
const QString kTallLayout = QStringLiteral("CitysListViewController");
}

CitysListViewController::CitysListViewController(const QString &nibName, QWidget *parent)
    : CityListController(parent), m_nibName(nibName)
{
    setObjectName(QStringLiteral("CitysListViewController"));
    loadCityStatue = -1;
    // Only the exact name kTallLayout gets the 498-high layout; every other name, the "_4" one
    // included, gets 410.
    if (nibName == kTallLayout)
        loadLayout();
    else
        loadLayout_4();
}

QString CitysListViewController::nibNameForScreenHeight(int height)
{
    // For example, height 568 gives "CitysListViewController", while 480 or 667 gives
    // "CitysListViewController_4".
    return height == 568 ? kTallLayout : kTallLayout + QStringLiteral("_4");
}

void CitysListViewController::loadLayout()
{
    // The two layouts differ only in height; the width is always kPanelWidth.
    resize(kPanelWidth, 498);
}

void CitysListViewController::loadLayout_4()
{
    resize(kPanelWidth, 410);
}

QRect CitysListViewController::homeFrame(int x, int screenHeight)
{
    // The height follows the same 568 test as nibNameForScreenHeight, so a panel made for height h
    // and placed with homeFrame(x, h) keeps its size.
    return QRect(x, kPanelY, kPanelWidth, screenHeight == 568 ? 498 : 410);
}

void CitysListViewController::viewDidLoad()
{
    CityListController::viewDidLoad();
    line->hide();
    // The grey shows as a one-point edge on the side of the list that faces the screen.
    backgroundView = Painted::strip(this, QRect(), Utils::colorWithHexString(QStringLiteral("#bfbfbf")),
                                    QStringLiteral("backgroundView"));
    // The table is made inside the grey strip with an empty frame, because layoutList sets the
    // real frames right after this and again on every resize.
    makeTable(backgroundView, QRect());
    layoutList();
    // Names and ids start empty; selectLocalCity reads both by button tag, and value() gives an
    // empty string for a tag with no entry.
    cityListArray.clear();
    cityIdArray.clear();
    selectBtnTag = kNoButton;
    backgroundView->show();
    cityListTableView->show();
}

void CitysListViewController::layoutList()
{
    // A resize can arrive before viewDidLoad has made the strip, so layout waits until then.
    if (!backgroundView)
        return;
    // With kListWidth 220, the home tab's strip is at 0..220 and its table at 0..219, so the grey
    // column shows at the right. On the registration screen the strip starts at 100 and the table
    // 1 point into it, so the grey column shows at the left.
    backgroundView->setGeometry(isRegistView ? 100 : 0, 0, kListWidth, height());
    cityListTableView->setGeometry(isRegistView ? 1 : 0, 0, kListWidth - 1, height());
}

void CitysListViewController::resizeEvent(QResizeEvent *event)
{
    CityListController::resizeEvent(event);
    layoutList();
}

CityHeaderCell *CitysListViewController::makeHeaderCell()
{
    return new CityHeadTableViewCell;
}

CityRowCell *CitysListViewController::makeProvinceCell()
{
    return new ProvincesTableViewCell;
}

CityRowCell *CitysListViewController::makeCitiesCell()
{
    return new CitysListTableViewCell;
}

CityRowCell *CitysListViewController::makeWaitingCell()
{
    return new CityListWaitCell;
}

QWidget *CitysListViewController::gpsFailedCell()
{
    // The row is sized for the 220-wide list: the label ends at 27 + 193 = 220.
    auto *cell = new TableViewCell;
    cell->setObjectName(QStringLiteral("cName"));
    Painted::fill(cell, Utils::colorWithHexString(QStringLiteral("#f3f3f3")));
    auto *hint = new ImageView(WidgetImages::imageNamed(QStringLiteral("signup_hint.png")), cell);
    hint->setObjectName(QStringLiteral("gpsFailedImage"));
    hint->setGeometry(5, 16, 15, 15);
    auto *label = new QLabel(QStringLiteral("GPS定位城市失败，请选择城市"), cell);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("gpsFailedLabel"));
    label->setGeometry(27, 14, 193, 21);
    label->setStyleSheet(QStringLiteral("QLabel { color: grey; font-size: 13px; background: transparent; }"));
    return cell;
}

void CitysListViewController::takeCity(const QString &name, const QString &id)
{
    // This panel stores the current city, unlike CitysViewController, which stores the card city.
    CityStore::chooseCurrentCity(name, id);
}

void CitysListViewController::selectLocalCity(QPushButton *button)
{
    // The tag indexes both cityListArray and cityIdArray. It is stored before reloadData so the
    // rebuilt rows highlight this button through highlightedButton().
    const int tag = button->property("tag").toInt();
    selectBtnTag = tag;
    setButtonBackground(button, true);
    const QString name = cityListArray.value(tag);
    const QString cityId = cityIdArray.value(tag);
    cityListTableView->reloadData();
    qCDebug(lcCities).noquote() << QStringLiteral("cityname = %1, cityid = %2").arg(name).arg(tag);
    qCDebug(lcCities).noquote() << QStringLiteral("cityId %1").arg(cityId);
    // The city is stored before the panel starts sliding away.
    CityStore::chooseCurrentCity(name, cityId);
    closePanel();
}

void CitysListViewController::slideTo(int x)
{
    slideToFrame(QRect(x, y(), width(), height()));
}

void CitysListViewController::closePanel()
{
    // The panel leaves off the right edge (x = kPanelWidth) on the registration screen and off the
    // left edge (x = -kPanelWidth) on the home tab; y is reset to kPanelY.
    slideToFrame(QRect(isRegistView ? kPanelWidth : -kPanelWidth, kPanelY, kPanelWidth, height()));
}

void CitysListViewController::slideToFrame(const QRect &frame)
{
    // A running slide is stopped first so two animations never drive the geometry at once. It was
    // started with DeleteWhenStopped, so stopping deletes it and the QPointer m_slide becomes
    // null.
    if (m_slide)
        m_slide->stop();
    // With animations off, the frame is applied at once and m_slide stays empty.
    if (!Animations::enabled()) {
        setGeometry(frame);
        return;
    }
    // The animation is parented to the panel, so it cannot outlive the widget it moves.
    auto *slide = new QPropertyAnimation(this, "geometry", this);
    slide->setDuration(kSlideMs);
    slide->setStartValue(geometry());
    slide->setEndValue(frame);
    slide->setEasingCurve(QEasingCurve::InOutQuad);
    m_slide = slide;
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void CitysListViewController::mousePressEvent(QMouseEvent *event)
{
    // A touch beside the list closes the panel without a choice; one that reaches here from the
    // list is the list's.
    if (childAt(event->position().toPoint())) {
        event->ignore();
        return;
    }
    event->accept();
    closePanel();
}

CitysListViewController *CitysListViewController::forRegistration(const QList<QSharedPointer<CityListModel>> &provinces)
{
    // The panel is sized for the current screen height; setting isRegistView before it is shown
    // makes layoutList and closePanel use the right-hand side.
    auto *panel = new CitysListViewController(nibNameForScreenHeight(AppConfig::instance().screenSize().height()));
    panel->setIsRegistView(true);
    panel->setProvincesListArray(provinces);
    return panel;
}

void CitysListViewController::toggleOnHomeTab(ViewController *home, QPointer<ViewController> &held)
{
    if (!home)
        return;
    const int screenHeight = AppConfig::instance().screenSize().height();
    // held may point at another kind of controller or at nothing; qobject_cast gives null in both
    // cases, and a new panel then replaces it in held.
    QPointer<CitysListViewController> panel = qobject_cast<CitysListViewController *>(held.data());
    if (!panel) {
        panel = new CitysListViewController(nibNameForScreenHeight(screenHeight));
        held = panel.data();
        panel->setProvincesListArray(AppDelegate::getAppDelegate()->arrayWithCity);
        // A new panel starts off the left edge, so the toggle below slides it in to x 0.
        panel->setGeometry(homeFrame(-kPanelWidth, screenHeight));
        // The panel lives as long as the tab that opened it.
        connect(home, &QObject::destroyed, panel, &QObject::deleteLater);
    }
    panel->loadViewIfNeeded();
    panel->cityListTableView->reloadData();
    // Only x exactly -kPanelWidth counts as closed. At 0, or caught mid-slide at an x such as
    // -150, the panel slides out instead.
    panel->slideTo(panel->x() == -kPanelWidth ? 0 : -kPanelWidth);
    // setParent hides a widget, so show() follows the reparenting; raise() keeps the panel above
    // the host's other children.
    QWidget *host = home->tabBarController() ? static_cast<QWidget *>(home->tabBarController()) : home->window();
    if (panel->parentWidget() != host)
        panel->setParent(host);
    panel->show();
    panel->raise();
}
