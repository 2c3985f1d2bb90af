#include "platform/PullTableView.h"

#include <QLabel>
#include <QScroller>

void PullTableViewDelegate::pullTableViewDidTriggerRefresh(PullTableView *) {}
void PullTableViewDelegate::pullTableViewDidTriggerLoadMore(PullTableView *) {}

namespace {
QLabel *makeIndicator(QWidget *parent, const QString &name, QWidget **holder)
{
    auto *view = new QWidget(parent);
    view->setObjectName(name);
    auto *label = new QLabel(view);
    label->setObjectName(name + QStringLiteral("Label"));
    label->setAlignment(Qt::AlignCenter);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(0x87, 0x87, 0x87));
    label->setPalette(pal);
    QFont font = label->font();
    font.setPixelSize(13);
    label->setFont(font);
    view->hide();
    *holder = view;
    return label;
}
} // namespace

PullTableView::PullTableView(QWidget *parent) : TableView(parent)
{
    setObjectName(QStringLiteral("PullTableView"));
    m_refreshLabel = makeIndicator(this, QStringLiteral("pullRefreshView"), &m_refreshView);
    m_loadMoreLabel = makeIndicator(this, QStringLiteral("pullLoadMoreView"), &m_loadMoreView);
    setRefreshState(PullState::Normal);
    setLoadMoreState(PullState::Normal);
    layoutIndicators();
}

void PullTableView::setPullDelegate(PullTableViewDelegate *delegate)
{
    m_pullDelegate = delegate;
    m_pullDelegateObject = dynamic_cast<QObject *>(delegate);
    m_pullDelegateIsObject = !m_pullDelegateObject.isNull();
}

bool PullTableView::delegateAlive() const
{
    return m_pullDelegate && (!m_pullDelegateIsObject || m_pullDelegateObject);
}

void PullTableView::setPullTableIsRefreshing(bool refreshing)
{
    if (m_refreshing == refreshing)
        return;
    m_refreshing = refreshing;
    setRefreshState(refreshing ? PullState::Loading : PullState::Normal);
    updateMargins();
    emit refreshingChanged(refreshing);
}

void PullTableView::setPullTableIsLoadingMore(bool loadingMore)
{
    if (m_loadingMore == loadingMore)
        return;
    m_loadingMore = loadingMore;
    setLoadMoreState(loadingMore ? PullState::Loading : PullState::Normal);
    updateMargins();
    emit loadingMoreChanged(loadingMore);
}

void PullTableView::triggerRefresh()
{
    if (m_refreshing)
        return;
    setPullTableIsRefreshing(true);
    QPointer<PullTableView> self(this);
    emit didTriggerRefresh();
    if (self && delegateAlive())
        m_pullDelegate->pullTableViewDidTriggerRefresh(this);
}

void PullTableView::triggerLoadMore()
{
    if (m_loadingMore)
        return;
    setPullTableIsLoadingMore(true);
    QPointer<PullTableView> self(this);
    emit didTriggerLoadMore();
    if (self && delegateAlive())
        m_pullDelegate->pullTableViewDidTriggerLoadMore(this);
}

void PullTableView::setRefreshState(PullState state)
{
    m_refreshState = state;
    switch (state) {
    case PullState::Normal:
        m_refreshLabel->setText(QStringLiteral("下拉刷新"));
        break;
    case PullState::Pulling:
        m_refreshLabel->setText(QStringLiteral("松开即可刷新"));
        break;
    case PullState::Loading:
        m_refreshLabel->setText(QStringLiteral("正在刷新…"));
        break;
    }
    m_refreshView->setVisible(state != PullState::Normal || overshoot().y() < 0);
}

void PullTableView::setLoadMoreState(PullState state)
{
    m_loadMoreState = state;
    switch (state) {
    case PullState::Normal:
        m_loadMoreLabel->setText(QStringLiteral("上拉加载更多"));
        break;
    case PullState::Pulling:
        m_loadMoreLabel->setText(QStringLiteral("松开即可加载更多"));
        break;
    case PullState::Loading:
        m_loadMoreLabel->setText(QStringLiteral("正在加载…"));
        break;
    }
    m_loadMoreView->setVisible(state != PullState::Normal || overshoot().y() > 0);
}

void PullTableView::updateMargins()
{
    // A running refresh or load-more keeps its indicator open beside the rows.
    setViewportMargins(0, m_refreshing ? kIndicatorHeight : 0, 0, m_loadingMore ? kIndicatorHeight : 0);
    layoutIndicators();
}

void PullTableView::layoutIndicators()
{
    m_refreshView->setGeometry(0, 0, width(), kIndicatorHeight);
    m_refreshLabel->setGeometry(m_refreshView->rect());
    m_loadMoreView->setGeometry(0, height() - kIndicatorHeight, width(), kIndicatorHeight);
    m_loadMoreLabel->setGeometry(m_loadMoreView->rect());
    // Behind the rows: a pull moves the rows away and uncovers them.
    m_refreshView->lower();
    m_loadMoreView->lower();
}

void PullTableView::resizeEvent(QResizeEvent *event)
{
    TableView::resizeEvent(event);
    layoutIndicators();
}

void PullTableView::overshootChanged()
{
    const qreal y = overshoot().y();
    if (!m_refreshing)
        setRefreshState(isDragging() && -y >= kPullThreshold ? PullState::Pulling : PullState::Normal);
    if (!m_loadingMore)
        setLoadMoreState(isDragging() && y >= kPullThreshold ? PullState::Pulling : PullState::Normal);
}

void PullTableView::draggingEnded()
{
    // Called as the finger lifts, while the pull is still at its deepest.
    if (m_refreshState == PullState::Pulling && !m_refreshing)
        triggerRefresh();
    else if (m_loadMoreState == PullState::Pulling && !m_loadingMore)
        triggerLoadMore();
}
