#pragma once
// What the alert and the action sheet share: a list of titled buttons in a box laid over a whole
// window, which dims the window and takes every touch until a button is chosen.
//
// Choosing a button (a tap, or clickButtonAtIndex) reports clickedButtonAtIndex (the handler and
// the signal), closes the overlay, reports didDismissWithButtonIndex and deletes it (deleteLater).
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QPainter;
class QPushButton;

class ButtonOverlay : public QWidget
{
    Q_OBJECT
public:
    ~ButtonOverlay() override;

    int addButtonWithTitle(const QString &title);
    int numberOfButtons() const { return int(m_titles.size()); }
    QString buttonTitleAtIndex(int index) const { return m_titles.value(index); }
    int cancelButtonIndex() const { return m_cancelIndex; }   // -1 without a cancel button
    QPushButton *buttonAtIndex(int index) const { return m_buttons.value(index); }
    QString title() const { return m_title; }

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    bool isShowing() const { return m_showing; }
    bool isFinished() const { return m_finished; }   // chosen or dismissed: never shows again

    // Acts as a tap on the button: reports it, then closes.
    void clickButtonAtIndex(int index);
    // Closes as if the button had been chosen, without reporting clickedButtonAtIndex.
    void dismissWithClickedButtonIndex(int index, bool animated = false);

signals:
    void clickedButtonAtIndex(int buttonIndex);
    void didDismissWithButtonIndex(int buttonIndex);

protected:
    ButtonOverlay(const QString &title, QWidget *parent);

    // The overlays of type T showing over the window that holds anyWidget (all windows when
    // null), oldest first.
    template<typename T>
    static QList<T *> visibleOverlays(QWidget *anyWidget)
    {
        QList<T *> found;
        for (QWidget *window : windowsOf(anyWidget)) {
            if (auto *self = qobject_cast<T *>(window); self && self->isShowing())
                found.append(self);
            for (QObject *child : window->children()) {
                auto *overlay = qobject_cast<T *>(child);
                if (overlay && overlay->isShowing())
                    found.append(overlay);
            }
        }
        return found;
    }

    // The subclass's handler, called with the chosen index (a copy, so a handler may replace it).
    void setIndexHandler(std::function<void(int)> handler) { m_indexHandler = std::move(handler); }
    // A handler that is given the overlay itself, as its subclass's type.
    template <typename Self>
    void setHandlerOf(Self *self, std::function<void(Self *, int)> handler)
    {
        if (!handler)
            return setIndexHandler(nullptr);
        setIndexHandler([self, handler = std::move(handler)](int index) { handler(self, index); });
    }
    // Follows the size of host, the window the overlay covers.
    void setHost(QWidget *host);
    // The box that holds the texts and the buttons; false when it was there already.
    bool makeBox(const QString &objectName);
    // A centred, wrapping text of the box.
    QLabel *makeBoxText(const QString &objectName, int pixelSize, bool bold = false);
    // A flat button per title, named objectNamePrefix + index, the cancel button bold; those of
    // an earlier build go.
    void makeButtons(const QString &objectNamePrefix, int pixelSize);
    // Builds the overlay and shows it on top; false once it has been closed.
    bool present();
    // Dims the window; the box is painted by the subclass.
    void paintDim(QPainter &painter);

    virtual void build() = 0;
    virtual void relayout() = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

    QString m_title;
    QStringList m_titles;
    int m_cancelIndex = -1;
    QPointer<QWidget> m_host;
    QWidget *m_box = nullptr;
    QList<QPushButton *> m_buttons;

private:
    static QList<QWidget *> windowsOf(QWidget *anyWidget);

    int m_tag = 0;
    std::function<void(int)> m_indexHandler;
    bool m_showing = false;
    bool m_finished = false;
    bool m_pressed = false;   // a press has reached one of the buttons
};
