#pragma once
// A table in which at most one row at a time is expanded. The expanded row shows another cell
// (the "extended" cell) with a height of its own, both supplied by the extension delegate; the
// table only remembers which row is expanded and reloads the rows concerned.
//
// The screen completes the pattern in its own table callbacks: for the row that
// isEqualToSelectedIndexPath() names it answers with extendedCellForRow / extendedHeightForRow,
// and a tap on that row collapses it (shrinkCellWithAnimated) while a tap on another expands it
// (extendCellAtIndexPath).
#include "Platform/ui/TableView.h"
#include "Platform/core/WeakInterface.h"

class ExtensibleTableViewDelegate
{
public:
    virtual ~ExtensibleTableViewDelegate() = default;
    virtual QWidget *extendedCellForRow(TableView *tableView, const IndexPath &indexPath) = 0;
    virtual int extendedHeightForRow(TableView *tableView, const IndexPath &indexPath) = 0;
};

class ExtensibleTableView : public TableView
{
    Q_OBJECT
public:
    explicit ExtensibleTableView(QWidget *parent = nullptr);

    // The table's delegate, and its extension delegate when the object is one too.
    void setDelegate(TableViewDelegate *delegate);
    void setDelegate_extend(ExtensibleTableViewDelegate *delegate);
    ExtensibleTableViewDelegate *delegate_extend() const { return m_extend.get(); }

    // Makes the row the expanded one: the row expanded before (if any) and this row reload
    // (faded when animated); goToTop scrolls the row to the top. Asking again for the expanded
    // row reloads it.
    void extendCellAtIndexPath(const IndexPath &indexPath, bool animated, bool goToTop);
    // Collapses the expanded row (reloaded with a fade); nothing when none is expanded.
    void shrinkCellWithAnimated(bool animated);
    // Scrolls the expanded row into view, as little as it takes: all of it, or its top where it
    // is taller than the table. Nothing when no row is expanded.
    void scrollExpandedRowToVisible(bool animated);
    // A row is expanded and it is this one (same section, same row).
    bool isEqualToSelectedIndexPath(const IndexPath &indexPath) const;

    // The expanded row; invalid when none is. The table does not follow changes of the data:
    // its users reload the whole table when their lists change.
    IndexPath currentIndexPath() const { return m_current; }
    void setCurrentIndexPath(const IndexPath &indexPath) { m_current = indexPath; }

    // The height of a row as this table sees it (the extended height for the expanded row).
    int heightForRowAtIndexPath(const IndexPath &indexPath);

private:
    IndexPath m_current;
    WeakInterface<ExtensibleTableViewDelegate> m_extend;
};
