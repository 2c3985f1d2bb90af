#pragma once
// A modal-like alert over the whole window: title, message, buttons, and optionally one text
// field. It dims the window and takes every touch until a button is chosen.
//
// Button indexes are fixed by the order of creation: the cancel button (when given) is 0, the
// other buttons follow from 1 (from 0 when there is no cancel button), then those added with
// addButtonWithTitle. With two buttons the cancel button sits at the left.
//
// Choosing a button (a tap, or clickButtonAtIndex) reports clickedButtonAtIndex (the handler and
// the signal), closes the alert, reports didDismissWithButtonIndex and deletes it (deleteLater).
// Buttons have the objectName "alertButton<index>"; the title "alertTitle", the message
// "alertMessage", the text field "alertTextField0".
#include "Platform/ui/ButtonOverlay.h"

class QLabel;
class QLineEdit;

class AlertView : public ButtonOverlay
{
    Q_OBJECT
public:
    enum class Style { Default, SecureTextInput, PlainTextInput };
    using ClickHandler = std::function<void(AlertView *alert, int buttonIndex)>;

    // parent: any widget of the window to show over; none means the active window.
    AlertView(const QString &title, const QString &message, const QString &cancelButtonTitle,
              const QStringList &otherButtonTitles, QWidget *parent = nullptr);
    ~AlertView() override;

    int firstOtherButtonIndex() const;                        // -1 without other buttons
    QString message() const { return m_message; }

    Style alertViewStyle() const { return m_style; }
    void setAlertViewStyle(Style style);
    // The text field of an input style (index 0), or nullptr.
    QLineEdit *textFieldAtIndex(int index) const;

    void setClickHandler(ClickHandler handler) { setHandlerOf(this, std::move(handler)); }

    // The box at the foot of the window instead of its middle, as a payment service's sheet
    // comes up: its buttons never lie where a centred alert has just had its own.
    void setAtFoot(bool atFoot);

    // Lays the alert over its window and shows it.
    void show();

    // The alerts showing over the window that holds anyWidget (all windows when null), oldest first.
    static QList<AlertView *> visibleAlerts(QWidget *anyWidget = nullptr) { return visibleOverlays<AlertView>(anyWidget); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void build() override;
    void relayout() override;

    QString m_message;
    Style m_style = Style::Default;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_messageLabel = nullptr;
    QLineEdit *m_field = nullptr;
    bool m_atFoot = false;
};
