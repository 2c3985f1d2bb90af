/*
 * Gives a widget app a touch-phone look. It provides a Fusion-based proxy style that draws no
 * focus frames and turns scroll bars into thin transient indicators, loads Qt's own Chinese
 * (China) translations, warms up fonts on a pool thread, and reshapes a file dialog to sit inside
 * a window. NoKeyboardFocus is a scoped guard that the style's drawing overrides use to hide the
 * keyboard-focus flag while the base style paints. apply and prepareFonts act once and need an
 * application object first.
 */
#include "Platform/ui/PhoneLooks.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLayout>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionSlider>
#include <QStyleFactory>
#include <QThreadPool>
#include <QTranslator>

namespace {

constexpr int kIndicatorWidth = 6;
constexpr int kIndicatorMinLength = 24;

// A touch is no keyboard: while a control is drawn, its focus never counts as moved by the
// keyboard, which is when styles draw focus frames and outlines.
class NoKeyboardFocus
{
public:
    // The const option is edited in place for one draw and restored whole by the destructor, so
    // the caller gets its option back unchanged; a null option is passed through.
    explicit NoKeyboardFocus(const QStyleOption *option)
        : m_option(const_cast<QStyleOption *>(option)), m_state(option ? option->state : QStyle::State_None)
    {
        if (m_option)
            m_option->state &= ~QStyle::State_KeyboardFocusChange;
    }
    ~NoKeyboardFocus()
    {
        if (m_option)
            m_option->state = m_state;
    }
    // Not copyable, so the saved state is written back exactly once.
    NoKeyboardFocus(const NoKeyboardFocus &) = delete;
    NoKeyboardFocus &operator=(const NoKeyboardFocus &) = delete;

private:
    QStyleOption *m_option;
    QStyle::State m_state;
};

class PhoneStyle : public QProxyStyle
{
public:
    PhoneStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override
    {
        // Focus rectangles are never drawn, whoever asks for them.
        if (element == PE_FrameFocusRect)
            return;
        const NoKeyboardFocus touch(option);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override
    {
        const NoKeyboardFocus touch(option);
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    // A scroll bar is its slider alone: a thin rounded bar, no groove, no arrows.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_ScrollBar || !bar) {
            const NoKeyboardFocus touch(option);
            return QProxyStyle::drawComplexControl(control, option, painter, widget);
        }
        // An empty range has nothing to scroll, so no indicator is drawn.
        if (bar->maximum <= bar->minimum)
            return;
        const bool horizontal = bar->orientation == Qt::Horizontal;
        QRect slider = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
        // Trims the slider to a 3-pixel bar inside the 6-pixel extent, 2 pixels short at each end:
        // for a horizontal bar, top + 2 and bottom − 1; the 1.5 radius below rounds the ends
        // fully.
        slider = horizontal ? slider.adjusted(2, kIndicatorWidth - 4, -2, -1) : slider.adjusted(kIndicatorWidth - 4, 2, -1, -2);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0, 0, 0, 110));
        painter->drawRoundedRect(slider, 1.5, 1.5);
        painter->restore();
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                         const QWidget *widget) const override
    {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_ScrollBar || !bar)
            return QProxyStyle::subControlRect(control, option, part, widget);
        const QRect r = bar->rect;
        const bool horizontal = bar->orientation == Qt::Horizontal;
        const int length = horizontal ? r.width() : r.height();
        // 64-bit, so a range near the whole int span does not overflow when pageStep is added.
        const qint64 range = qint64(bar->maximum) - bar->minimum;
        // The slider takes the share of the length that one page is of the whole: a 200-pixel bar
        // with range 800 and page step 200 gives 200 × 200 / 1000 = 40; range 0 gives the full
        // length.
        int sliderLength = range > 0 ? int(qint64(length) * bar->pageStep / (range + bar->pageStep)) : length;
        // At least 24 pixels, or the whole bar when it is shorter, so the lower bound never passes
        // the upper: range 10000 with page step 100 gives 1, raised to 24.
        sliderLength = qBound(qMin(kIndicatorMinLength, length), sliderLength, length);
        // The value maps onto the free span beside the slider, flipped when upsideDown is set.
        const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - sliderLength, bar->upsideDown);
        const auto along = [&](int from, int size) {
            return horizontal ? QRect(r.x() + from, r.y(), size, r.height()) : QRect(r.x(), r.y() + from, r.width(), size);
        };
        switch (part) {
        case SC_ScrollBarAddLine:
        case SC_ScrollBarSubLine:
            // No arrow buttons, so the line steps have no area to hit or draw.
            return {};
        case SC_ScrollBarSlider:
            return along(start, sliderLength);
        // The track before and after the slider, where a click pages.
        case SC_ScrollBarSubPage:
            return along(0, start);
        case SC_ScrollBarAddPage:
            return along(start + sliderLength, length - start - sliderLength);
        default:
            return r;
        }
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_ScrollBarExtent)
            return kIndicatorWidth;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *returnData) const override
    {
        // Scroll bars lie over the content as thin indicators and fade when it rests.
        if (hint == SH_ScrollBar_Transient)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

namespace PhoneLooks {

void apply()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    // The property marks an app already styled, so further calls do nothing; a QCoreApplication
    // without widgets is left alone.
    if (!app || app->property("phoneLooks").toBool())
        return;
    app->setProperty("phoneLooks", true);
    QApplication::setStyle(new PhoneStyle);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString &name : {QStringLiteral("qtbase"), QStringLiteral("qtmultimedia")}) {
        auto *translator = new QTranslator(app);
        // Looks for files such as qtbase_zh_CN.qm in Qt's translations folder, whatever the system
        // locale; a translator that fails to load is deleted rather than left on the app.
        if (translator->load(QLocale(QLocale::Chinese, QLocale::China), name, QStringLiteral("_"), folder))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

void prepareFonts()
{
    // A static flag makes the warm-up run at most once per process, and not before an application
    // exists.
    static bool started = false;
    if (started || !QCoreApplication::instance())
        return;
    started = true;
    // The font set is shared by all threads; the main thread that asks for it meanwhile waits for
    // this read instead of starting its own.
    QThreadPool::globalInstance()->start([] {
        // Reading the families and measuring a text in a 16-pixel font makes Qt load the font set
        // and a font off the main thread.
        QFontDatabase::families();
        QFont font;
        font.setPixelSize(16);
        QFontMetrics(font).horizontalAdvance(QStringLiteral("正在获取"));
    });
}

void fitFileDialog(QFileDialog *dialog, QWidget *window)
{
    if (!dialog)
        return;
    // Only Qt's own dialog has the named children looked up below and can become part of the
    // window.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    if (window && dialog->parentWidget() != window)
        dialog->setParent(window);
    // Makes the dialog a plain child drawn inside its parent rather than a window of its own.
    dialog->setWindowFlags(Qt::Widget);
    // A part of the window paints its own ground.
    dialog->setAutoFillBackground(true);
    // The current application style's palette, rather than one inherited from the window.
    dialog->setPalette(QApplication::style()->standardPalette());
    // Sizes in pixels, as the app's own texts: the same on every screen's resolution.
    QFont font = dialog->font();
    font.setPixelSize(14);
    dialog->setFont(font);
    // What picking one picture does not need: the list of places, a new folder, the list's look.
    for (const QString &name : {QStringLiteral("sidebar"), QStringLiteral("newFolderButton"), QStringLiteral("listModeButton"),
                               QStringLiteral("detailModeButton")}) {
        if (auto *part = dialog->findChild<QWidget *>(name))
            part->hide();
    }
    for (const QString &name : {QStringLiteral("lookInCombo"), QStringLiteral("fileTypeCombo")}) {
        if (auto *combo = dialog->findChild<QComboBox *>(name)) {
            // However long the folder's path or the kinds' list, the combo may be narrow.
            combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            combo->setMinimumContentsLength(4);
            combo->setMinimumWidth(60);
        }
    }
    if (QLayout *layout = dialog->layout())
        layout->setContentsMargins(6, 6, 6, 6);
    if (window)
        dialog->setGeometry(window->rect());
}

} // namespace PhoneLooks
