#pragma once
// The older showing chooser: a full screen of three choices made through action sheets (a
// viewing date, a showing of that date and a bound card), the channel and price of the chosen
// showing, and two buttons: order now and add to cart. No screen opens it.
//
// A label shows its starting text ("选择点播日期", "选择点播场次", "选择客厅", "无") while nothing
// is chosen. The channel and price belong to the date, showing and card they were asked for: a
// change of any of them drops them and asks again, and an answer that comes after such a change
// is dropped.
#include "ui/CommandController.h"
#include "core/base/CommandModel.h"
#include "core/movies/HomePageModel.h"

#include <QSharedPointer>
#include <QStringList>

class ActionSheet;
class QLabel;
class QPushButton;
struct SmartCardModel;

class WatchViewController : public CommandController
{
    Q_OBJECT
public:
    enum RequestCode {
        kCastDates = 100,
        kCastNums = 101,
        kChannelWithoutCity = 102,
        kChannelAndCastTime = 110,
    };
    enum SheetTag {
        kDateSheet = 10,
        kTimeSheet = 11,
        kCardSheet = 12,
        kBoundCardSheet = 13,
    };
    static inline const QString kNoDate = QStringLiteral("选择点播日期");
    static inline const QString kNoTime = QStringLiteral("选择点播场次");
    static inline const QString kNoCard = QStringLiteral("选择客厅");
    static inline const QString kNoChannel = QStringLiteral("无");

    explicit WatchViewController(QWidget *parent = nullptr);
    ~WatchViewController() override;

    void viewDidLoad() override;

    // Buttons.
    void clickBackBtn();
    void clickBtn1Date();
    void clickBtn2Time();
    void clickBtn3Card();
    void clickBtnOk();
    void clickBtnAddShopCar();
    void actionSheet_clickedButtonAtIndex(ActionSheet *actionSheet, int buttonIndex);

    void requestUserCallBack(const QVariant &answer, int requestCode) override;
    void requestOnComplete(const QVariant &result, const QString &text, int requestCode, QNetworkReply *request) override;

    HomePageModel model;

    // Views.
    QWidget *tittleGroundView = nullptr;
    QPushButton *_btn1Date = nullptr;
    QPushButton *_btn2Time = nullptr;
    QPushButton *_btn3Card = nullptr;
    QPushButton *_btnShopCar = nullptr;
    QPushButton *_btnOk = nullptr;
    QLabel *_label1Date = nullptr;
    QLabel *_label2Time = nullptr;
    QLabel *_label3Card = nullptr;
    QLabel *_labelDesc = nullptr;

    // State.
    QStringList _array1Date;
    QStringList _array2Time;
    QStringList _array3Card;   // titles of the bound-card sheet's buttons
    QString _cityID;
    QString _strChannel;
    QString _selectCard;
    QString _strCastdetailId;
    QString _strPrice;

private:
    struct Asked
    {
        int code = 0;
        QString date;
        QString time;
        QString card;
    };

    void buildViews();
    void send(int requestCode);
    bool stillCurrent(const Asked &asked) const;
    void takeAnswerMessage(const QVariant &answer);
    ActionSheet *showSheet(int tag, const QStringList &titles);
    QList<SmartCardModel> boundCards() const;
    void chooseBoundCard(int index);
    // Channel and price go with the choice they were asked for.
    void clearPrice();
    void requestPrice();
    // The checks of both buttons, in order; false (and said) at the first that fails.
    bool choicesComplete();
    QSharedPointer<CommandModel> chosenItem() const;
    void resetLabels();
    void pushWithoutAnimation(ViewController *screen);
};
