#pragma once
// A table with pull-to-refresh at the top and load-more at the bottom.
//
// Pulling the list down past kPullThreshold points and letting go starts a refresh; pulling up
// past the end the same way starts a load-more. Either sets its flag (pullTableIsRefreshing /
// pullTableIsLoadingMore), keeps its indicator open and emits didTriggerRefresh /
// didTriggerLoadMore (and tells the pull delegate). The screen sets the flag back to false when
// its work is done, which closes the indicator. While a flag is set, the same pull does nothing.
// triggerRefresh() and triggerLoadMore() start them as if pulled; setting a flag to true only
// shows the state, without the signal.
#include "Platform/ui/TableView.h"
#include "Platform/core/WeakInterface.h"

#include <QStringList>

class QLabel;
class PullTableView;

class PullTableViewDelegate
{
public:
    virtual ~PullTableViewDelegate() = default;
    virtual void pullTableViewDidTriggerRefresh(PullTableView *tableView);
    virtual void pullTableViewDidTriggerLoadMore(PullTableView *tableView);
};

class PullTableView : public TableView
{
    Q_OBJECT
    Q_PROPERTY(bool pullTableIsRefreshing READ pullTableIsRefreshing WRITE setPullTableIsRefreshing NOTIFY refreshingChanged)
    Q_PROPERTY(bool pullTableIsLoadingMore READ pullTableIsLoadingMore WRITE setPullTableIsLoadingMore NOTIFY loadingMoreChanged)
public:
    enum class PullState { Normal, Pulling, Loading };
    static constexpr int kPullThreshold = 60;
    static constexpr int kIndicatorHeight = 60;

    explicit PullTableView(QWidget *parent = nullptr);

    void setPullDelegate(PullTableViewDelegate *delegate);

    bool pullTableIsRefreshing() const { return m_refresh.active; }
    void setPullTableIsRefreshing(bool refreshing);
    bool pullTableIsLoadingMore() const { return m_loadMore.active; }
    void setPullTableIsLoadingMore(bool loadingMore);

    PullState refreshState() const { return m_refresh.state; }
    PullState loadMoreState() const { return m_loadMore.state; }

    void triggerRefresh();
    void triggerLoadMore();

    QWidget *refreshView() const { return m_refresh.view; }     // objectName "pullRefreshView"
    QWidget *loadMoreView() const { return m_loadMore.view; }   // objectName "pullLoadMoreView"

signals:
    void didTriggerRefresh();
    void didTriggerLoadMore();
    void refreshingChanged(bool refreshing);
    void loadingMoreChanged(bool loadingMore);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void overshootChanged() override;
    void draggingEnded() override;

private:
    // The refresh end (top) and the load-more end (bottom) work alike.
    struct End
    {
        QWidget *view = nullptr;
        QLabel *label = nullptr;
        QStringList texts;   // for Normal, Pulling, Loading
        bool active = false;
        PullState state = PullState::Normal;
        bool atTop = true;
        void (PullTableView::*activeChanged)(bool) = nullptr;
        void (PullTableView::*triggered)() = nullptr;
        void (PullTableViewDelegate::*tellDelegate)(PullTableView *) = nullptr;
    };
    void makeEnd(End &end, const QString &name);
    void setActive(End &end, bool active);
    void trigger(End &end);
    void setState(End &end, PullState state);
    qreal pulledPast(const End &end) const;
    void layoutIndicators();
    void updateMargins();

    End m_refresh;
    End m_loadMore;
    WeakInterface<PullTableViewDelegate> m_pullDelegate;
};
