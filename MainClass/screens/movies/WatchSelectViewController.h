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
//
// What is chosen, and what is asked for it, is held by a ShowingChoice (core/movies/); the
// chooser sends what it asks, hands it the answers and draws it.
#include "core/account/SmartCardModel.h"
#include "ui/CommandController.h"
#include "core/movies/HomePageModel.h"
#include "core/movies/ShowingChoice.h"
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

class WatchSelectViewController : public CommandController,
                                  public TableViewDataSource,
                                  public TableViewDelegate,
                                  private ShowingChoice::Host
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
    static constexpr int kSlideMs = 500;
    // After an add to the cart, the sheet stays this long with its message, then slides away.
    static constexpr int kCloseAfterAddMs = 500;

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

    // The choice, held by one owner that the screen draws. Read-only views of it under the
    // screen's member names, read by its drawing and by tests; every change goes through
    // ShowingChoice.
    const ShowingChoice &choice() const { return m_choice; }
    const QStringList &_arrayDate() const { return m_choice.dates(); }
    const QStringList &_arrayTime() const { return m_choice.showings(); }
    const QList<SmartCardModel> &_arrayCard() const { return m_choice.cards(); }
    const QString &dateStr() const { return m_choice.date(); }
    const QString &timeStr() const { return m_choice.showing(); }
    QString selectCardId() const { return m_choice.cardId(); }   // selectCard is its button's action
    const QString &cityId() const { return m_choice.cityId(); }
    const QString &price() const { return m_choice.price(); }   // null: no price
    const QString &strChannel() const { return m_choice.channel(); }
    const QString &strCastdetailId() const { return m_choice.castdetailId(); }
    // Indexes of the highlighted date, showing and card button; -1 none.
    int dataTag() const { return m_choice.dateIndex(); }
    int timeTag() const { return m_choice.showingIndex(); }
    int cardTag() const { return m_choice.cardIndex(); }
    bool isAddView = false;

    // Lines of option buttons and the row height they take (43 for an empty date or showing list).
    static int optionRowHeight(int count, bool emptyHasText);
    static QRect optionButtonFrame(int index);
    // What a card's button paints: its remark and its city in parentheses, the remark elided where
    // the two are wider than width, the city never.
    static QString cardOptionText(const QFont &font, const QString &remark, const QString &city, int width);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // ShowingChoice::Host
    void ask(const ShowingChoice::Request &request) override;
    void say(const QString &text) override;

    void buildLayout(int height);
    void appear();
    void choiceChanged();
    void addToCart();
    void orderNow();
    void placeOptions(QWidget *cell, const QStringList &titles, int highlight, void (WatchSelectViewController::*action)(int),
                      const QString &namePrefix);
    void slideTo(int x);
    void buildCardForm();
    void confirmCard();
    void takeAddAnswer(const QVariant &answer, const QString &number);
    void addFailed(const QString &number);
    void relogin(const QString &number, bool added);
    void cardAdded();
    void moveTable(int y);
    int keyboardTop() const;

    ShowingChoice m_choice{*this};
    bool m_adding = false;   // an add or its re-login is on the way: confirm sends nothing
    int m_tableY = 0;        // where the table sits when no field is lifted
    int m_tableBottom = 0;   // where it ends, on the confirm bar
};
