#pragma once
// A vertical list of widget rows in sections, each section with an optional header view.
//
// The data source says how many sections and rows there are and makes a widget per row; the
// delegate gives heights and header views and hears of taps. Rows are laid out from the heights
// at reloadData(); the row widgets are made lazily as they come near the visible area (so a
// list of a hundred rows costs a hundred height calls, not a hundred widgets) and then kept
// until the next reload. A long list can have the rows that have gone far out of view dropped
// (setDropsFarCells), so that it holds only a few screens of rows whatever its length; they are
// made again when they come back. cellForRowAtIndexPath() makes one at once when a caller needs
// it.
//
// The table owns the cells and headers it is given and deletes them when it drops them (reload
// or its own end). A widget that must outlive its cell (a carousel kept by the screen) is taken
// back in didEndDisplayingCell.
//
// A tap on a row that no child widget takes (a label, the cell's background) selects it:
// didSelectRow. Buttons in a cell keep their own clicks. Dragging scrolls kinetically (QScroller).
// A press held for half a second without a drag (where a tap would be seen) is reported by
// didLongPress, with the row under the point (invalid where there is none); it selects nothing
// and starts no scroll.
#include "Platform/core/WeakInterface.h"

#include <QMargins>
#include <QPointer>
#include <QScrollArea>
#include <QVector>

class ScrollGesture;
class TableView;

struct IndexPath
{
    int section = -1;
    int row = -1;

    constexpr IndexPath() = default;
    constexpr IndexPath(int section, int row) : section(section), row(row) {}
    static constexpr IndexPath indexPathForRow(int row, int section) { return {section, row}; }
    constexpr bool isValid() const { return section >= 0 && row >= 0; }
    friend constexpr bool operator==(const IndexPath &a, const IndexPath &b) = default;
    friend constexpr auto operator<=>(const IndexPath &a, const IndexPath &b) = default;
};

class TableViewDataSource
{
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView *tableView);   // 1
    virtual int numberOfRows(TableView *tableView, int section) = 0;
    // A widget for the row; the table takes it.
    virtual QWidget *cellForRow(TableView *tableView, const IndexPath &indexPath) = 0;
};

class TableViewDelegate
{
public:
    virtual ~TableViewDelegate() = default;
    virtual int heightForRow(TableView *tableView, const IndexPath &indexPath);   // tableView->rowHeight()
    virtual int heightForHeader(TableView *tableView, int section);              // tableView->sectionHeaderHeight()
    // A widget for the section's header (heightForHeader high); none by default. The table takes it.
    virtual QWidget *viewForHeader(TableView *tableView, int section);
    virtual void didSelectRow(TableView *tableView, const IndexPath &indexPath);
    // The table is about to drop the cell; take back any widget of yours inside it.
    virtual void didEndDisplayingCell(TableView *tableView, QWidget *cell, const IndexPath &indexPath);
};

// A plain row: a title at the left, a detail text at the right (the "value 1" look) and an
// optional disclosure arrow.
class QLabel;
class TableViewCell : public QWidget
{
    Q_OBJECT
public:
    enum class AccessoryType { None, DisclosureIndicator };

    explicit TableViewCell(QWidget *parent = nullptr);
    QLabel *textLabel() const { return m_text; }             // objectName "textLabel"
    QLabel *detailTextLabel() const { return m_detail; }     // objectName "detailTextLabel"
    AccessoryType accessoryType() const { return m_accessory; }
    void setAccessoryType(AccessoryType type);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutLabels();
    QLabel *m_text;
    QLabel *m_detail;
    AccessoryType m_accessory = AccessoryType::None;
};

class TableView : public QScrollArea
{
    Q_OBJECT
public:
    enum class ScrollPosition { None, Top, Middle, Bottom };
    enum class RowAnimation { None, Fade };

    explicit TableView(QWidget *parent = nullptr);
    ~TableView() override;

    // Neither is owned. A data source or delegate that is a QObject is forgotten when it goes.
    void setDataSource(TableViewDataSource *dataSource);
    TableViewDataSource *dataSource() const;
    void setDelegate(TableViewDelegate *delegate);
    TableViewDelegate *delegate() const;

    // Drops every cell and header (telling the delegate) and lays the rows out anew.
    void reloadData();
    // Asks the data source and the delegate again for these rows only: new cells, new heights,
    // the rows below moved to fit. With Fade the new cells fade in (when animations are on).
    // When the sections or their row counts have changed meanwhile, the whole table reloads.
    void reloadRowsAtIndexPaths(const QList<IndexPath> &indexPaths, RowAnimation animation);

    // Rows more than two screens away from the visible ones are dropped (telling the delegate)
    // and made again when they come near. Off by default: rows are kept until the next reload.
    bool dropsFarCells() const { return m_dropsFarCells; }
    void setDropsFarCells(bool drop) { m_dropsFarCells = drop; }

    int numberOfSections() const { return m_sections.size(); }
    int numberOfRowsInSection(int section) const;

    int rowHeight() const { return m_rowHeight; }                      // 44
    void setRowHeight(int height) { m_rowHeight = height; }
    int sectionHeaderHeight() const { return m_sectionHeaderHeight; }  // 0
    void setSectionHeaderHeight(int height) { m_sectionHeaderHeight = height; }

    // The row's widget, made now if it was not yet; nullptr outside the rows.
    QWidget *cellForRowAtIndexPath(const IndexPath &indexPath);
    QWidget *headerViewForSection(int section);
    IndexPath indexPathForCell(const QWidget *cell) const;
    // Point in the table's own coordinates; invalid when no row lies there.
    IndexPath indexPathForRowAtPoint(const QPoint &point) const;
    // In content coordinates.
    QRect rectForRowAtIndexPath(const IndexPath &indexPath) const;
    QRect rectForHeaderInSection(int section) const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    QList<QWidget *> visibleCells();

    void scrollToRowAtIndexPath(const IndexPath &indexPath, ScrollPosition position, bool animated);

    // Content geometry, in points; the offset's y is the distance scrolled from the top.
    QPoint contentOffset() const;
    void setContentOffset(const QPoint &offset, bool animated = false);
    QSize contentSize() const;
    // Extra room around the rows (bottom room lets the last rows clear a bar over the table).
    QMargins contentInset() const { return m_contentInset; }
    void setContentInset(const QMargins &inset);

    bool isScrollEnabled() const;
    void setScrollEnabled(bool enabled);
    bool isDragging() const;

    // White by default; a transparent colour lets the screen behind show through the rows.
    void setBackgroundColor(const QColor &color);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // The widget the rows and headers live in.
    QWidget *contentView() const { return m_content; }

signals:
    void didScroll();
    void willBeginDragging();
    void didEndDragging(bool willDecelerate);
    void didEndDecelerating();
    // point: in the table's own coordinates.
    void didLongPress(const IndexPath &indexPath, const QPoint &point);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool event(QEvent *event) override;

    // How far a drag pulls past the top (negative y) or the bottom (positive y) right now.
    QPointF overshoot() const { return m_overshoot; }
    virtual void overshootChanged() {}
    virtual void draggingEnded() {}

private:
    struct Section
    {
        int headerY = 0;
        int headerHeight = 0;
        QVector<int> rowY;
        QVector<int> rowHeight;
        QPointer<QWidget> header;
        bool headerAsked = false;
        QVector<QPointer<QWidget>> cells;
        QVector<bool> asked;
    };

    void dropAll();
    void dropCell(const IndexPath &indexPath);
    void dropFarCells(int keepTop, int keepBottom);
    void placeRows();
    void fadeIn(QWidget *cell);
    void relayout();
    void fillVisible();
    QWidget *makeCell(const IndexPath &indexPath);
    QWidget *makeHeader(int section);
    void runPendingReload();
    void placeWidget(QWidget *widget, int y, int height);
    void clearOvershoot();
    void rowTapped(const QPoint &contentPoint);
    bool dataSourceAlive() const;
    bool delegateAlive() const;

    QWidget *m_content;
    ScrollGesture *m_gesture;
    WeakInterface<TableViewDataSource> m_dataSource;
    WeakInterface<TableViewDelegate> m_delegate;
    QVector<Section> m_sections;
    int m_rowsHeight = 0;
    int m_rowHeight = 44;
    int m_sectionHeaderHeight = 0;
    QMargins m_contentInset;
    bool m_filling = false;        // the data source is being asked; reloads wait
    bool m_reloadPending = false;
    bool m_dropsFarCells = false;
    int m_tag = 0;
    QPointF m_overshoot;
};
