/*
 * Each edge has an End record holding its indicator widget, texts, state and member pointers to
 * its signal and delegate method, so setActive, trigger and setState serve both edges. Overshoot
 * changes move an idle end between Normal and Pulling. When the drag ends, a Pulling end is
 * triggered: it becomes active, shows Loading, reserves a viewport margin, emits its signal and
 * calls the delegate. Setting its flag back to false returns it to Normal and closes the margin.
 */
#include "Platform/ui/PullTableView.h"

#include <QLabel>
#include <QScroller>

// Empty defaults, so a delegate overrides only the callbacks it needs.
void PullTableViewDelegate::pullTableViewDidTriggerRefresh(PullTableView *) {}
void PullTableViewDelegate::pullTableViewDidTriggerLoadMore(PullTableView *) {}

PullTableView::PullTableView(QWidget *parent) : TableView(parent)
{
    setObjectName(QStringLiteral("PullTableView"));
    // Indexed by PullState, so the order must be Normal, Pulling, Loading.
    m_refresh.texts = {QStringLiteral("下拉刷新"), QStringLiteral("松开即可刷新"), QStringLiteral("正在刷新…")};
    m_refresh.activeChanged = &PullTableView::refreshingChanged;
    m_refresh.triggered = &PullTableView::didTriggerRefresh;
    m_refresh.tellDelegate = &PullTableViewDelegate::pullTableViewDidTriggerRefresh;
    makeEnd(m_refresh, QStringLiteral("pullRefreshView"));
    m_loadMore.texts = {QStringLiteral("上拉加载更多"), QStringLiteral("松开即可加载更多"), QStringLiteral("正在加载…")};
    m_loadMore.atTop = false;
    m_loadMore.activeChanged = &PullTableView::loadingMoreChanged;
    m_loadMore.triggered = &PullTableView::didTriggerLoadMore;
    m_loadMore.tellDelegate = &PullTableViewDelegate::pullTableViewDidTriggerLoadMore;
    makeEnd(m_loadMore, QStringLiteral("pullLoadMoreView"));
    layoutIndicators();
}

void PullTableView::makeEnd(End &end, const QString &name)
{
    end.view = new QWidget(this);
    end.view->setObjectName(name);
    end.label = new QLabel(end.view);
    end.label->setTextFormat(Qt::PlainText);
    end.label->setObjectName(name + QStringLiteral("Label"));
    end.label->setAlignment(Qt::AlignCenter);
    QPalette pal = end.label->palette();
    pal.setColor(QPalette::WindowText, QColor(0x87, 0x87, 0x87));
    end.label->setPalette(pal);
    QFont font = end.label->font();
    font.setPixelSize(13);
    end.label->setFont(font);
    end.view->hide();
    // Sets the Normal text and keeps the indicator hidden while nothing is pulled.
    setState(end, PullState::Normal);
}

void PullTableView::setPullDelegate(PullTableViewDelegate *delegate)
{
    m_pullDelegate.set(delegate);
}

void PullTableView::setPullTableIsRefreshing(bool refreshing)
{
    setActive(m_refresh, refreshing);
}

void PullTableView::setPullTableIsLoadingMore(bool loadingMore)
{
    setActive(m_loadMore, loadingMore);
}

void PullTableView::triggerRefresh()
{
    trigger(m_refresh);
}

void PullTableView::triggerLoadMore()
{
    trigger(m_loadMore);
}

void PullTableView::setActive(End &end, bool active)
{
    // Setting the same value again does nothing, so the changed signal fires only on real changes.
    if (end.active == active)
        return;
    end.active = active;
    setState(end, active ? PullState::Loading : PullState::Normal);
    updateMargins();
    // The member pointer selects refreshingChanged or loadingMoreChanged for this end.
    emit(this->*end.activeChanged)(active);
}

void PullTableView::trigger(End &end)
{
    // An active end ignores further triggers, so a second pull never starts the work twice.
    if (end.active)
        return;
    setActive(end, true);
    // A slot on the triggered signal may delete the table; the QPointer then skips the delegate
    // call.
    QPointer<PullTableView> self(this);
    emit(this->*end.triggered)();
    if (self && m_pullDelegate)
        (m_pullDelegate.get()->*end.tellDelegate)(this);
}

qreal PullTableView::pulledPast(const End &end) const
{
    // How far the rows are pulled away from this end; 0 when they are not.
    const qreal y = end.atTop ? -overshoot().y() : overshoot().y();
    return y > 0 ? y : 0;
}

void PullTableView::setState(End &end, PullState state)
{
    end.state = state;
    // The texts need three entries, one for each state.
    end.label->setText(end.texts.at(int(state)));
    // The view shows in Pulling or Loading, and also while the rows are pulled at all, even below
    // the threshold.
    end.view->setVisible(state != PullState::Normal || pulledPast(end) > 0);
}

void PullTableView::updateMargins()
{
    // A running refresh or load-more keeps its indicator open beside the rows.
    setViewportMargins(0, m_refresh.active ? kIndicatorHeight : 0, 0, m_loadMore.active ? kIndicatorHeight : 0);
    layoutIndicators();
}

void PullTableView::layoutIndicators()
{
    m_refresh.view->setGeometry(0, 0, width(), kIndicatorHeight);
    m_loadMore.view->setGeometry(0, height() - kIndicatorHeight, width(), kIndicatorHeight);
    for (End *end : {&m_refresh, &m_loadMore}) {
        end->label->setGeometry(end->view->rect());
        // Behind the rows: a pull moves the rows away and uncovers them.
        end->view->lower();
    }
}

void PullTableView::resizeEvent(QResizeEvent *event)
{
    TableView::resizeEvent(event);
    layoutIndicators();
}

void PullTableView::overshootChanged()
{
    for (End *end : {&m_refresh, &m_loadMore}) {
        if (!end->active)
            setState(*end, isDragging() && pulledPast(*end) >= kPullThreshold ? PullState::Pulling : PullState::Normal);
    }
}

void PullTableView::draggingEnded()
{
    // Called as the finger lifts, while the pull is still at its deepest.
    if (m_refresh.state == PullState::Pulling && !m_refresh.active)
        triggerRefresh();
    else if (m_loadMore.state == PullState::Pulling && !m_loadMore.active)
        triggerLoadMore();
}
