/*
 * A status strip widget parented to the window that holds the given widget, built hidden with a
 * label and a progress picture. showText sets the text and starts or stops a looping animation
 * that moves the picture from x 0 to the window's width. hideAfterDelay schedules hideTip, which
 * takes effect once (m_done), emits hidden and deletes the tip. A filter on the window keeps the
 * strip as wide as the window and raises it above newly added children.
 */
#include "Platform/ui/StatusTip.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

namespace {
QPixmap defaultProgressImage()
{
    // A 100 x 6 bar fading from transparent white at the left to mostly opaque white at the right.
    QPixmap image(100, 6);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 100, 0);
    gradient.setColorAt(0, QColor(255, 255, 255, 0));
    gradient.setColorAt(1, QColor(255, 255, 255, 200));
    painter.fillRect(image.rect(), gradient);
    return image;
}
} // namespace

// A null anyWidget gives a top-level tip with no window to watch, 320 points wide.
StatusTip::StatusTip(QWidget *anyWidget)
    : QWidget(anyWidget ? anyWidget->window() : nullptr), m_window(anyWidget ? anyWidget->window() : nullptr),
      m_label(new QLabel(this)), m_progress(new QLabel(this)), m_run(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("StatusTip"));
    // Without auto-fill, the black Window colour set below would not be painted.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    m_label->setObjectName(QStringLiteral("statusTipLabel"));
    // Tips carry server messages: shown as they are, never read as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_progress->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    QPalette labelPal = m_label->palette();
    labelPal.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(labelPal);
    QFont font = m_label->font();
    font.setPixelSize(13);
    m_label->setFont(font);

    m_progress->setObjectName(QStringLiteral("statusTipProgress"));
    m_progress->setPixmap(defaultProgressImage());
    m_progress->setScaledContents(true);
    // y 14 plus the height of 6 puts the picture on the strip's bottom edge (14 + 6 = 20).
    m_progress->setGeometry(0, 14, 100, 6);
    m_progress->hide();

    m_run->setDuration(kProgressRunMs);
    // -1 repeats the run until stop().
    m_run->setLoopCount(-1);
    connect(m_run, &QVariantAnimation::valueChanged, this, [this](const QVariant &x) { m_progress->move(x.toInt(), 14); });

    // Hidden before the filter goes on, so nothing shows until showText().
    QWidget::hide();
    if (m_window)
        m_window->installEventFilter(this);
    place();
}

StatusTip::~StatusTip() = default;

StatusTip *StatusTip::showTip(QWidget *anyWidget, const QString &text, double seconds, bool showProgress)
{
    auto *tip = new StatusTip(anyWidget);
    tip->showText(text, showProgress);
    tip->hideAfterDelay(seconds);
    return tip;
}

void StatusTip::setProgressImage(const QPixmap &image)
{
    if (!image.isNull())
        m_progress->setPixmap(image);
}

void StatusTip::place()
{
    // Falls back to 320 when there is no window or it has been deleted.
    const int width = m_window ? m_window->width() : 320;
    setGeometry(0, 0, width, kHeight);
    m_label->setGeometry(0, 0, width, kHeight);
    // The run spans the current width, so after a resize the picture still crosses the whole
    // strip; at width 375 it moves from 0 to 375 in 2000 ms.
    m_run->setStartValue(0);
    m_run->setEndValue(width);
    raise();
}

void StatusTip::showText(const QString &text, bool showProgress)
{
    // Once hideTip has run, deletion is pending and the tip is not shown again.
    if (m_done)
        return;
    m_label->setText(text);
    if (showProgress) {
        // Each call restarts the run from the left edge.
        m_progress->move(0, 14);
        m_progress->show();
        m_run->stop();
        m_run->start();
    } else {
        m_run->stop();
        m_progress->hide();
    }
    place();
    show();
}

void StatusTip::hideAfterDelay(double seconds)
{
    // Negative delays clamp to 0, and 1.5 s becomes 1500 ms; the timer is bound to this tip, so it
    // does not fire after the tip is deleted.
    QTimer::singleShot(qMax(0, int(seconds * 1000)), this, &StatusTip::hideTip);
}

void StatusTip::hideTip()
{
    if (m_done)
        return;
    // Later timers and calls then return at once.
    m_done = true;
    m_run->stop();
    hide();
    // hidden is emitted before deleteLater, so receivers can still read the tip.
    emit hidden();
    deleteLater();
}

bool StatusTip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Resize)
            place();
        else if (event->type() == QEvent::ChildAdded && !m_done)
            raise();   // stays over whatever the window shows next
    }
    // Events are only observed here and are passed on unchanged.
    return QWidget::eventFilter(watched, event);
}
