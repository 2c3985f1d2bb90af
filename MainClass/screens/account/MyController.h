#pragma once
// The user centre: the logged-in account (avatar, nickname, phone number) over four rows that
// lead to the account settings, the smart cards, the coupon wallet and the service's web site,
// and a row of the two social-login switches; a log-out button at the bottom.
//
// The avatar is changed from the camera or a picture file: saved as Documents/100.jpg and posted
// to the server. It shows the record only while logged in, refreshed at each appearance and on
// "UpDateMyView"; an account change empties it. The log-out puts the login screen in its place.
#include "ui/CommandController.h"
#include "Platform/ui/TableView.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QVariantMap>

class ImagePicker;
class ImageView;
class QCheckBox;
class QLabel;
class QPushButton;

class MyController : public CommandController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    enum Tag { kSettingsTag = 0, kCardsTag = 1, kCouponsTag = 2 };
    static constexpr int kActionSheetTag = 10;
    // A JPEG larger than this is written again at a low quality.
    static constexpr qint64 kMaxFullQualityBytes = 102400;

    explicit MyController(QWidget *parent = nullptr);
    ~MyController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Actions.
    void swapHeadView();
    void pushClickAction(int tag);
    void webUrlClick();
    void qqSwitch(bool on);
    void sinaSwitch(bool on);
    void clickLoginBtn();
    void backClick();
    // "UpDateMyView": the appearance step again.
    void updateView();
    // The action sheet's choice: 0 the camera, 1 the picture files.
    void actionSheetClicked(int tag, int buttonIndex);
    void didFinishPickingImage(const QImage &edited);

    // The picture as the avatar file holds it: JPEG at full quality, or at 0.2 when that is
    // larger than kMaxFullQualityBytes.
    static QByteArray avatarJpeg(const QImage &picture);
    static QString avatarPath();
    // The upload's address: "<base url>/UserAction_saveUpload".
    static QUrl uploadUrl();

    // TableView.
    int numberOfRows(TableView *tableView, int section) override;
    QWidget *cellForRow(TableView *tableView, const IndexPath &indexPath) override;
    int heightForRow(TableView *tableView, const IndexPath &indexPath) override;
    void didEndDisplayingCell(TableView *tableView, QWidget *cell, const IndexPath &indexPath) override;

    // What the avatar button shows.
    QPixmap headImage() const { return m_headImage; }

    // Outlets.
    TableView *myTableView = nullptr;
    ImageView *headView = nullptr;
    QWidget *accountView = nullptr;
    QWidget *STBView = nullptr;
    QWidget *myFavor = nullptr;
    QWidget *webUrlCell = nullptr;
    QWidget *infoCell = nullptr;
    QPointer<QWidget> tittleViewGround;
    QPointer<QLabel> accountNameLabel;
    QPointer<QLabel> accountLabel;
    QPushButton *btnHeadView = nullptr;
    QCheckBox *qqLoginSwitch = nullptr;
    QCheckBox *sinaLoginSwitch = nullptr;
    QPushButton *logoutBtn = nullptr;

    QVariantMap userCenter;
    QImage touXiangIMG;
    QPointer<ImagePicker> imagePicker;

private:
    void loadLayout();
    QWidget *rowCell(const QString &name, const QString &title, int tag);
    void showAccount();
    void setHeadImage(const QPixmap &picture);
    void loadHeadImage(const QUrl &address);
    void upload(const QImage &picture);
    void uploadAnswered(const QString &answerText, const QImage &picture, const QString &userId);

    QList<QWidget *> m_rows;
    // The picture uploaded without an address in the answer, shown until a login brings another
    // record: the user and the address the record had then.
    QPixmap m_uploaded;
    QString m_uploadedUser;
    QString m_uploadedOverUrl;
    QPixmap m_headImage;
};
