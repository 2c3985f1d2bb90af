#pragma once
// The small turning indicator of a row that waits for something: twelve spokes, one of them
// bright, going round while it animates. Hidden while stopped unless told otherwise.
#include <QColor>
#include <QWidget>

class QTimer;

class ActivityIndicatorView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSize = 20;

    explicit ActivityIndicatorView(QWidget *parent = nullptr);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *m_timer;
    int m_step = 0;
    bool m_animating = false;
    bool m_hidesWhenStopped = true;
    QColor m_color = QColor(0x80, 0x80, 0x80);
};
