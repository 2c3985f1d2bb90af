/*
 * Gives the account form screens their shared request bookkeeping and building blocks. m_pending
 * holds the codes of requests still out. sendOnce and sendOnceFailingOnServerError add a code, and
 * it leaves again either in takeAnswer, which the screen's answer handler calls first, or in
 * requestOnComplete on failure. Both failure paths end in requestFailed, so the screen can undo
 * its own state. The builders make a title bar, a scrolling form area, and styled fields and
 * buttons; a tap on a form's background ends editing through eventFilter and closeKey.
 */
#include "screens/account/AccountFormController.h"

#include "core/base/AppConfig.h"
#include "core/base/Values.h"
#include "screens/account/SmsCountdown.h"
#include "Platform/ui/ScrollGesture.h"
#include "service/NetworkHelper.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

AccountFormController::AccountFormController(QWidget *parent) : CommandController(parent) {}

bool AccountFormController::sendOnce(NetworkRequestPtr request, int requestCode)
{
    // A code still in m_pending means an earlier request has had neither an answer nor a failure
    // yet, so this one is dropped.
    if (m_pending.contains(requestCode))
        return false;
    m_pending.insert(requestCode);
    getDataFromNetWork(std::move(request), this, requestCode);
    return true;
}

bool AccountFormController::sendOnceFailingOnServerError(NetworkRequestPtr request, int requestCode)
{
    if (m_pending.contains(requestCode))
        return false;
    m_pending.insert(requestCode);
    NetworkHelper::sendWithStatus(
        std::move(request), this,
        [this, requestCode](const QVariant &answer, int httpStatus) {
            // A status of 500 or more goes down the failure path with text such as "HTTP 503" and
            // no reply, so it frees the code and shows the retry text like a lost request.
            // Anything lower goes to the screen's answer handler.
            if (httpStatus >= 500)
                requestOnComplete({}, QStringLiteral("HTTP %1").arg(httpStatus), requestCode, nullptr);
            else
                requestUserCallBack(answer, requestCode);
        },
        [this, requestCode](const QString &text, QNetworkReply *reply) { requestOnComplete({}, text, requestCode, reply); });
    return true;
}

bool AccountFormController::takeAnswer(const QVariant &answer, int requestCode)
{
    // The code is freed before the check, so even a readable answer lets the same request be sent
    // again.
    m_pending.remove(requestCode);
    if (Values::isMap(answer))
        return true;
    hideProgressHUD();
    showAllTextDialog(kRetryText);
    requestFailed(requestCode);
    return false;
}

void AccountFormController::requestOnComplete(const QVariant &result, const QString &text, int requestCode,
                                              QNetworkReply *request)
{
    // The base class handles the failure first; then the code is freed, so the user can retry at
    // once.
    CommandController::requestOnComplete(result, text, requestCode, request);
    m_pending.remove(requestCode);
    showAllTextDialog(kRetryText);
    requestFailed(requestCode);
}

void AccountFormController::takeCodeAnswer(const QVariant &answer, SmsCountdown *countdown)
{
    const QString msg = Values::shownText(answer, QStringLiteral("msg"));
    // A non-zero error code counts as a refusal: its message stays up and the countdown ends now.
    // Otherwise the hint is added and the HUD closes after two seconds.
    if (!Values::errCodeIsZero(answer)) {
        showProgressHUD(msg, 2);
        countdown->finish();
    } else {
        showProgressHUD(QStringLiteral("%1，请查看短信").arg(msg));
        closeHideHUD_ToSec(2);
    }
    closeKey();
}

ViewParts::TitleBar AccountFormController::makeTitleBar(const QString &title, const QString &backName)
{
    const int width = AppConfig::instance().screenSize().width();
    ViewParts::TitleBar bar = ViewParts::titleBar(this, width, kTitleHeight, backName, title, textTittleColor);
    bar.ground->show();
    // Raised once the bar is built, so it stays on top of the bar widgets just created.
    line->raise();
    return bar;
}

QScrollArea *AccountFormController::makeFormArea(const QString &name, int top, int formHeight)
{
    const QSize screen = AppConfig::instance().screenSize();
    auto *area = new QScrollArea(this);
    area->setObjectName(name);
    area->setGeometry(0, top, screen.width(), screen.height() - top);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *form = new QWidget;
    form->setObjectName(name + QStringLiteral("Content"));
    // The form keeps this fixed height because the area's widgetResizable stays off; any height
    // beyond the visible area is what scrolls.
    form->resize(screen.width(), formHeight);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(form);
    // The filter sees presses on the form itself; eventFilter recognises it by the "Content"
    // suffix given to its name above.
    form->installEventFilter(this);
    // A form taller than the screen follows the finger.
    new ScrollGesture(area, form);
    return area;
}

QLineEdit *AccountFormController::formField(QWidget *parent, const QString &name, const QString &placeholder,
                                            const QRect &frame, bool secret)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    field->setGeometry(frame);
    field->setStyleSheet(QStringLiteral(
        "QLineEdit { background: white; border: 1px solid #dbdbdb; border-radius: 4px; padding: 0 10px; font-size: 15px; }"));
    if (secret) {
        field->setEchoMode(QLineEdit::Password);
        // Besides hiding the echo, these hints ask the input method not to show, predict or keep
        // what is typed.
        field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    }
    // Return leaves the field.
    connect(field, &QLineEdit::returnPressed, field, [field] { field->clearFocus(); });
    return field;
}

QPushButton *AccountFormController::formButton(QWidget *parent, const QString &name, const QString &title,
                                               const QRect &frame, bool filled)
{
    auto *button = new QPushButton(title, parent);
    button->setObjectName(name);
    button->setGeometry(frame);
    button->setFocusPolicy(Qt::NoFocus);
    const QString blue = blueColor.name();
    button->setStyleSheet(filled ? QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px; "
                                                  "font-size: 16px; } QPushButton:disabled { background: #9bc9d1; }")
                                       .arg(blue)
                                 : QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1; "
                                                  "border-radius: 4px; font-size: 14px; }")
                                       .arg(blue));
    return button;
}

bool AccountFormController::eventFilter(QObject *watched, QEvent *event)
{
    // Any watched object whose name ends in "Content" counts as a form background. The event is
    // never swallowed, only passed on to the base filter.
    if (event->type() == QEvent::MouseButtonPress && watched->objectName().endsWith(QStringLiteral("Content")))
        closeKey();
    return CommandController::eventFilter(watched, event);
}

void AccountFormController::closeKey()
{
    // Only a focused widget inside this screen loses focus, so a field in another window is left
    // alone.
    if (QWidget *focused = focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
}
