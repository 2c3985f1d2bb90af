#pragma once
// A strip of tab items with a coloured bar under the chosen one.
//
// The items are the caller's widgets (buttons, labels); the strip lays them out side by side and
// takes them as children. A tap on an item (press and release on it, while it is enabled) moves
// the bar there and tells the delegate. Once a progress has been given (setIndexProgress), the
// bar follows the progress only and taps no longer move it.
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include "Platform/core/WeakInterface.h"

class QPropertyAnimation;

class SliderViewDelegate
{
public:
    virtual ~SliderViewDelegate() = default;
    virtual void sliderViewDidIndex(int index) = 0;
};

class SliderView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBarHeight = 3;

    SliderView(QRect frame, QList<QWidget *> items, QWidget *parent = nullptr);
    ~SliderView() override;

    // The bar (objectName "sliderView"), made on first use.
    QWidget *sliderView();
    // Item i carries the tag 10 + i (also its dynamic property "tag").
    QList<QWidget *> items() const { return m_items; }

    int index() const { return m_index; }
    bool isUseIndexProgress() const { return m_isUseIndexProgress; }
    double indexProgress() const { return m_indexProgress; }
    void setIndexProgress(double progress);

    // The width of one item and the strip's height, as laid out at creation.
    double itemWidth() const { return m_width; }
    double itemHeight() const { return m_height; }
    double slider_center_x() const { return m_slider_center_x; }
    double slider_center_y() const { return m_slider_center_y; }
    // Where the bar's centre is (or is heading, during a tap's animation).
    QPointF sliderCenter() const { return m_center; }

    SliderViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(SliderViewDelegate *delegate) { m_delegate.set(delegate); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void itemTapped(int tag);
    void placeBar(const QPointF &center, bool animated);

    QList<QWidget *> m_items;
    QWidget *m_sliderView = nullptr;
    QPointer<QPropertyAnimation> m_animation;
    int m_index = 0;
    bool m_isUseIndexProgress = false;
    double m_indexProgress = 0.0;
    double m_width = 0.0;
    double m_height = 0.0;
    double m_slider_center_x = 0.0;
    double m_slider_center_y = 0.0;
    QPointF m_center;
    QWidget *m_pressedItem = nullptr;
    WeakInterface<SliderViewDelegate> m_delegate;
};
