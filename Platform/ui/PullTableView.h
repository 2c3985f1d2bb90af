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
#include "platform/TableView.h"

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

    bool pullTableIsRefreshing() const { return m_refreshing; }
    void setPullTableIsRefreshing(bool refreshing);
    bool pullTableIsLoadingMore() const { return m_loadingMore; }
    void setPullTableIsLoadingMore(bool loadingMore);

    PullState refreshState() const { return m_refreshState; }
    PullState loadMoreState() const { return m_loadMoreState; }

    void triggerRefresh();
    void triggerLoadMore();

    QWidget *refreshView() const { return m_refreshView; }     // objectName "pullRefreshView"
    QWidget *loadMoreView() const { return m_loadMoreView; }   // objectName "pullLoadMoreView"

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
    void setRefreshState(PullState state);
    void setLoadMoreState(PullState state);
    void layoutIndicators();
    void updateMargins();
    bool delegateAlive() const;

    QWidget *m_refreshView;
    QLabel *m_refreshLabel;
    QWidget *m_loadMoreView;
    QLabel *m_loadMoreLabel;
    PullTableViewDelegate *m_pullDelegate = nullptr;
    QPointer<QObject> m_pullDelegateObject;
    bool m_pullDelegateIsObject = false;
    bool m_refreshing = false;
    bool m_loadingMore = false;
    PullState m_refreshState = PullState::Normal;
    PullState m_loadMoreState = PullState::Normal;
};
