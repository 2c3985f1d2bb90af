#include "platform/ActivityIndicatorView.h"

#include <QPainter>
#include <QTimer>

ActivityIndicatorView::ActivityIndicatorView(QWidget *parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer->setInterval(1000 / 12);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
    hide();
}

void ActivityIndicatorView::startAnimating()
{
    m_timer->start();
    show();
}

void ActivityIndicatorView::stopAnimating()
{
    m_timer->stop();
    hide();
}

bool ActivityIndicatorView::isAnimating() const
{
    return m_timer->isActive();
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
    const qreal radius = qMin(width(), height()) / 2.0;
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(30.0 * (m_step + 1));
    for (int i = 0; i < 12; ++i) {
        QColor c = m_color;
        c.setAlphaF(0.25 + 0.75 * (i / 11.0));
        painter.setPen(QPen(c, qMax(2.0, radius / 5), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -radius + 2), QPointF(0, -radius / 2));
        painter.rotate(30);
    }
}
