#pragma once
// A row of page dots. A tap left of the current dot goes one page back, right of it one page
// forward, and emits valueChanged (setting the page in code emits nothing).
#include <QColor>
#include <QWidget>

class PageControl : public QWidget
{
    Q_OBJECT
public:
    explicit PageControl(QWidget *parent = nullptr);
    PageControl(const QRect &frame, QWidget *parent = nullptr);

    int numberOfPages() const { return m_numberOfPages; }
    void setNumberOfPages(int count);
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page);   // kept within the pages

    QColor pageIndicatorTintColor() const { return m_indicator; }
    void setPageIndicatorTintColor(const QColor &color);
    QColor currentPageIndicatorTintColor() const { return m_current; }
    void setCurrentPageIndicatorTintColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    // Opacity of the whole control, background and dots.
    qreal alpha() const { return m_alpha; }
    void setAlpha(qreal alpha);

signals:
    void valueChanged(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_numberOfPages = 0;
    int m_currentPage = 0;
    QColor m_indicator = QColor(255, 255, 255, 80);
    QColor m_current = Qt::white;
    QColor m_background = Qt::transparent;
    qreal m_alpha = 1.0;
    bool m_pressed = false;
};
