#pragma once
// The activities tab: the service's activities in the current city, highest sort key first, each
// with its picture, name and "ended" mark. The list is asked anew each time the tab comes on
// screen and emptied each time it leaves; a tap opens the activity's large picture.
#include "ui/CommandController.h"
#include "Platform/ui/TableView.h"

#include <QVariantList>

class QLabel;
class QPushButton;

class ActivityViewController : public CommandController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    enum RequestCode {
        kActivityList = 100,
    };

    explicit ActivityViewController(QWidget *parent = nullptr);
    ~ActivityViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void requestUserCallBack(const QVariant &answer, int requestCode) override;
    void requestOnComplete(const QVariant &result, const QString &text, int requestCode, QNetworkReply *request) override;

    // The account button.
    void logInBtnClick();

    // Tables.
    int numberOfSections(TableView *tableView) override;
    int numberOfRows(TableView *tableView, int section) override;
    QWidget *cellForRow(TableView *tableView, const IndexPath &indexPath) override;
    int heightForRow(TableView *tableView, const IndexPath &indexPath) override;
    void didSelectRow(TableView *tableView, const IndexPath &indexPath) override;

    // What a failed list shows.
    static QString networkFailedText();
    static QString loadFailedText();

    QVariantList activityArray;

    // Views.
    QWidget *tittleGroundView = nullptr;
    TableView *activityTableView = nullptr;
    QLabel *notificationLabel = nullptr;
    QPushButton *loginButton = nullptr;

private:
    void buildViews();
    void requestList();

    // Each appearance asks anew; an answer to an earlier one, or one that comes after the tab
    // left, is dropped, so that the list never shows another visit's or another city's.
    int m_visit = 0;
    bool m_onScreen = false;
};
