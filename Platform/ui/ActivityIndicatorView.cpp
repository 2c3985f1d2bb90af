/*
 * Draws twelve spokes round the centre. While it animates, a timer moves the bright spoke one step
 * every 80 ms. startAnimating and stopAnimating drive the timer and the visibility, and
 * hidesWhenStopped decides whether a stopped indicator shows.
 */
#include "Platform/ui/ActivityIndicatorView.h"

#include <QPainter>
#include <QTimer>
#include <QtMath>

namespace {
constexpr int kSpokes = 12;
constexpr int kStepMs = 80;
} // namespace

ActivityIndicatorView::ActivityIndicatorView(QWidget *parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("ActivityIndicatorView"));
    // Clicks pass through to the row beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(kSize, kSize);
    m_timer->setInterval(kStepMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
    // The indicator starts hidden, since hidesWhenStopped is true until changed.
    setVisible(!m_hidesWhenStopped);
}

void ActivityIndicatorView::startAnimating()
{
    m_animating = true;
    m_timer->start();
    show();
}

void ActivityIndicatorView::stopAnimating()
{
    m_animating = false;
    m_timer->stop();
    if (m_hidesWhenStopped)
        hide();
    update();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    // While animating the indicator stays shown; the new setting applies at the next stop.
    if (!m_animating)
        setVisible(!hides);
}

void ActivityIndicatorView::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ActivityIndicatorView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    QPen pen(m_color, qMax<qreal>(1.5, side / 10.0), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        // The bright spoke is the current step; the ones behind it fade.
        const int behind = (m_step - i + kSpokes) % kSpokes;
        QColor color = m_color;
        color.setAlphaF(m_animating ? qMax(0.15, 1.0 - behind / qreal(kSpokes)) : 0.5);
        pen.setColor(color);
        painter.setPen(pen);
        painter.save();
        painter.rotate(i * 360.0 / kSpokes);
        // Each spoke runs from a pen width inside the edge in to a quarter of the side from the
        // centre.
        painter.drawLine(QPointF(0, -side / 2.0 + pen.widthF()), QPointF(0, -side / 4.0));
        painter.restore();
    }
}
