#include "ui/widgets/LQCycleScrollView.h"

#include "ui/widgets/PageControl.h"

#include <QSet>
#include <utility>

LQCycleScrollView::LQCycleScrollView(QRect frame, QWidget *parent) : PagingScrollView(parent), m_scrollFrame(frame)
{
    setObjectName(QStringLiteral("LQCycleScrollView"));
    setGeometry(0, 0, frame.width(), frame.height());
    setContentSize(QSize(3 * frame.width(), frame.height()));
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    contentView()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setPagingEnabled(true);
    connect(this, &PagingScrollView::didScroll, this, &LQCycleScrollView::scrolled);
    connect(this, &PagingScrollView::didEndDecelerating, this, [this] {
        // A page change stops the scroll and puts the middle slot in place itself: a slide from
        // where the scroll stopped would show the slots moving, and could reach the edge again.
        if (!m_recentring)
            setContentOffset(QPoint(width(), 0), true);
    });
}

LQCycleScrollView::~LQCycleScrollView()
{
    // The scroll area may still move while it goes; no data source or delegate may hear it.
    disconnect(this, nullptr, this, nullptr);
}

QList<QWidget *> LQCycleScrollView::curArray() const
{
    QList<QWidget *> views;
    for (const QPointer<QWidget> &view : m_curArray)
        views.append(view.data());
    return views;
}

void LQCycleScrollView::setDataSource(CycleScrollViewDataSource *dataSource)
{
    m_dataSource.set(dataSource);
    CycleScrollViewDataSource *source = m_dataSource.get();
    if (!source)
        return;
    const int count = qMax(0, source->numberOfViews(this));
    if (m_built && count != m_totalPage)
        removeAllViewsFromDictionary();
    m_totalPage = count;
    // A page beyond the new count would ask for views that do not exist.
    if (m_curPage < 1 || m_curPage > qMax(1, m_totalPage))
        m_curPage = 1;
    loadData();
}

void LQCycleScrollView::addViewToDictionary(QWidget *view, int index)
{
    if (!view)
        return;
    if (!m_owned.contains(view))
        m_owned.append(view);
    if (view->parentWidget() != contentView())
        view->setParent(contentView());   // hidden until a slot shows it
    m_totalDictionary.insert(QString::asprintf("%d", index), view);
    if (!m_rebuilding)
        collectViews();
}

QWidget *LQCycleScrollView::viewWithIndex(int index) const
{
    return m_totalDictionary.value(QString::asprintf("%d", index)).data();
}

void LQCycleScrollView::removeAllViewsFromDictionary()
{
    m_totalDictionary.clear();
    if (!m_rebuilding)
        collectViews();
}

int LQCycleScrollView::validPageValue(int value) const
{
    if (value == 0)
        return m_totalPage;
    if (value == m_totalPage + 1)
        return 1;
    return value;
}

void LQCycleScrollView::scrollToNext()
{
    setContentOffset(QPoint(2 * width(), 0), true);
}

void LQCycleScrollView::resizeEvent(QResizeEvent *event)
{
    const bool wasRebuilding = std::exchange(m_rebuilding, true);
    PagingScrollView::resizeEvent(event);
    m_rebuilding = wasRebuilding;
    recentre();
}

void LQCycleScrollView::showEvent(QShowEvent *event)
{
    PagingScrollView::showEvent(event);
    recentre();
}

// Slots built while the carousel was hidden were centred against sizes that only settle when
// it is shown; the current page must stay in the middle slot.
void LQCycleScrollView::recentre()
{
    if (!m_built || m_rebuilding || contentOffset().x() == width())
        return;
    m_rebuilding = true;
    setContentOffset(QPoint(width(), 0), false);
    m_rebuilding = false;
}

void LQCycleScrollView::loadData()
{
    CycleScrollViewDataSource *source = m_dataSource.get();
    if (!source)
        return;
    m_rebuilding = true;
    const QObjectList children = contentView()->children();
    for (QObject *child : children) {
        if (auto *widget = qobject_cast<QWidget *>(child))
            widget->hide();
    }

    const int previous = validPageValue(m_curPage - 1);
    const int next = validPageValue(m_curPage + 1);
    m_curArray.clear();
    for (const int index : {previous - 1, m_curPage - 1, next - 1}) {
        QWidget *view = source->cycleScrollView_ViewAtIndex(this, index);
        m_curArray.append(view);
        if (view && !m_owned.contains(view))
            m_owned.append(view);
    }
    const int w = width();
    for (int k = 0; k < m_curArray.size(); ++k) {
        QWidget *view = m_curArray.at(k);
        if (!view)
            continue;
        if (view->parentWidget() != contentView())
            view->setParent(contentView());
        view->setGeometry(m_scrollFrame.translated(k * w, 0));
        view->show();
    }
    m_rebuilding = false;
    m_built = true;
    collectViews();
    const bool wasRecentring = std::exchange(m_recentring, true);
    setContentOffset(QPoint(w, 0), false);
    m_recentring = wasRecentring;
}

void LQCycleScrollView::scrolled()
{
    const int w = width();
    // Without a (living) data source there is nothing to move to.
    if (!m_built || m_rebuilding || w <= 0 || !m_dataSource.get())
        return;
    const int x = contentOffset().x();
    // Without pages there is nowhere to move; the slots keep what they show.
    if (m_totalPage > 0) {
        if (x >= 2 * w) {
            m_curPage = validPageValue(m_curPage + 1);
            loadData();
        } else if (x <= 0) {
            m_curPage = validPageValue(m_curPage - 1);
            loadData();
        }
    } else if (x >= 2 * w || x <= 0) {
        setContentOffset(QPoint(w, 0), false);
    }
    if (CycleScrollViewDelegate *delegate = m_cycleDelegate.get())
        delegate->cycleScrollView_didScrollIndex(this, m_curPage);
}

void LQCycleScrollView::collectViews()
{
    QSet<QWidget *> keep;
    for (const QPointer<QWidget> &view : std::as_const(m_curArray))
        keep.insert(view.data());
    for (const QPointer<QWidget> &view : std::as_const(m_totalDictionary))
        keep.insert(view.data());
    for (auto it = m_owned.begin(); it != m_owned.end();) {
        QWidget *view = it->data();
        if (!view) {
            it = m_owned.erase(it);
        } else if (!keep.contains(view)) {
            view->hide();
            view->deleteLater();
            it = m_owned.erase(it);
        } else {
            ++it;
        }
    }
}
