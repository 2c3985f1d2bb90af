#pragma once
// The showing chooser: a sheet that slides in over the screen that hosts it, on which the user
// picks a viewing date, a showing of that date and one of his bound smart cards ("观看客厅"),
// sees the showing's price and confirms. The confirm button's title is the mode: "确认添加" puts
// the showing into the cart, "确认点播" opens the payment screen with that one showing.
//
// Hosting (any CommandController can host it):
//   auto *chooser = new WatchSelectViewController;
//   chooser->view();                       // loads the layout: ensureBtn exists from here on
//   chooser->model = movie; chooser->imageUrl = poster; chooser->moviePrice = priceText;
//   chooser->uithis = host;                // its navigation controller gets what the chooser pushes
//   chooser->setParent(host);
//   chooser->setGeometry(320, 0, 320, chooser->height());   // just off the right edge
//   chooser->show();
//   chooser->ensureBtn->setText(WatchSelectViewController::kAddTitle);
//   chooser->ensureBtn->setIcon(...("sureAdd.png"));
//   chooser->slideIn();
// The chooser slides itself out (hiddenView), and posts "changeNumShopCar" each time it does.
//
// It appears (cards and dates loaded again) when its view first comes on screen and each time
// its host comes back on screen; sliding in and out is no appearance.
#include "core/account/SmartCardModel.h"
#include "ui/CommandController.h"
#include "core/movies/HomePageModel.h"
#include "Platform/ui/CodeReader.h"
#include "Platform/ui/TableView.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

class QLineEdit;
class QPushButton;
class QWidget;

class WatchSelectViewController : public CommandController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    enum RequestCode {
        kCastDates = 100,
        kCastNums = 101,
        kChannelAndCastTime = 110,
        kAddSmartCard = 200,
        kLogin = 400,
        kLoginAgain = 500,
    };
    // The card form's buttons, by their tags.
    enum FormButton { kScanButton = 1, kCityButton = 2, kConfirmButton = 3 };
    // Highlight indexes: the first appearance's, and "none" after a choice above changed.
    static constexpr int kFirstHighlight = 100;
    static constexpr int kNoHighlight = 1000;
    static constexpr int kSlideMs = 500;

    static inline const QString kAddTitle = QStringLiteral("确认添加");
    static inline const QString kOrderTitle = QStringLiteral("确认点播");

    explicit WatchSelectViewController(QWidget *parent = nullptr);
    ~WatchSelectViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The layout of a 568-point-high screen, and of every other height.
    void loadLayout();
    void loadLayout_4();

    // Slides the sheet in from the right (the host's buy buttons).
    void slideIn();
    // Slides it out to x 320 and posts "changeNumShopCar" at once.
    void hiddenView();
    void hiddenKeyBord();

    // The confirm button.
    void ensureAdd();
    // Option buttons; the index of the option.
    void selectDate(int tag);
    void selectTime(int tag);
    void selectCard(int tag);
    // The add row of the card section: opens the card form (fewer than five cards).
    void addCardClickAction();
    // The card form's buttons: scan, city, confirm.
    void btnClickAction(int tag);
    // "newCardCity": the chosen card city into the form.
    void localCity();
    // The reader's "取消", and its result (the first symbol's text into the number field).
    void clickDim();
    void imagePickerController(const QString &text);
    // The card form's field above the keyboard while it is edited.
    void textFieldDidBeginEditing(QLineEdit *textField);
    void textFieldDidEndEditing(QLineEdit *textField);

    void requestUserCallBack(const QVariant &answer, int requestCode) override;
    void requestOnComplete(const QVariant &result, const QString &text, int requestCode, QNetworkReply *request) override;

    // Tables.
    int numberOfSections(TableView *tableView) override;
    int numberOfRows(TableView *tableView, int section) override;
    QWidget *cellForRow(TableView *tableView, const IndexPath &indexPath) override;
    int heightForRow(TableView *tableView, const IndexPath &indexPath) override;
    int heightForHeader(TableView *tableView, int section) override;
    QWidget *viewForHeader(TableView *tableView, int section) override;
    void didEndDisplayingCell(TableView *tableView, QWidget *cell, const IndexPath &indexPath) override;

    // Set by the host before the chooser is shown.
    HomePageModel model;
    QUrl imageUrl;
    QPointer<ViewController> uithis;
    QString moviePrice;   // kept, not shown

    // Outlets.
    TableView *tabView = nullptr;
    QPushButton *ensureBtn = nullptr;
    QPointer<QWidget> addCell;   // the add row the table shows now
    // The card form, kept by the chooser while the table shows it in the add row.
    QPointer<QWidget> addCardView;
    QLineEdit *cardnumTextField = nullptr;
    QLineEdit *cityTextField = nullptr;
    QLineEdit *remarkTextField = nullptr;
    QPointer<CodeReader> _reader;
    QPointer<QPushButton> _clickDism;

    // Selection state.
    QStringList _arrayDate;
    QStringList _arrayTime;
    QList<SmartCardModel> _arrayCard;
    QString dateStr;
    QString timeStr;
    QString selectCardId;      // id of the chosen card (selectCard is its button's action)
    QString cityId;            // the city whose showings are offered
    QString price;             // null: no price
    QString strChannel;
    QString strCastdetailId;
    int dataTag = kFirstHighlight;
    int timeTag = kFirstHighlight;
    int cardTag = 0;
    bool isAddView = false;

    // Lines of option buttons and the row height they take (43 for an empty date or showing list).
    static int optionRowHeight(int count, bool emptyHasText);
    static QRect optionButtonFrame(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What a request was asked for; its answer counts only while the choice it depends on stands.
    struct Asked
    {
        int code = 0;
        QString cityId;
        QString card;
        QString date;
        QString time;
    };

    void buildLayout(int height);
    void send(int requestCode);
    bool stillCurrent(const Asked &asked) const;
    void requestPrice();
    void forgetShowing();
    void chooseCard(int index);
    void addToCart();
    void orderNow();
    bool listsHoldOptions() const;
    void placeOptions(QWidget *cell, const QStringList &titles, int highlight, void (WatchSelectViewController::*action)(int),
                      const QString &namePrefix);
    void takeAnswerMessage(const QVariant &answer);
    void slideTo(int x);
    void buildCardForm();
    void confirmCard();
    void takeAddAnswer(const QVariant &answer, const QString &number);
    void addFailed(const QString &number);
    void relogin(const QString &number, bool added);
    void cardAdded();
    void moveTable(int y);
    int keyboardTop() const;

    int m_inFlight = 0;   // requests sent and not yet answered or failed
    bool m_adding = false;   // an add or its re-login is on the way: confirm sends nothing
    int m_tableY = 0;        // where the table sits when no field is lifted
};
