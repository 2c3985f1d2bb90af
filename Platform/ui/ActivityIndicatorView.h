#pragma once
// The turning activity indicator: twelve spokes that fade round a circle, in one colour (white by
// default). It turns while animating and is hidden when stopped.
#include <QColor>
#include <QWidget>

class QTimer;

class ActivityIndicatorView : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityIndicatorView(QWidget *parent = nullptr);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    // The spoke drawn brightest, 0 to 11; it moves on twelve times a second while animating.
    int step() const { return m_step; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *m_timer;
    QColor m_color = Qt::white;
    int m_step = 0;
};
