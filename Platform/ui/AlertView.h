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
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class AlertView : public QWidget
{
    Q_OBJECT
public:
    enum class Style { Default, SecureTextInput, PlainTextInput };
    using ClickHandler = std::function<void(AlertView *alert, int buttonIndex)>;

    // parent: any widget of the window to show over; none means the active window.
    AlertView(const QString &title, const QString &message, const QString &cancelButtonTitle,
              const QStringList &otherButtonTitles, QWidget *parent = nullptr);
    ~AlertView() override;

    int addButtonWithTitle(const QString &title);
    int numberOfButtons() const { return m_titles.size(); }
    QString buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return m_cancelIndex; }   // -1 without a cancel button
    int firstOtherButtonIndex() const;                        // -1 without other buttons
    QPushButton *buttonAtIndex(int index) const;

    QString title() const { return m_title; }
    QString message() const { return m_message; }

    Style alertViewStyle() const { return m_style; }
    void setAlertViewStyle(Style style);
    // The text field of an input style (index 0), or nullptr.
    QLineEdit *textFieldAtIndex(int index) const;

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    void setClickHandler(ClickHandler handler) { m_clickHandler = std::move(handler); }

    // Lays the alert over its window and shows it.
    void show();
    bool isShowing() const { return m_showing; }

    // Acts as a tap on the button: reports it, then closes.
    void clickButtonAtIndex(int index);
    // Closes as if the button had been chosen, without reporting clickedButtonAtIndex.
    void dismissWithClickedButtonIndex(int index, bool animated = false);

    // The alerts showing over the window that holds anyWidget (all windows when null), oldest first.
    static QList<AlertView *> visibleAlerts(QWidget *anyWidget = nullptr);

signals:
    void clickedButtonAtIndex(int buttonIndex);
    void didDismissWithButtonIndex(int buttonIndex);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void build();
    void relayout();

    QString m_title;
    QString m_message;
    QStringList m_titles;
    int m_cancelIndex = -1;
    int m_tag = 0;
    Style m_style = Style::Default;
    ClickHandler m_clickHandler;
    QPointer<QWidget> m_host;
    QWidget *m_box = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_messageLabel = nullptr;
    QLineEdit *m_field = nullptr;
    QList<QPushButton *> m_buttons;
    bool m_showing = false;
    bool m_finished = false;
};
