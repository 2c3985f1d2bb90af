#pragma once
// What the account forms (registration, binding, password reset, account settings) share: a
// request of a code is sent once while it is out (a button pressed twice sends one), an answer
// that is no JSON object or a request that fails says "网络不给力，请稍候重试" and hides the progress
// HUD, and the pieces the forms are built of.
#include "ui/CommandController.h"
#include "ui/ViewParts.h"

#include <QSet>

class QLineEdit;
class QPushButton;
class QScrollArea;
class SmsCountdown;

class AccountFormController : public CommandController
{
    Q_OBJECT
public:
    static inline const QString kRetryText = QStringLiteral("网络不给力，请稍候重试");
    static constexpr int kTitleHeight = 64;

    explicit AccountFormController(QWidget *parent = nullptr);

    // False while a request of that code has not been answered yet.
    bool isSending(int requestCode) const { return m_pending.contains(requestCode); }

    void requestOnComplete(const QVariant &result, const QString &text, int requestCode, QNetworkReply *request) override;

protected:
    // Sends the request unless one of the same code is still out; false when nothing was sent.
    bool sendOnce(NetworkRequestPtr request, int requestCode);
    // The same, where an answer with an HTTP status of 500 or above counts as a failed request:
    // what it carries is the server's trouble, not a verdict on the form.
    bool sendOnceFailingOnServerError(NetworkRequestPtr request, int requestCode);
    // An answer came in for the code: true when it is a JSON object the screen can read; for any
    // other the request counts as failed (see requestFailed).
    bool takeAnswer(const QVariant &answer, int requestCode);
    // A request of the code failed (no answer, or none readable): the progress HUD is gone and
    // the retry text shows; the screen adds what it must undo (a countdown).
    virtual void requestFailed(int requestCode) { Q_UNUSED(requestCode); }

    // The answer to an SMS-code request of the registration and binding forms: a refusal shows
    // its message and ends the countdown at once; otherwise it says to look at the messages.
    void takeCodeAnswer(const QVariant &answer, SmsCountdown *countdown);

    // The title bar with its back button.
    ViewParts::TitleBar makeTitleBar(const QString &title, const QString &backName);
    // A scroll area under the title bar holding a form of that height; shown by the screen once
    // its fields are made.
    QScrollArea *makeFormArea(const QString &name, int top, int formHeight);
    static QLineEdit *formField(QWidget *parent, const QString &name, const QString &placeholder, const QRect &frame,
                                bool secret = false);
    QPushButton *formButton(QWidget *parent, const QString &name, const QString &title, const QRect &frame,
                            bool filled = true);
    // Ends editing of any field of the screen (also a tap on a form's background).
    void closeKey();
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSet<int> m_pending;
};
