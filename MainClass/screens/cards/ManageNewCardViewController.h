#pragma once
// The smart cards bound to the account: the list from the account record, a row to add one (at
// most five), and on a press held on a card a menu to give it a new remark or delete it. After
// every change the screen logs in again with the stored login, whose answer brings the server's
// list. An account change empties the list and drops the answers asked for the account before.
#include "ui/CommandController.h"
#include "Platform/ui/TableView.h"

#include <QPointer>
#include <QVariantMap>

class QPushButton;

class ManageNewCardViewController : public CommandController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    enum RequestCode { kUpdate = 301, kDelete = 302, kLogin = 400, kLoginAgain = 500 };
    enum Tag { kMenuTag = 10, kRenameTag = 100, kDeleteTag = 200 };
    static constexpr int kTitleHeight = 64;

    explicit ManageNewCardViewController(QWidget *parent = nullptr);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void backBtnClick();
    void addCarsBtnClick();
    // A press held on the table: the card menu for the card under it.
    void longPressToDo(const IndexPath &indexPath);
    void actionSheetClicked(int tag, int buttonIndex);
    void alertViewClicked(int tag, int buttonIndex, const QString &text);

    int numberOfRows(TableView *tableView, int section) override;
    QWidget *cellForRow(TableView *tableView, const IndexPath &indexPath) override;
    int heightForRow(TableView *tableView, const IndexPath &indexPath) override;
    int heightForHeader(TableView *tableView, int section) override;
    QWidget *viewForHeader(TableView *tableView, int section) override;
    void didEndDisplayingCell(TableView *tableView, QWidget *cell, const IndexPath &indexPath) override;

    QVariantMap userCenter;   // the account record as last shown
    QString cardID;           // id of the card last chosen by a press held on it

    QWidget *tittleGroundView = nullptr;
    TableView *tbView = nullptr;
    QPointer<QWidget> addCardView;   // the add row's content, kept across reloads

private:
    // The row a press was held on shows selected while its menu and the dialog after it are open.
    void keepRowSelected(QWidget *dialog);
    void showRowSelected(bool selected);
    void send(int requestCode, const QString &remark = {});
    void takeAnswer(const QVariant &answer);
    void changeFailed();
    void relogin();

    bool m_busy = false;   // a rename or delete, or the login after it, is on the way
    int m_heldRow = -1;     // the row the open menu or dialog acts on
    int m_openDialogs = 0;
};
