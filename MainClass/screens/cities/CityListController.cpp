/*
 * Drives the table both city pickers share: section 0 is a single GPS row, section 1 one row per
 * province, and at most one province row is expanded through ExtensibleTableView. A tap on the GPS
 * row or a municipality hands the choice to the subclass through takeCity and then leave. A tap on
 * any other province collapses it if it is the expanded one, else expands it in the waiting state
 * and asks the server for its cities. loadCityStatue decides what the expanded row shows and how
 * tall it is, and m_cityRequest, raised on every such tap, lets a callback tell whether its answer
 * is still wanted.
 */
#include "screens/cities/CityListController.h"

#include "core/base/Logging.h"
#include "core/base/Utils.h"
#include "screens/cities/CityCells.h"
#include "core/cities/CityStore.h"
#include "Platform/ui/ActivityIndicatorView.h"
#include "service/NetworkHelper.h"
#include "service/RequestMaker.h"
#include "ui/widgets/Painted.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CityListController::CityListController(QWidget *parent) : CommandController(parent)
{
    loadCityStatue = -1;
}

void CityListController::setProvincesListArray(const QList<QSharedPointer<CityListModel>> &provinces)
{
    provincesListArray = provinces;
}

void CityListController::makeTable(QWidget *parent, const QRect &frame)
{
    cityListTableView = new ExtensibleTableView(parent);
    cityListTableView->setObjectName(QStringLiteral("cityListTableView"));
    cityListTableView->setGeometry(frame);
    cityListTableView->setBackgroundColor(backGroundColor);
    cityListTableView->setDataSource(this);
    cityListTableView->setDelegate(this);
    // A new table starts with no cities, so no grid from an earlier expansion can be drawn.
    cityListArray.clear();
    cityIdArray.clear();
    // A table shows its rows once it is made; openers reload it when they want it fresh.
    cityListTableView->reloadData();
}

int CityListController::expandedHeight(int cityCount)
{
    // Five cities give (5 + 1) / 2 = 3 button rows, 49 + 3 × 40 = 169; four give 49 + 80 = 129;
    // none gives 49.
    return kRowHeight + kButtonHeight * ((cityCount + 1) / 2);
}

int CityListController::numberOfSections(TableView *)
{
    return 2;
}

int CityListController::numberOfRows(TableView *, int section)
{
    // The GPS section has one row whether or not a city was located.
    return section == 0 ? 1 : int(provincesListArray.size());
}

int CityListController::heightForHeader(TableView *, int)
{
    return kRowHeight;
}

QWidget *CityListController::viewForHeader(TableView *, int section)
{
    CityHeaderCell *header = makeHeaderCell();
    header->setBackgroundColor(Utils::colorWithHexString(QStringLiteral("#dbdbdb")));
    header->headCellView->setText(section == 0 ? QStringLiteral("定位城市") : QStringLiteral("选择城市"));
    return header;
}

int CityListController::heightForRow(TableView *tableView, const IndexPath &indexPath)
{
    // Only provinces expand; the GPS row stays 49 pixels high.
    if (indexPath.section == 1 && cityListTableView && cityListTableView->isEqualToSelectedIndexPath(indexPath))
        return extendedHeightForRow(tableView, indexPath);
    return kRowHeight;
}

int CityListController::extendedHeightForRow(TableView *, const IndexPath &)
{
    // Every state but loaded, −1 included, gives the 80-pixel waiting height.
    return loadCityStatue != 1 ? kWaitingHeight : expandedHeight(int(cityListArray.size()));
}

QWidget *CityListController::cellForRow(TableView *tableView, const IndexPath &indexPath)
{
    if (indexPath.section == 0) {
        const std::optional<CityStore::City> located = CityStore::locatedCity();
        // No located city: the subclass's failure row takes its place.
        if (!located)
            return gpsFailedCell();
        CityRowCell *cell = makeProvinceCell();
        cell->setBackgroundColor(backGroundColor);
        cell->provinceLabel->setText(located->name);
        if (cell->expandButton)
            cell->expandButton->hide();
        return cell;
    }
    if (indexPath.row < 0 || indexPath.row >= provincesListArray.size())
        return nullptr;
    if (cityListTableView && cityListTableView->isEqualToSelectedIndexPath(indexPath))
        return extendedCellForRow(tableView, indexPath);
    return provinceCell(*provincesListArray.at(indexPath.row));
}

QWidget *CityListController::extendedCellForRow(TableView *, const IndexPath &indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= provincesListArray.size())
        return nullptr;
    const CityListModel &province = *provincesListArray.at(indexPath.row);
    // Matches extendedHeightForRow: loaded shows the button grid, any other state the spinner.
    return loadCityStatue == 1 ? citiesCell(province) : waitingCell(province);
}

CityRowCell *CityListController::provinceRow(CityRowCell *cell, const CityListModel &province)
{
    cell->setBackgroundColor(backGroundColor);
    cell->provinceLabel->setText(province.name);
    if (cell->expandButton)
        cell->expandButton->setVisible(province.showsExpandButton());
    return cell;
}

QWidget *CityListController::provinceCell(const CityListModel &province)
{
    return provinceRow(makeProvinceCell(), province);
}

QWidget *CityListController::waitingCell(const CityListModel &province)
{
    CityRowCell *cell = provinceRow(makeWaitingCell(), province);
    cell->showExpanded(true);
    if (cell->expandWait)
        cell->expandWait->startAnimating();
    return cell;
}

QString CityListController::backgroundImageOf(bool chosen)
{
    return chosen ? QStringLiteral("selectBtnGround.png") : QStringLiteral("btnGround.png");
}

void CityListController::setButtonBackground(QPushButton *button, bool chosen)
{
    const QString image = backgroundImageOf(chosen);
    button->setProperty("backgroundImage", image);
    // The image is read from the resources under :/images/.
    button->setStyleSheet(QStringLiteral("QPushButton { border-image: url(:/images/%1); color: #656565; font-size: 13px; }").arg(image));
}

QWidget *CityListController::citiesCell(const CityListModel &province)
{
    CityRowCell *cell = provinceRow(makeCitiesCell(), province);
    cell->showExpanded(true);
    // Whatever buttons and labels the row came with make way for the city buttons; its arrow
    // stays.
    const QList<QWidget *> children = cell->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        // The text field is a QLineEdit, neither type, so the province name survives; the arrow is
        // kept for its up icon.
        if ((qobject_cast<QPushButton *>(child) || qobject_cast<QLabel *>(child)) && child != cell->expandButton)
            delete child;
    }
    const int width = cityButtonWidth();
    const int n = int(cityListArray.size());
    for (int i = 0; i < n; ++i) {
        auto *button = new QPushButton(cityListArray.at(i), cell);
        button->setObjectName(QStringLiteral("cityButton%1").arg(i));
        // The button's index into cityListArray and cityIdArray is kept on it as "tag".
        button->setProperty("tag", i);
        // A touch button: taking the keyboard focus would make the list scroll to it.
        button->setFocusPolicy(Qt::NoFocus);
        // Two columns: even indexes at x 0, odd ones at x width, row i / 2 below the name strip;
        // city 3 lands at (width, 49 + 40).
        button->setGeometry(i % 2 == 0 ? 0 : width, kRowHeight + kButtonHeight * (i / 2), width, kButtonHeight);
        // With the default highlightedButton of −1, no button shows as chosen.
        setButtonBackground(button, i == highlightedButton());
        connect(button, &QPushButton::clicked, this, [this, button] { selectLocalCity(button); });
    }
    // A one-pixel line on the row's last pixel: for 5 cities y = 49 − 1 + 120 = 168, the bottom of
    // the 169-high row expandedHeight gives.
    Painted::strip(cell, QRect(0, kRowHeight - 1 + kButtonHeight * ((n + 1) / 2), 2 * width, 1),
                   Utils::colorWithHexString(QStringLiteral("#bfbfbf")), QStringLiteral("cityLine"));
    return cell;
}

void CityListController::didSelectRow(TableView *, const IndexPath &indexPath)
{
    if (indexPath.section == 0)
        tapGpsRow();
    else if (indexPath.section == 1 && indexPath.row >= 0 && indexPath.row < provincesListArray.size())
        tapProvince(indexPath);
}

void CityListController::tapGpsRow()
{
    // A city is offered only once it was found with its id; a failed location chooses nothing.
    if (const std::optional<CityStore::City> located = CityStore::locatedCity())
        takeCity(located->name, located->id);
    // Leaves even when no city was located, choosing nothing.
    leave();
}

void CityListController::tapProvince(const IndexPath &indexPath)
{
    const CityListModel province = *provincesListArray.at(indexPath.row);
    // A municipality is itself the city: no request, no expansion.
    if (province.isMunicipality()) {
        const QString strID = province.municipalityId();
        qCDebug(lcCities).noquote() << QStringLiteral("strID = %1").arg(strID);
        takeCity(province.name, strID);
        leave();
        return;
    }
    cityListArray.clear();
    cityIdArray.clear();
    // Raised before either branch, so an answer still in flight for the earlier expansion goes
    // stale both on collapse and on a switch to another province.
    ++m_cityRequest;
    if (cityListTableView->isEqualToSelectedIndexPath(indexPath)) {
        // Collapsing returns to the no-expansion state, so a later expansion starts from waiting.
        loadCityStatue = -1;
        cityListTableView->shrinkCellWithAnimated(true);
        expansionChanged();
        return;
    }
    // Loading before the rows reload, so the newly expanded row shows its waiting cell.
    loadCityStatue = 0;
    cityListTableView->extendCellAtIndexPath(indexPath, true, false);
    // A row low in the list is brought up: its cities come below its name.
    cityListTableView->scrollExpandedRowToVisible(true);
    expansionChanged();
    // Sent after the expansion, so the row already shows its spinner when the answer comes.
    requestCities(province);
}

void CityListController::requestCities(const CityListModel &province)
{
    // The counter as it stood at sending; the success callback compares it with the current one.
    const int request = m_cityRequest;
    NetworkHelper::send(
        RequestMaker::sharedInstance().getCityForListCity(_netWorkState, province.id), this,
        [this, request](const QVariant &answer) {
            if (request == m_cityRequest)
                requestUserCallBack(answer, kCityList);
        },
        [this](const QString &text, QNetworkReply *reply) { requestOnComplete(QVariant(), text, kCityList, reply); });
}

void CityListController::requestUserCallBack(const QVariant &answer, int requestCode)
{
    // Only city answers are handled here.
    if (requestCode != kCityList)
        return;
    // A failed answer (an error, or a city whose id or name is not one) leaves the row waiting.
    const std::optional<QList<CitySubListModel>> cities = CitySubListModel::citiesOf(answer);
    if (!cities)
        return;
    // constArray keeps the full models; the name and id lists are derived from it index for index.
    constArray = *cities;
    cityListArray.clear();
    cityIdArray.clear();
    for (const CitySubListModel &city : std::as_const(constArray)) {
        cityListArray.append(city.name);
        cityIdArray.append(city.id);
    }
    // Set before the reload, so the expanded row's height and cell switch from waiting to the
    // grid.
    loadCityStatue = 1;
    cityListTableView->reloadData();
    // Scrolled again because the row grew from 80 pixels to the height of its grid.
    cityListTableView->scrollExpandedRowToVisible(true);
}
