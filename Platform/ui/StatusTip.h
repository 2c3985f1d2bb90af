#pragma once
// A one-line tip over the status bar: a black strip over the top 20 points of the window, with
// white centred text and, optionally, a small progress picture running left to right under it.
//
// Each hideAfterDelay() call schedules its own hiding; the first one to fire hides the tip and
// deletes it, so a QPointer to it then reads null.
#include <QPointer>
#include <QWidget>

class QLabel;
class QVariantAnimation;

class StatusTip : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 20;
    static constexpr int kProgressRunMs = 2000;

    // Lies over the top of the window that holds anyWidget; hidden until showText().
    explicit StatusTip(QWidget *anyWidget);
    ~StatusTip() override;

    // A new tip over anyWidget's window, showing the text, hidden again after the seconds.
    static StatusTip *showTip(QWidget *anyWidget, const QString &text, double seconds, bool showProgress = true);

    // With progress, the progress picture runs across the strip again and again.
    void showText(const QString &text, bool showProgress);
    void hideAfterDelay(double seconds);
    void hideTip();

    QLabel *label() const { return m_label; }                 // objectName "statusTipLabel"
    QLabel *progressView() const { return m_progress; }       // objectName "statusTipProgress"
    // The picture that runs (100 x 6 points); a plain light bar when none is set.
    void setProgressImage(const QPixmap &image);

signals:
    void hidden();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QPointer<QWidget> m_window;
    QLabel *m_label;
    QLabel *m_progress;
    QVariantAnimation *m_run;
    bool m_done = false;
};
