#pragma once
// A list of choices that comes up from the bottom of the window: an optional title, an optional
// destructive button (red), the other buttons, and an optional cancel button set apart at the
// bottom. It dims the window and takes every touch until a button is chosen; a touch outside
// the sheet chooses the cancel button when there is one.
//
// Button indexes: the destructive button (when given) is 0, the other buttons follow, then the
// cancel button (when given), then those added with addButtonWithTitle.
//
// Choosing a button (a tap, or clickButtonAtIndex) reports clickedButtonAtIndex (the handler and
// the signal), closes the sheet, reports didDismissWithButtonIndex and deletes it (deleteLater).
// Buttons have the objectName "actionSheetButton<index>"; the title "actionSheetTitle".
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

class ActionSheet : public QWidget
{
    Q_OBJECT
public:
    using ClickHandler = std::function<void(ActionSheet *sheet, int buttonIndex)>;

    ActionSheet(const QString &title, const QString &cancelButtonTitle, const QString &destructiveButtonTitle,
                const QStringList &otherButtonTitles, QWidget *parent = nullptr);
    ~ActionSheet() override;

    int addButtonWithTitle(const QString &title);
    int numberOfButtons() const { return m_titles.size(); }
    QString buttonTitleAtIndex(int index) const { return m_titles.value(index); }
    int cancelButtonIndex() const { return m_cancelIndex; }            // -1 without one
    int destructiveButtonIndex() const { return m_destructiveIndex; }  // -1 without one
    QPushButton *buttonAtIndex(int index) const { return m_buttons.value(index); }
    QString title() const { return m_title; }

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    void setClickHandler(ClickHandler handler) { m_clickHandler = std::move(handler); }

    // Lays the sheet over the window that holds view and shows it.
    void showInView(QWidget *view);
    bool isShowing() const { return m_showing; }

    void clickButtonAtIndex(int index);
    void dismissWithClickedButtonIndex(int index, bool animated = false);

    // The sheets showing over the window that holds anyWidget (all windows when null).
    static QList<ActionSheet *> visibleSheets(QWidget *anyWidget = nullptr);

signals:
    void clickedButtonAtIndex(int buttonIndex);
    void didDismissWithButtonIndex(int buttonIndex);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void relayout();

    QString m_title;
    QStringList m_titles;
    int m_cancelIndex = -1;
    int m_destructiveIndex = -1;
    int m_tag = 0;
    ClickHandler m_clickHandler;
    QPointer<QWidget> m_host;
    QWidget *m_box = nullptr;
    QLabel *m_titleLabel = nullptr;
    QList<QPushButton *> m_buttons;
    bool m_showing = false;
    bool m_finished = false;
};
