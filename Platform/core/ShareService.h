#pragma once
// Stand-in of the social-sharing library: registration and the platforms it connects, the share
// sheet and the user-information call.
//
// Neither reaches an outside service: an outcome is the scripted one a test set (used once), or
// what the user answers in the dialog the widget layer installs, or, with neither, a failure. It
// arrives later, on the event loop.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <optional>

class ShareService
{
public:
    enum Platform { SinaWeibo, QZone, QQ, WeChat };

    static ShareService &shared();

    void registerApp(const QString &appKey);
    QString appKey() const { return m_appKey; }

    void connectSinaWeibo(const QString &appKey, const QString &appSecret, const QString &redirectUri);
    void connectQZone(const QString &appId, const QString &appKey);
    void connectQQ(const QString &appId);
    void connectWeChat(const QString &appId, const QString &appSecret);
    bool isConnected(Platform platform) const { return m_connected.contains(platform); }
    QString platformKey(Platform platform) const { return m_connected.value(platform); }

    // A URL returning from a social application: taken when its scheme is one of the connected
    // platforms' schemes.
    bool handleOpenURL(const QUrl &url, const QString &sourceApplication = {}, const QVariant &annotation = {});

    // The user of a platform as its user-information call reports it.
    struct SocialUser
    {
        QString uid;       // empty: no user
        QString nickname;
    };
    struct UserInfoOutcome
    {
        bool success = false;
        SocialUser user;
    };
    using UserInfoResult = std::function<void(bool success, const SocialUser &user)>;
    using UserInfoPrompt = std::function<void(Platform platform, std::function<void(const UserInfoOutcome &)> answer)>;

    // Asks for the user of the platform; result runs once, later, while context exists.
    void getUserInfo(Platform platform, QObject *context, UserInfoResult result);
    void setUserInfoPrompt(UserInfoPrompt prompt) { m_userInfoPrompt = std::move(prompt); }
    // Tests: the outcome of the next user-information call (no prompt shows).
    std::optional<UserInfoOutcome> userInfoScript;

    void reset();  // tests
    QUrl lastOpenedURL;  // what it was last handed, for tests

    // The share sheet: the user picks one of the listed platforms and shares the content to it.
    // Platform codes of the sheet, as the library numbers them.
    enum ShareType { ShareTypeSinaWeibo = 1, ShareTypeQQSpace = 6, ShareTypeWeixiSession = 22, ShareTypeWeixiTimeline = 23 };
    enum ResponseState { ResponseStateBegin, ResponseStateSuccess, ResponseStateFail, ResponseStateCancel };
    enum class MediaType { Text, Image, News };

    // What one platform gets instead of the general content.
    struct ShareUnit
    {
        QString content;
        QString title;
        QString url;
        QByteArray image;   // PNG; empty: no picture
        MediaType mediaType = MediaType::News;
    };
    struct ShareContent
    {
        QString content;
        QString defaultContent;
        QString description;
        QString title;
        QString url;
        QByteArray image;   // PNG
        MediaType mediaType = MediaType::News;
        QHash<int, ShareUnit> units;   // by platform code
    };
    struct ShareOptions
    {
        QString title;
        QList<int> oneKeyShareList;
    };
    using ShareResult = std::function<void(int platform, ResponseState state, const QString &error)>;
    // Shows the sheet over container (a widget) and calls result with the outcome.
    using SheetPresenter = std::function<void(QObject *container, const QList<int> &shareList,
                                              const ShareContent &content, const ShareOptions &options,
                                              const ShareResult &result)>;

    // The outcome comes later, on the main loop, and not at all once container is gone. With a
    // scripted outcome no sheet shows; without one and without a sheet the share fails.
    void showShareActionSheet(QObject *container, const QList<int> &shareList, const ShareContent &content,
                              const ShareOptions &options, ShareResult result);
    // The widget layer's sheet (Platform/ui/ShareSheet.h installs it).
    void setSheetPresenter(SheetPresenter presenter) { m_sheetPresenter = std::move(presenter); }
    // A platform's name as the sheet shows it ("微信好友", "微信朋友圈", "QQ空间", "新浪微博").
    static QString platformName(int shareType);

    // Tests: the next sheet's outcome, taken by that sheet.
    struct ScriptedShare
    {
        int platform = ShareTypeWeixiSession;
        ResponseState state = ResponseStateSuccess;
        QString error;
    };
    std::optional<ScriptedShare> script;
    // The last sheet asked for, for tests.
    QList<int> lastShareList;
    ShareContent lastShareContent;
    ShareOptions lastShareOptions;

private:
    SheetPresenter m_sheetPresenter;
    QString m_appKey;
    QHash<int, QString> m_connected;  // platform -> its application id or key
    UserInfoPrompt m_userInfoPrompt;
    QString schemeOf(Platform platform) const;
};
