/*
 * Keeps one remembered index path and turns expand, collapse and scroll requests into row reloads
 * and scrolls. The row height lookup consults it, so the expanded row takes the extension
 * delegate's height.
 */
#include "ui/widgets/ExtensibleTableView.h"

ExtensibleTableView::ExtensibleTableView(QWidget *parent) : TableView(parent)
{
    setObjectName(QStringLiteral("ExtensibleTableView"));
}

void ExtensibleTableView::setDelegate(TableViewDelegate *delegate)
{
    TableView::setDelegate(delegate);
    // dynamic_cast yields null for a delegate without the extension interface, and that null is
    // what m_extend is given.
    m_extend.set(dynamic_cast<ExtensibleTableViewDelegate *>(delegate));
}

void ExtensibleTableView::setDelegate_extend(ExtensibleTableViewDelegate *delegate)
{
    m_extend.set(delegate);
}

void ExtensibleTableView::extendCellAtIndexPath(const IndexPath &indexPath, bool animated, bool goToTop)
{
    QList<IndexPath> rows;
    // The previous row is reloaded so that it collapses. When it equals indexPath it is listed
    // only once, so tapping the expanded row reloads it still expanded.
    if (m_current.isValid())
        rows.append(IndexPath(m_current.section, m_current.row));
    if (!isEqualToSelectedIndexPath(indexPath))
        rows.append(indexPath);
    m_current = indexPath;
    reloadRowsAtIndexPaths(rows, animated ? RowAnimation::Fade : RowAnimation::None);
    if (goToTop)
        scrollToRowAtIndexPath(indexPath, ScrollPosition::Top, true);
}

void ExtensibleTableView::shrinkCellWithAnimated(bool)
{
    if (!m_current.isValid())
        return;
    const IndexPath row = m_current;
    m_current = IndexPath();
    reloadRowsAtIndexPaths({row}, RowAnimation::Fade);
}

void ExtensibleTableView::scrollExpandedRowToVisible(bool animated)
{
    if (!m_current.isValid())
        return;
    const bool fits = rectForRowAtIndexPath(m_current).height() <= viewport()->height();
    scrollToRowAtIndexPath(m_current, fits ? ScrollPosition::None : ScrollPosition::Top, animated);
}

bool ExtensibleTableView::isEqualToSelectedIndexPath(const IndexPath &indexPath) const
{
    return m_current.isValid() && m_current.row == indexPath.row && m_current.section == indexPath.section;
}

int ExtensibleTableView::heightForRowAtIndexPath(const IndexPath &indexPath)
{
    if (isEqualToSelectedIndexPath(indexPath) && m_extend)
        return m_extend->extendedHeightForRow(this, indexPath);
    // Without an extension delegate, even the expanded row gets the plain row height.
    return rowHeight();
}
