#pragma once
// The base of every screen of the account, movie, cart and payment screens: network state from
// the reachability monitor, the theme colours, the hairline under the title bar, and the tools
// the screens call on themselves: request dispatch with a request code, the progress HUD with
// timed hiding, the two-second toast, the status-bar tip, time stamps and the cart's loads.
//
// Screens answer their requests in requestUserCallBack(answer, code). A screen that overrides
// requestOnComplete (a failed request) calls this class's version, which hides the progress HUD.
#include "core/base/CommandModel.h"
#include "Platform/ui/ViewController.h"
#include "service/NetworkRequest.h"
#include "service/OnCompleteProtocol.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class QLabel;
class ProgressHUD;
class Reachability;
class StatusTip;

class CommandController : public ViewController, public OnCompleteProtocol
{
    Q_OBJECT
public:
    explicit CommandController(QWidget *parent = nullptr);
    ~CommandController() override;

    void viewDidLoad() override;
    virtual bool shouldAutorotate() const { return false; }

    // Network state.
    void changeNetwork();
    // 0 none, 1 mobile data, 2 Wi-Fi; any other value reads as "4g" and keeps _isNetWork.
    void checkNetWork(int status);

    // Sends a builder request; the answer comes later to listener's requestUserCallBack with the code.
    void getDataFromNetWork(NetworkRequestPtr request, QObject *listener, int requestCode);

    // The screen's one progress HUD (a second call replaces the first). It leaves the title bar
    // usable (uncoveredTop()): back and a tab's own buttons work while a request runs, and a
    // screen left then drops its answer.
    ProgressHUD *showProgressHUD(const QString &text = QString());
    ProgressHUD *showProgressHUD(const QString &text, int ForCloseToSec);
    void hideProgressHUD();
    // Hides the progress HUD shown now once the seconds have passed; a HUD that replaces it in
    // the meantime keeps its own time.
    void closeHideHUD_ToSec(int seconds);
    // A message that outlives the screen showing it: laid over view (the navigation the screen is
    // closing on, once its pop has begun) for its full time, over whichever screen remains.
    static ProgressHUD *showMessageOver(QWidget *view, const QString &text, int seconds);
    // A text-only HUD for two seconds, independent of the progress HUD; several may overlap. It
    // leaves the title bar usable too.
    void showAllTextDialog(const QString &text);
    // The one-line tip over the status bar, gone after the seconds (the first pending removal
    // also ends a later tip).
    void showStatusTip(bool show, const QString &title, int withSec);

    QFont getFont() const;
    // Local time now as "yyyyMMddHHmmss".
    static QString timeStamp();
    // Whole minutes since a stamp of that form, truncated toward zero ("31", "-0" for a stamp a
    // few seconds ahead); "0" for a stamp that cannot be read.
    static QString intervalSinceNow(const QString &stamp);
    // A URL from text percent-escaped as UTF-8 (Chinese and blanks escaped, URL marks kept).
    static QUrl stringContent_ZH_To_URL(const QString &text);

    // The cart (ShopCar): loads the logged-in account's rows, and deletes the rows whose showing
    // has begun before loading.
    void checkDateBase();
    void shopCarDate();
    // Puts the showing into the logged-in account's cart; false, having said why, when it did not
    // (the text dialog for a showing the cart holds already, the HUD when nothing was written).
    bool putInCart(const CommandModel &item);

    // A failed request of this screen: its progress HUD goes (nothing else would hide it).
    void requestOnComplete(const QVariant &result, const QString &text, int requestCode, QNetworkReply *request) override;

    // State the screens read and write.
    QPointer<ProgressHUD> _baseProgRessHUD;
    QString _netWorkState;
    Reachability *_reachability = nullptr;
    bool _isNetWork = false;
    QString _currCity;
    QString _currCityId;
    QPointer<StatusTip> _tipWindow;
    QColor backGroundColor;
    QColor cellBackGroundColor;
    QColor blueColor;
    QColor textTittleColor;
    QLabel *line = nullptr;
    // The band at the top that the HUDs leave uncovered: set by a screen whose title bar does not
    // end at the hairline; otherwise uncoveredTop() takes the hairline's bottom, or nothing where
    // the screen hides the hairline (a panel without a title bar).
    std::optional<int> hudUncoveredTop;
    int uncoveredTop() const;
};
