/*
 * Covers a view, below m_uncoveredTop, with a child widget. boxRect computes the box from the mode
 * and the label text; relayout uses it to place the label, and paintEvent uses it to draw the box
 * and spinner. show and hide set m_showing at once and fade through a temporary opacity effect
 * driven by m_fade. finishHide completes a hide: it stops the spinner, emits wasHidden and, when
 * m_removeOnHide is set, deletes the HUD. An event filter on the view re-covers it on each resize.
 */
#include "Platform/ui/ProgressHUD.h"

#include "Platform/ui/Animations.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

namespace {
constexpr int kMargin = 20;
constexpr int kSpinnerSize = 37;
constexpr int kMaxLabelWidth = 220;
} // namespace

ProgressHUD::ProgressHUD(QWidget *view)
    : QWidget(view), m_view(view), m_label(new QLabel(this)), m_spinTimer(new QTimer(this)), m_delayTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("ProgressHUD"));
    m_label->setObjectName(QStringLiteral("hudLabel"));
    // Messages often come from the server: shown as they are, never read as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(pal);
    QFont font = m_label->font();
    font.setPixelSize(16);
    font.setBold(true);
    m_label->setFont(font);
    m_label->hide();

    // 80 ms per 30° step makes a full turn in 12 ticks, or 0.96 s.
    m_spinTimer->setInterval(80);
    connect(m_spinTimer, &QTimer::timeout, this, [this] {
        m_spinAngle = (m_spinAngle + 30) % 360;
        // Only the box is repainted on each tick.
        update(boxRect());
    });
    m_delayTimer->setSingleShot(true);
    // The delayed hide uses the animation flag stored by hideAfterDelay; hide stops this timer.
    connect(m_delayTimer, &QTimer::timeout, this, [this] { hide(m_delayAnimated); });

    // The widget is hidden directly, leaving m_showing false until show(bool).
    QWidget::hide();
    if (view)
        view->installEventFilter(this);
    cover();
}

void ProgressHUD::cover()
{
    if (m_view)
        setGeometry(m_view->rect().adjusted(0, qMin(m_uncoveredTop, m_view->height()), 0, 0));
    relayout();
}

void ProgressHUD::setUncoveredTop(int height)
{
    // A negative band counts as 0.
    m_uncoveredTop = qMax(0, height);
    cover();
}

ProgressHUD::~ProgressHUD() = default;

ProgressHUD *ProgressHUD::showHUDAddedTo(QWidget *view, bool animated)
{
    auto *hud = new ProgressHUD(view);
    hud->show(animated);
    return hud;
}

ProgressHUD *ProgressHUD::HUDForView(QWidget *view)
{
    if (!view)
        return nullptr;
    const QObjectList children = view->children();
    // The list is walked from the end, so the most recently added HUD that is showing wins.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto *hud = qobject_cast<ProgressHUD *>(*it);
        // A HUD that is fading out has m_showing false and is skipped.
        if (hud && hud->isShowing())
            return hud;
    }
    return nullptr;
}

bool ProgressHUD::hideHUDForView(QWidget *view, bool animated)
{
    ProgressHUD *hud = HUDForView(view);
    if (!hud)
        return false;
    // Removal is forced on, even if the caller had turned it off.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(animated);
    return true;
}

void ProgressHUD::setMode(Mode mode)
{
    m_mode = mode;
    // The spinner runs only in Indeterminate mode while showing; switching to Text stops it.
    if (m_mode != Mode::Indeterminate)
        m_spinTimer->stop();
    else if (m_showing)
        m_spinTimer->start();
    relayout();
}

QString ProgressHUD::labelText() const
{
    return m_label->text();
}

void ProgressHUD::setLabelText(const QString &text)
{
    m_label->setText(text);
    relayout();
}

void ProgressHUD::show(bool animated)
{
    // stop() does not emit finished, so an interrupted fade-out never reaches finishHide and the
    // HUD stays.
    if (m_fade) {
        m_fade->stop();
        m_fade->deleteLater();
        m_fade = nullptr;
    }
    m_showing = true;
    cover();
    raise();
    QWidget::show();
    if (m_mode == Mode::Indeterminate)
        m_spinTimer->start();
    // Removing any effect left from a stopped fade makes the HUD fully opaque at once.
    if (!animated || !Animations::enabled()) {
        setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0.0);
    setGraphicsEffect(effect);
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(kFadeMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QVariantAnimation::valueChanged, effect, [effect](const QVariant &v) { effect->setOpacity(v.toDouble()); });
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        m_fade->deleteLater();
        m_fade = nullptr;
        setGraphicsEffect(nullptr);
    });
    m_fade->start();
}

void ProgressHUD::hide(bool animated)
{
    // A second hide is ignored. m_showing drops at once, so HUDForView skips this HUD during its
    // fade.
    if (!m_showing)
        return;
    m_showing = false;
    m_delayTimer->stop();
    if (m_fade) {
        m_fade->stop();
        m_fade->deleteLater();
        m_fade = nullptr;
    }
    // A hidden widget has nothing to fade, so the hide completes at once.
    if (!animated || !Animations::enabled() || !isVisible()) {
        finishHide();
        return;
    }
    // An effect still present means a fade-in was cut short; the fade-out starts from its opacity
    // (say 0.4) and still takes the full kFadeMs.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(1.0);
        setGraphicsEffect(effect);
    }
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(kFadeMs);
    m_fade->setStartValue(effect->opacity());
    m_fade->setEndValue(0.0);
    connect(m_fade, &QVariantAnimation::valueChanged, effect, [effect](const QVariant &v) { effect->setOpacity(v.toDouble()); });
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        m_fade->deleteLater();
        m_fade = nullptr;
        finishHide();
    });
    m_fade->start();
}

void ProgressHUD::hideAfterDelay(double seconds, bool animated)
{
    m_delayAnimated = animated;
    // Seconds become milliseconds: 1.5 gives 1500. A negative delay gives 0 and fires on the next
    // event-loop pass.
    m_delayTimer->start(qMax(0, int(seconds * 1000)));
}

void ProgressHUD::finishHide()
{
    m_spinTimer->stop();
    QWidget::hide();
    setGraphicsEffect(nullptr);
    // Emitted before deleteLater, so receivers still see a live HUD.
    emit wasHidden();
    if (m_removeOnHide)
        deleteLater();
}

QRect ProgressHUD::boxRect() const
{
    const bool spinner = m_mode == Mode::Indeterminate;
    const bool hasText = !m_label->text().isEmpty();
    QSize labelSize;
    if (hasText) {
        // Text wraps within kMaxLabelWidth (220 px); the 1000 px height only bounds the
        // measurement.
        const QRect r = m_label->fontMetrics().boundingRect(QRect(0, 0, kMaxLabelWidth, 1000),
                                                            Qt::AlignCenter | Qt::TextWordWrap, m_label->text());
        labelSize = r.size();
    }
    // Example: a spinner alone gives w = h = 37 + 40 = 77. A spinner with a 200×20 text gives w =
    // 240 and h = 40 + 37 + 20 + 8 = 105. Text mode with a 100×20 text gives 140×60.
    int w = qMax(spinner ? kSpinnerSize : 0, labelSize.width()) + 2 * kMargin;
    int h = 2 * kMargin + (spinner ? kSpinnerSize : 0) + (hasText ? labelSize.height() : 0) + (spinner && hasText ? 8 : 0);
    if (spinner) {
        // The indicator's box is at least square.
        w = qMax(w, h);
        // Height is raised toward the width but never past 100. In the 240×105 example, h stays
        // 105.
        h = qMax(h, qMin(w, 100));
    }
    // The box is centred in the covered area.
    return QRect((width() - w) / 2, (height() - h) / 2, w, h);
}

void ProgressHUD::relayout()
{
    const QRect box = boxRect();
    const bool hasText = !m_label->text().isEmpty();
    m_label->setVisible(hasText);
    if (!hasText)
        return;
    const QRect r = m_label->fontMetrics().boundingRect(QRect(0, 0, kMaxLabelWidth, 1000),
                                                        Qt::AlignCenter | Qt::TextWordWrap, m_label->text());
    const int labelHeight = r.height();
    // Under a spinner, the label sits against the bottom margin (box.bottom() + 1 is the bottom
    // edge); in Text mode it is centred vertically.
    const int y = m_mode == Mode::Indeterminate ? box.bottom() + 1 - kMargin - labelHeight
                                                : box.top() + (box.height() - labelHeight) / 2;
    // The label is inset by 10 px on each side, so a 240-wide box gives a 220-wide label.
    m_label->setGeometry(box.left() + kMargin / 2, y, box.width() - kMargin, labelHeight);
}

void ProgressHUD::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect box = boxRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 204));
    // Alpha 204 of 255 makes the box 80% black.
    painter.drawRoundedRect(box, 10, 10);
    if (m_mode != Mode::Indeterminate)
        return;
    const bool hasText = !m_label->text().isEmpty();
    // With text, the spinner sits in the top part of the box; without text, it sits at the centre.
    // The +0.5 centres it on a pixel.
    const QPointF centre(box.center().x() + 0.5,
                         hasText ? box.top() + kMargin + kSpinnerSize / 2.0 : box.center().y() + 0.5);
    painter.translate(centre);
    painter.rotate(m_spinAngle);
    // Twelve spokes 30° apart, with alpha rising from 0.25 to 1.0. Rotating everything by
    // m_spinAngle on each tick moves the bright spoke around.
    for (int i = 0; i < 12; ++i) {
        QColor c(Qt::white);
        c.setAlphaF(0.25 + 0.75 * (i / 11.0));
        painter.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
        // Each spoke runs from 16.5 px to 9.25 px out from the centre.
        painter.drawLine(QPointF(0, -kSpinnerSize / 2.0 + 2), QPointF(0, -kSpinnerSize / 4.0));
        painter.rotate(30);
    }
}

void ProgressHUD::mousePressEvent(QMouseEvent *event)
{
    // The view under the HUD takes no touches while it is shown.
    event->accept();
}

void ProgressHUD::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

bool ProgressHUD::eventFilter(QObject *watched, QEvent *event)
{
    // The base result is returned, so the view still receives its own resize.
    if (watched == m_view && event->type() == QEvent::Resize)
        cover();
    return QWidget::eventFilter(watched, event);
}
