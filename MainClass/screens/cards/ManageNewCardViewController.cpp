/*
 * Runs the set-top-box card list. The rows come from the cards in the account record, which is
 * copied each time the screen appears, followed by one last row that holds a reused add button. A
 * held press opens a menu, and the menu opens a rename or delete dialog; the row stays drawn
 * selected while any of these is open. Only one rename or delete is sent at a time. Its answer or
 * failure starts a fresh login, and a successful login reloads the record through viewWillAppear.
 * Each request remembers the account ticket it was sent under, so an answer for an earlier account
 * only clears the busy flag.
 */
#include "screens/cards/ManageNewCardViewController.h"

#include "core/base/Logging.h"
#include "core/account/AccountModel.h"
#include "core/base/NotificationNames.h"
#include "core/base/Utils.h"
#include "core/base/Values.h"
#include "core/cards/CardForm.h"
#include "screens/app/AppDelegate.h"
#include "screens/cards/BindNewCardController.h"
#include "screens/cards/CardCells.h"
#include "service/NetworkHelper.h"
#include "service/RequestMaker.h"
#include "ui/RefreshLogin.h"
#include "ui/ViewParts.h"
#include "Platform/ui/ActionSheet.h"
#include "Platform/ui/AlertView.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/ui/NavigationController.h"

#include <QDebug>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kNetworkTrouble = QStringLiteral("网络不给力，请稍候重试");
}

ManageNewCardViewController::ManageNewCardViewController(QWidget *parent) : CommandController(parent)
{
    setObjectName(QStringLiteral("ManageNewCardViewController"));
}

void ManageNewCardViewController::viewDidLoad()
{
    CommandController::viewDidLoad();
    const int width = 320;
    // Falls back to a 568-pixel height while the screen has not been sized yet.
    const int height = this->height() > 0 ? this->height() : 568;
    const ViewParts::TitleBar bar =
        ViewParts::titleBar(this, width, kTitleHeight, QStringLiteral("backBtn"), QStringLiteral("我的机顶盒"), textTittleColor);
    tittleGroundView = bar.ground;
    tittleGroundView->setAutoFillBackground(true);
    QPalette pal = tittleGroundView->palette();
    pal.setColor(QPalette::Window, Utils::colorWithHexString(QStringLiteral("#ececec")));
    tittleGroundView->setPalette(pal);
    connect(bar.back, &QPushButton::clicked, this, &ManageNewCardViewController::backBtnClick);

    tbView = new TableView(this);
    tbView->setObjectName(QStringLiteral("tbView"));
    tbView->setGeometry(0, kTitleHeight, width, height - kTitleHeight);
    tbView->setDataSource(this);
    tbView->setDelegate(this);
    connect(tbView, &TableView::didLongPress, this, [this](const IndexPath &indexPath) { longPressToDo(indexPath); });

    // The add button is built once and kept hidden here; cellForRow moves it into whichever cell
    // is made for the last row.
    addCardView = new QWidget(this);
    addCardView->setObjectName(QStringLiteral("addCardView"));
    addCardView->resize(width, CardsDetailTableViewCell::kHeight);
    addCardView->hide();
    auto *add = new QPushButton(QStringLiteral("+ 添加机顶盒卡号"), addCardView);
    add->setObjectName(QStringLiteral("addCarsBtn"));
    add->setGeometry(15, 4, 200, 36);
    add->setFlat(true);
    add->setFocusPolicy(Qt::NoFocus);
    add->setStyleSheet(QStringLiteral("QPushButton { color: #0091a8; font-size: 15px; text-align: left; }"));
    connect(add, &QPushButton::clicked, this, &ManageNewCardViewController::addCarsBtnClick);

    tittleGroundView->show();
    tbView->show();
    tbView->reloadData();
    // Another account's cards are never shown: emptied at once, answers on their way dropped.
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::kAccountChanged, [this](const Notification &) {
        userCenter.clear();
        cardID.clear();
        // Forgetting the held row means a dialog still open cannot highlight a row of the new
        // account's list.
        m_heldRow = -1;
        tbView->reloadData();
    });
}

void ManageNewCardViewController::viewWillAppear(bool animated)
{
    CommandController::viewWillAppear(animated);
    AppDelegate *app = AppDelegate::getAppDelegate();
    // When no one is logged in, the previous copy is kept (it may be empty after an account
    // change) and the table is not reloaded.
    if (!app->isUserLogin)
        return;
    // The table reads only this copy, so changes to the app's record appear the next time this
    // method runs.
    userCenter = app->userModel;
    qCDebug(lcCards).noquote() << "cards :" << AccountModel::loggable(userCenter.value(QStringLiteral("cards")));
    tbView->reloadData();
}

void ManageNewCardViewController::backBtnClick()
{
    if (navigationController())
        navigationController()->popViewController(true);
}

void ManageNewCardViewController::addCarsBtnClick()
{
    // Counts the cards in the shown copy; at the limit, a two-second notice appears instead of the
    // bind screen.
    if (AccountModel::cards(userCenter).size() >= CardForm::kMaxCards) {
        showProgressHUD(QStringLiteral("您最多可以绑定五个机顶盒卡号"), 2);
        return;
    }
    if (navigationController())
        navigationController()->pushViewController(new BindNewCardController, true);
}

void ManageNewCardViewController::longPressToDo(const IndexPath &indexPath)
{
    const QList<SmartCardModel> cards = AccountModel::cards(userCenter);
    // An invalid index or the add row (row equal to the card count) stops here, so the add row
    // never gets a menu.
    if (!indexPath.isValid() || indexPath.row >= cards.size())
        return;
    // The card's id and row are stored before the menu opens; send later uses cardID for the
    // rename or delete.
    cardID = cards.at(indexPath.row).id;
    m_heldRow = indexPath.row;
    auto *sheet = new ActionSheet(QStringLiteral("选择"), QStringLiteral("取消"), QString(),
                                  {QStringLiteral("修改"), QStringLiteral("删除")}, this);
    sheet->setObjectName(QStringLiteral("cardMenu"));
    sheet->setTag(kMenuTag);
    sheet->setClickHandler([this](ActionSheet *chosen, int index) { actionSheetClicked(chosen->tag(), index); });
    // Counted before the sheet is shown, so the row is already selected when the menu appears.
    keepRowSelected(sheet);
    sheet->showInView(this);
}

void ManageNewCardViewController::keepRowSelected(QWidget *dialog)
{
    // A counter, not a flag. Menu opens (1), rename dialog opens from the menu (2), menu closes
    // (1), dialog closes (0), and only then is the row drawn unselected.
    ++m_openDialogs;
    showRowSelected(true);
    // The menu's rename or delete dialog opens before the menu closes: the row stays selected
    // until the last of them has gone.
    connect(dialog, &QObject::destroyed, this, [this] {
        if (--m_openDialogs == 0)
            showRowSelected(false);
    });
}

void ManageNewCardViewController::showRowSelected(bool selected)
{
    // Only card rows are visited, which skips the add row. A row whose cell the table has not made
    // returns null, which qobject_cast passes through as null, so the row is skipped.
    const int rows = int(AccountModel::cards(userCenter).size());
    for (int row = 0; row < rows; ++row) {
        if (auto *cell = qobject_cast<CardsDetailTableViewCell *>(tbView->cellForRowAtIndexPath({0, row})))
            cell->setSelected(selected && row == m_heldRow);
    }
}

void ManageNewCardViewController::actionSheetClicked(int tag, int buttonIndex)
{
    // Clicks from any sheet not tagged as the card menu are ignored.
    if (tag != kMenuTag)
        return;
    if (buttonIndex == 0) {
        auto *alert = new AlertView(QStringLiteral("修改"), QStringLiteral(" "), QStringLiteral("取消"), {QStringLiteral("修改")}, this);
        alert->setObjectName(QStringLiteral("renameAlert"));
        keepRowSelected(alert);
        // What is typed is a remark, no secret: shown as it is typed.
        alert->setAlertViewStyle(AlertView::Style::PlainTextInput);
        alert->setTag(kRenameTag);
        alert->setClickHandler([this](AlertView *chosen, int index) {
            QLineEdit *field = chosen->textFieldAtIndex(0);
            // A missing text field yields empty text, which alertViewClicked then drops without
            // sending.
            alertViewClicked(chosen->tag(), index, field ? field->text() : QString());
        });
        alert->show();
    } else if (buttonIndex == 1) {
        auto *alert = new AlertView(QStringLiteral("删除"), QStringLiteral("确认删除"), QStringLiteral("取消"), {QStringLiteral("确定")}, this);
        alert->setObjectName(QStringLiteral("deleteAlert"));
        keepRowSelected(alert);
        alert->setTag(kDeleteTag);
        alert->setClickHandler([this](AlertView *chosen, int index) { alertViewClicked(chosen->tag(), index, QString()); });
        alert->show();
    }
}

void ManageNewCardViewController::alertViewClicked(int tag, int buttonIndex, const QString &text)
{
    // Index 0 is the cancel button; index 1 is the single other button in both dialogs.
    if (buttonIndex != 1)
        return;   // "取消"
    if (tag == kRenameTag) {
        // The length limit is checked first, so an over-long remark gets the notice; an empty one
        // is dropped silently just after.
        if (CardForm::length(text) >= 12) {
            showProgressHUD(QStringLiteral("请限制在5个字左右"), 2);
            return;
        }
        if (text.isEmpty())
            return;
        send(kUpdate, text);
    } else if (tag == kDeleteTag) {
        send(kDelete);
    }
}

void ManageNewCardViewController::send(int requestCode, const QString &remark)
{
    // A rename or delete asked for while another is under way is dropped, not queued. m_busy is
    // cleared only on the paths below or when the following login ends.
    if (m_busy)
        return;
    m_busy = true;
    const RequestMaker &maker = RequestMaker::sharedInstance();
    NetworkRequestPtr request = requestCode == kUpdate ? maker.getSmartCardAction_updateSmartCard(_netWorkState, cardID, remark)
                                                       : maker.getSmartCardAction_deleteSmartCard(_netWorkState, cardID);
    // The ticket for the current account is taken at send time and compared when the answer
    // arrives.
    const int account = AccountModel::accountTicket();
    NetworkHelper::send(
        request, this,
        [this, account](const QVariant &answer) {
            // An answer for an earlier account only clears m_busy: no notice, no login.
            if (AccountModel::isCurrentAccountTicket(account))
                takeAnswer(answer);
            else
                m_busy = false;
        },
        [this, account](const QString &, QNetworkReply *) {
            if (AccountModel::isCurrentAccountTicket(account))
                changeFailed();
            else
                m_busy = false;
        });
}

void ManageNewCardViewController::takeAnswer(const QVariant &answer)
{
    // An answer that is not a map is handled the same way as a network failure.
    if (!Values::isMap(answer)) {
        changeFailed();
        return;
    }
    // Whatever the server says, the login after it brings its list.
    showProgressHUD(Values::shownText(answer, QStringLiteral("msg")), 2);
    relogin();
}

void ManageNewCardViewController::changeFailed()
{
    // The progress notice is hidden first, so it does not sit over the failure dialog.
    hideProgressHUD();
    showAllTextDialog(kNetworkTrouble);
    // The change may have been made before the answer was lost.
    relogin();
}

void ManageNewCardViewController::relogin()
{
    RefreshLogin::Steps steps;
    steps.succeeded = [this](const QVariant &) {
        showStatusTip(true, QStringLiteral("更新成功..."), 2);
        // viewWillAppear recopies the app's account record and reloads the table.
        viewWillAppear(false);
    };
    steps.ended = [this](RefreshLogin::End end) {
        // The login has ended, so a new rename or delete may be sent. Only an end with no answer
        // gets the network dialog.
        m_busy = false;
        if (end == RefreshLogin::End::NoAnswer)
            showAllTextDialog(kNetworkTrouble);
    };
    // If no login was started, m_busy is cleared here; otherwise it would block every later
    // change.
    if (!RefreshLogin::start(this, kLogin, kLoginAgain, steps))
        m_busy = false;
}

int ManageNewCardViewController::numberOfRows(TableView *, int)
{
    // One extra row at the end for the add button.
    return int(AccountModel::cards(userCenter).size()) + 1;
}

int ManageNewCardViewController::heightForRow(TableView *, const IndexPath &)
{
    return CardsDetailTableViewCell::kHeight;
}

int ManageNewCardViewController::heightForHeader(TableView *, int)
{
    return NewCardTableViewCell::kHeight;
}

QWidget *ManageNewCardViewController::viewForHeader(TableView *, int)
{
    // A new header widget is built on each call.
    return new NewCardTableViewCell;
}

QWidget *ManageNewCardViewController::cellForRow(TableView *, const IndexPath &indexPath)
{
    // A new cell is built on each call. Card rows get the card's texts; the row after the last
    // card becomes the add row.
    auto *cell = new CardsDetailTableViewCell;
    const QList<SmartCardModel> cards = AccountModel::cards(userCenter);
    if (indexPath.row < cards.size()) {
        const SmartCardModel &card = cards.at(indexPath.row);
        cell->nameLabel->setText(card.discribe);
        cell->idLabel->setText(card.smartCardID);
        cell->cityId->setText(card.cityName);
        // A reload while the menu or a dialog is open keeps the held row highlighted.
        cell->setSelected(m_openDialogs > 0 && indexPath.row == m_heldRow);
        return cell;
    }
    cell->setObjectName(QStringLiteral("addCardRow"));
    // Reparenting the single add view takes it out of any earlier cell that held it.
    addCardView->setParent(cell);
    addCardView->move(0, 0);
    addCardView->show();
    return cell;
}

void ManageNewCardViewController::didEndDisplayingCell(TableView *, QWidget *cell, const IndexPath &)
{
    // The add row's content outlives the rows that show it.
    if (addCardView && cell->isAncestorOf(addCardView)) {
        // It is hidden and moved back to the screen before the cell goes, so it outlives that
        // cell. Since addCardView is a QPointer, the check also copes with the view having been
        // destroyed.
        addCardView->hide();
        addCardView->setParent(this);
    }
}
