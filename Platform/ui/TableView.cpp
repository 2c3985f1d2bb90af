/*
 * Lays out a vertical list of sections and rows inside a scroll area, with default data-source and
 * delegate answers and a plain title-and-detail row widget. reloadData() asks the data source for
 * section and row counts and the delegate for heights, stores a y offset per header and row, and
 * sizes the content widget; until it runs, the table has no rows. Row and header widgets are made
 * only when fillVisible() finds them within a screen of the visible area, and are placed from the
 * stored offsets. Calls into the data source or delegate set m_filling, so a reload asked for from
 * inside them is recorded in m_reloadPending and run once the call has returned. ScrollGesture
 * turns presses and drags into kinetic QScroller scrolling, taps, long presses and overshoot
 * updates.
 */
#include "Platform/ui/TableView.h"

#include "Platform/ui/Animations.h"
#include "Platform/ui/ScrollGesture.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QScroller>
#include <QScrollEvent>
#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Defaults of the data source and delegate

int TableViewDataSource::numberOfSections(TableView *)
{
    // A data source that does not override this shows all its rows in a single section.
    return 1;
}

int TableViewDelegate::heightForRow(TableView *tableView, const IndexPath &)
{
    // So a delegate that overrides only some methods still gets the table-wide height (44 unless
    // set) for the others.
    return tableView->rowHeight();
}

int TableViewDelegate::heightForHeader(TableView *tableView, int)
{
    return tableView->sectionHeaderHeight();
}

QWidget *TableViewDelegate::viewForHeader(TableView *, int)
{
    return nullptr;
}

void TableViewDelegate::didSelectRow(TableView *, const IndexPath &) {}

void TableViewDelegate::didEndDisplayingCell(TableView *, QWidget *, const IndexPath &) {}

// ---------------------------------------------------------------------------------------------
// TableViewCell

TableViewCell::TableViewCell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TableViewCell"));
    // Both labels get the same rectangle in layoutLabels(); the title keeps the default left
    // alignment and the detail is right-aligned, so short texts sit at opposite ends of the row.
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setObjectName(QStringLiteral("textLabel"));
    m_detail = new QLabel(this);
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setObjectName(QStringLiteral("detailTextLabel"));
    m_detail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette pal = m_detail->palette();
    pal.setColor(QPalette::WindowText, QColor(0x8e, 0x8e, 0x93));
    m_detail->setPalette(pal);
    // Only a starting size; the table gives the cell its real geometry through placeWidget().
    resize(320, 44);
}

void TableViewCell::setAccessoryType(AccessoryType type)
{
    m_accessory = type;
    layoutLabels();
    update();
}

void TableViewCell::layoutLabels()
{
    // The wider right margin keeps the labels clear of the arrow drawn in paintEvent(). For a
    // 320-wide cell the labels span x 15 to 290 with the arrow and 15 to 305 without it.
    const int right = m_accessory == AccessoryType::DisclosureIndicator ? 30 : 15;
    m_text->setGeometry(15, 0, width() - 15 - right, height());
    m_detail->setGeometry(15, 0, width() - 15 - right, height());
}

void TableViewCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutLabels();
}

void TableViewCell::paintEvent(QPaintEvent *)
{
    // Nothing else is painted, so without the arrow whatever is behind the cell shows through.
    if (m_accessory != AccessoryType::DisclosureIndicator)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xc7, 0xc7, 0xcc), 2));
    // A chevron whose tip is 16 px from the right edge at mid-height: for a 320 by 44 cell, lines
    // run from (298,16) to (304,22) and back to (298,28).
    const int x = width() - 18;
    const int y = height() / 2;
    painter.drawLine(x - 4, y - 6, x + 2, y);
    painter.drawLine(x + 2, y, x - 4, y + 6);
}

// ---------------------------------------------------------------------------------------------
// TableView

TableView::TableView(QWidget *parent) : QScrollArea(parent), m_content(new QWidget)
{
    setObjectName(QStringLiteral("TableView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The table sizes the content widget itself in relayout() from the row heights; a resizable
    // widget would be stretched to the viewport instead.
    setWidgetResizable(false);
    m_content->setObjectName(QStringLiteral("tableContent"));
    setWidget(m_content);
    m_content->setAutoFillBackground(false);   // rows show the table's background
    // Zero height until reloadData() has laid out rows.
    m_content->resize(viewport()->width(), 0);
    setBackgroundColor(Qt::white);

    m_gesture = new ScrollGesture(this, m_content);
    QScroller *scroller = QScroller::scroller(viewport());
    QScrollerProperties props = scroller->scrollerProperties();
    props.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    // Only vertical pulls past the ends are allowed; the amount reaches overshootChanged() through
    // event().
    props.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, QScrollerProperties::OvershootAlwaysOn);
    scroller->setScrollerProperties(props);
    connect(m_gesture, &ScrollGesture::willBeginDragging, this, &TableView::willBeginDragging);
    connect(m_gesture, &ScrollGesture::didEndDragging, this, [this](bool willDecelerate) {
        draggingEnded();
        emit didEndDragging(willDecelerate);
        // A drag that ends without a fling clears the overshoot now; one that flings clears it at
        // didEndDecelerating.
        if (!willDecelerate)
            clearOvershoot();
    });
    connect(m_gesture, &ScrollGesture::didEndDecelerating, this, [this] {
        emit didEndDecelerating();
        clearOvershoot();
    });
    connect(m_gesture, &ScrollGesture::didEndScrolling, this, &TableView::clearOvershoot);
    connect(m_gesture, &ScrollGesture::tapped, this, &TableView::rowTapped);
    connect(m_gesture, &ScrollGesture::pressedAndHeld, this, [this](const QPoint &contentPoint) {
        // The gesture reports content coordinates, but indexPathForRowAtPoint() and the signal use
        // the table's own.
        const QPoint point = m_content->mapTo(this, contentPoint);
        emit didLongPress(indexPathForRowAtPoint(point), point);
    });
}

TableView::~TableView()
{
    // Cells die with the content widget; nobody is told at this point.
    m_dataSource.set(nullptr);
    m_delegate.set(nullptr);
}

void TableView::setDataSource(TableViewDataSource *dataSource)
{
    m_dataSource.set(dataSource);
}

TableViewDataSource *TableView::dataSource() const
{
    return m_dataSource.get();
}

void TableView::setDelegate(TableViewDelegate *delegate)
{
    m_delegate.set(delegate);
}

TableViewDelegate *TableView::delegate() const
{
    return m_delegate.get();
}

bool TableView::dataSourceAlive() const
{
    // The stored pointer can become null when the object goes, so every call into the data source
    // or delegate is preceded by this check.
    return m_dataSource.get() != nullptr;
}

bool TableView::delegateAlive() const
{
    return m_delegate.get() != nullptr;
}

int TableView::numberOfRowsInSection(int section) const
{
    // Row counts are those laid out at the last reload, not the data source's current ones; an
    // out-of-range section has none.
    return section >= 0 && section < m_sections.size() ? m_sections[section].rowY.size() : 0;
}

void TableView::dropAll()
{
    // The table is emptied before any delegate call, so code run from didEndDisplayingCell sees no
    // sections, and fillVisible() returns at once instead of making cells for the old layout.
    const auto sections = std::exchange(m_sections, {});
    for (int s = 0; s < sections.size(); ++s) {
        const Section &section = sections[s];
        for (int r = 0; r < section.cells.size(); ++r) {
            QPointer<QWidget> cell = section.cells[r];
            if (!cell)
                continue;
            if (delegateAlive())
                m_delegate->didEndDisplayingCell(this, cell, IndexPath(s, r));
            // Checked again because the delegate may have deleted the cell in
            // didEndDisplayingCell, which nulls the QPointer.
            if (cell) {
                // Out of the tree at once (so lookups no longer find it), deleted once the
                // event that may have led here has been handled.
                cell->hide();
                cell->setParent(nullptr);
                cell->deleteLater();
            }
        }
        // Headers are dropped the same way, but the delegate is not told about them.
        if (QWidget *header = section.header) {
            header->hide();
            header->setParent(nullptr);
            header->deleteLater();
        }
    }
}

void TableView::reloadData()
{
    if (m_filling) {
        // Asked from inside a data-source call: done once that call has returned.
        m_reloadPending = true;
        return;
    }
    dropAll();
    // Rows may move under a pending press, so it is not allowed to become a selection of the new
    // layout.
    m_gesture->cancelTap();
    // Negative counts and heights from the data source or delegate are treated as zero here and
    // below.
    const int sectionCount = dataSourceAlive() ? qMax(0, m_dataSource->numberOfSections(this)) : 0;
    QVector<Section> sections(sectionCount);
    int y = 0;
    // Example: two sections with 20-high headers, two 44-high rows in the first and one in the
    // second give headerY 0, rows at 20 and 64, headerY 108, row at 128, and a rows height of 172.
    for (int s = 0; s < sectionCount; ++s) {
        Section &section = sections[s];
        section.headerY = y;
        section.headerHeight = delegateAlive() ? qMax(0, m_delegate->heightForHeader(this, s)) : m_sectionHeaderHeight;
        y += section.headerHeight;
        const int rows = dataSourceAlive() ? qMax(0, m_dataSource->numberOfRows(this, s)) : 0;
        section.rowY.resize(rows);
        section.rowHeight.resize(rows);
        section.cells.resize(rows);
        // Records whether cellForRow was already called for a row, so a row that got nullptr is
        // not asked again on every scroll.
        section.asked.fill(false, rows);
        for (int r = 0; r < rows; ++r) {
            const int h = delegateAlive() ? qMax(0, m_delegate->heightForRow(this, IndexPath(s, r))) : m_rowHeight;
            section.rowY[r] = y;
            section.rowHeight[r] = h;
            y += h;
        }
    }
    // Built in a local vector, so delegate calls made during the loop still see the empty table
    // left by dropAll().
    m_sections = std::move(sections);
    m_rowsHeight = y;
    relayout();
}

// Resetting asked lets the row be made again the next time it comes near the visible area.
void TableView::dropCell(const IndexPath &indexPath)
{
    Section &section = m_sections[indexPath.section];
    QPointer<QWidget> cell = section.cells[indexPath.row];
    section.cells[indexPath.row] = nullptr;
    section.asked[indexPath.row] = false;
    if (!cell)
        return;
    if (delegateAlive())
        m_delegate->didEndDisplayingCell(this, cell, indexPath);
    if (cell) {
        cell->hide();
        cell->setParent(nullptr);
        cell->deleteLater();
    }
}

// Recomputes every offset from the stored heights after some heights changed; sections and row
// counts stay as they are.
void TableView::placeRows()
{
    int y = 0;
    for (Section &section : m_sections) {
        section.headerY = y;
        y += section.headerHeight;
        for (int r = 0; r < section.rowY.size(); ++r) {
            section.rowY[r] = y;
            y += section.rowHeight[r];
        }
    }
    m_rowsHeight = y;
}

void TableView::reloadRowsAtIndexPaths(const QList<IndexPath> &indexPaths, RowAnimation animation)
{
    if (m_filling) {
        m_reloadPending = true;
        return;
    }
    // Rows can only be swapped in place while the table still has the shape the data source gives.
    bool sameShape = dataSourceAlive() && m_dataSource->numberOfSections(this) == m_sections.size();
    for (int s = 0; sameShape && s < m_sections.size(); ++s)
        sameShape = m_dataSource->numberOfRows(this, s) == m_sections[s].rowY.size();
    if (!sameShape) {
        reloadData();
        return;
    }
    m_gesture->cancelTap();
    QList<IndexPath> reloaded;
    for (const IndexPath &ip : indexPaths) {
        // Out-of-range and repeated index paths are skipped, so each row is dropped and
        // re-measured at most once.
        if (ip.section < 0 || ip.section >= m_sections.size() || ip.row < 0
            || ip.row >= m_sections[ip.section].rowY.size() || reloaded.contains(ip))
            continue;
        // Only the old cell is dropped here; the new one is made by relayout() through
        // fillVisible() if the row is near the visible area.
        dropCell(ip);
        m_sections[ip.section].rowHeight[ip.row] =
            delegateAlive() ? qMax(0, m_delegate->heightForRow(this, ip)) : m_rowHeight;
        reloaded.append(ip);
    }
    placeRows();
    relayout();
    if (animation != RowAnimation::Fade || !Animations::enabled())
        return;
    for (const IndexPath &ip : std::as_const(reloaded)) {
        // relayout() may have run a pending full reload, so the index paths are checked against
        // the current layout; rows whose cell was not made get no fade.
        if (ip.section < m_sections.size() && ip.row < m_sections[ip.section].cells.size())
            if (QWidget *cell = m_sections[ip.section].cells[ip.row])
                fadeIn(cell);
    }
}

void TableView::fadeIn(QWidget *cell)
{
    auto *effect = new QGraphicsOpacityEffect(cell);
    // Opacity is zero before the animation starts so the cell never shows fully drawn for a frame
    // first.
    effect->setOpacity(0);
    cell->setGraphicsEffect(effect);
    // Parented to the cell so the animation goes with it if the cell is dropped mid-fade.
    auto *fade = new QPropertyAnimation(effect, "opacity", cell);
    fade->setDuration(Animations::kTransitionMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    QPointer<QWidget> target(cell);
    connect(fade, &QPropertyAnimation::finished, cell, [target] {
        // Removing the effect when done returns the cell to normal painting without an offscreen
        // pass.
        if (target)
            target->setGraphicsEffect(nullptr);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void TableView::relayout()
{
    const int width = viewport()->width();
    // Content height is the rows plus the top and bottom insets; its width follows the viewport.
    m_content->resize(width, m_contentInset.top() + m_rowsHeight + m_contentInset.bottom());
    for (int s = 0; s < m_sections.size(); ++s) {
        Section &section = m_sections[s];
        if (section.header)
            placeWidget(section.header, section.headerY, section.headerHeight);
        for (int r = 0; r < section.cells.size(); ++r) {
            if (section.cells[r])
                placeWidget(section.cells[r], section.rowY[r], section.rowHeight[r]);
        }
    }
    fillVisible();
}

void TableView::placeWidget(QWidget *widget, int y, int height)
{
    // Example: a 375-wide viewport with 16 px left and right insets puts the widget at x 16 with
    // width 343; its y is the top inset plus the stored offset.
    const int width = viewport()->width() - m_contentInset.left() - m_contentInset.right();
    widget->setGeometry(m_contentInset.left(), m_contentInset.top() + y, qMax(0, width), height);
}

QWidget *TableView::makeCell(const IndexPath &indexPath)
{
    Section &section = m_sections[indexPath.section];
    // Returns what is already there: an existing cell, nullptr for a row already asked that got
    // none, or nullptr when the data source is gone.
    if (section.cells[indexPath.row] || section.asked[indexPath.row] || !dataSourceAlive())
        return section.cells[indexPath.row];
    section.asked[indexPath.row] = true;
    // The previous value is restored rather than cleared, because this can run inside another
    // filling call.
    const bool wasFilling = std::exchange(m_filling, true);
    QWidget *cell = m_dataSource->cellForRow(this, indexPath);
    m_filling = wasFilling;
    if (!cell)
        return nullptr;
    // The section is looked up again after the data-source call instead of reusing the reference
    // taken before it.
    Section &same = m_sections[indexPath.section];
    // Reparenting into the content widget makes the table the owner; it deletes the cell when
    // dropping it.
    cell->setParent(m_content);
    same.cells[indexPath.row] = cell;
    placeWidget(cell, same.rowY[indexPath.row], same.rowHeight[indexPath.row]);
    cell->show();
    return cell;
}

QWidget *TableView::makeHeader(int section)
{
    Section &s = m_sections[section];
    // A header is asked for at most once per reload, and never for a zero-height section.
    if (s.headerAsked || s.headerHeight <= 0 || !delegateAlive())
        return s.header;
    s.headerAsked = true;
    const bool wasFilling = std::exchange(m_filling, true);
    QWidget *header = m_delegate->viewForHeader(this, section);
    m_filling = wasFilling;
    if (!header)
        return nullptr;
    Section &same = m_sections[section];
    header->setParent(m_content);
    same.header = header;
    placeWidget(header, same.headerY, same.headerHeight);
    header->show();
    return header;
}

void TableView::runPendingReload()
{
    // Runs only once no data-source or delegate call is in progress; the flag is cleared before
    // reloading so it runs once.
    if (!m_filling && std::exchange(m_reloadPending, false))
        reloadData();
}

void TableView::fillVisible()
{
    if (m_filling || m_sections.isEmpty())
        return;
    // At least 1 so a viewport with no height still makes the first rows.
    const int viewHeight = qMax(1, viewport()->height());
    // One screen of rows above and below the visible ones is made ahead of need.
    const int top = verticalScrollBar()->value() - m_contentInset.top() - viewHeight;
    const int bottom = verticalScrollBar()->value() - m_contentInset.top() + 2 * viewHeight;
    for (int s = 0; s < m_sections.size(); ++s) {
        const Section &section = m_sections[s];
        const int sectionEnd = section.rowY.isEmpty() ? section.headerY + section.headerHeight
                                                      : section.rowY.last() + section.rowHeight.last();
        // Sections lying wholly outside the window are skipped without a search.
        if (sectionEnd < top || section.headerY > bottom)
            continue;
        if (section.headerY + section.headerHeight >= top)
            makeHeader(s);
        const auto &ys = m_sections[s].rowY;
        // upper_bound finds the last row starting at or above the window's top, which is the row
        // overlapping it; qMax starts at the first row when top lies above all of them.
        int r = int(std::upper_bound(ys.begin(), ys.end(), top) - ys.begin()) - 1;
        // m_sections is re-indexed on each pass because makeCell() calls out to the data source.
        for (r = qMax(0, r); r < m_sections[s].rowY.size() && m_sections[s].rowY[r] <= bottom; ++r)
            makeCell(IndexPath(s, r));
    }
    if (m_dropsFarCells)
        dropFarCells(top - viewHeight, bottom + viewHeight);
    runPendingReload();
}

void TableView::dropFarCells(int keepTop, int keepBottom)
{
    // The delegate is told while the table is filling, so a reload it asks for waits.
    const bool wasFilling = std::exchange(m_filling, true);
    for (int s = 0; s < m_sections.size(); ++s) {
        for (int r = 0; r < m_sections[s].cells.size(); ++r) {
            Section &section = m_sections[s];
            // Rows asked for but given no cell also pass, so their asked flag is reset and they
            // are asked again when they return.
            if (!section.cells[r] && !section.asked[r])
                continue;
            if (section.rowY[r] + section.rowHeight[r] < keepTop || section.rowY[r] > keepBottom)
                dropCell(IndexPath(s, r));
        }
    }
    m_filling = wasFilling;
}

QWidget *TableView::cellForRowAtIndexPath(const IndexPath &indexPath)
{
    if (indexPath.section < 0 || indexPath.section >= m_sections.size() || indexPath.row < 0
        || indexPath.row >= m_sections[indexPath.section].rowY.size())
        return nullptr;
    // Held in a QPointer so that a cell deleted while the pending reload runs comes back as
    // nullptr.
    QPointer<QWidget> cell = makeCell(indexPath);
    runPendingReload();
    return cell;
}

QWidget *TableView::headerViewForSection(int section)
{
    if (section < 0 || section >= m_sections.size())
        return nullptr;
    QPointer<QWidget> header = makeHeader(section);
    runPendingReload();
    return header;
}

IndexPath TableView::indexPathForCell(const QWidget *cell) const
{
    // Returns an invalid path for nullptr or a widget that is not a current cell, including rows
    // whose cell was not made yet.
    if (!cell)
        return {};
    for (int s = 0; s < m_sections.size(); ++s) {
        const int r = m_sections[s].cells.indexOf(cell);
        if (r >= 0)
            return {s, r};
    }
    return {};
}

IndexPath TableView::indexPathForRowAtPoint(const QPoint &point) const
{
    // Mapping into the content widget accounts for the scroll position; only y is checked, so
    // points in the side insets still hit rows.
    const QPoint p = m_content->mapFrom(this, point);
    const int y = p.y() - m_contentInset.top();
    for (int s = 0; s < m_sections.size(); ++s) {
        const auto &ys = m_sections[s].rowY;
        if (ys.isEmpty())
            continue;
        const int r = int(std::upper_bound(ys.begin(), ys.end(), y) - ys.begin()) - 1;
        // A point on a header or past the last row of a section fails this test, so headers never
        // yield a row, and zero-height rows are never hit.
        if (r >= 0 && y < ys[r] + m_sections[s].rowHeight[r])
            return {s, r};
    }
    return {};
}

QRect TableView::rectForRowAtIndexPath(const IndexPath &indexPath) const
{
    if (indexPath.section < 0 || indexPath.section >= m_sections.size() || indexPath.row < 0
        || indexPath.row >= m_sections[indexPath.section].rowY.size())
        return {};
    const Section &s = m_sections[indexPath.section];
    const int width = viewport()->width() - m_contentInset.left() - m_contentInset.right();
    return QRect(m_contentInset.left(), m_contentInset.top() + s.rowY[indexPath.row], width, s.rowHeight[indexPath.row]);
}

QRect TableView::rectForHeaderInSection(int section) const
{
    if (section < 0 || section >= m_sections.size())
        return {};
    const Section &s = m_sections[section];
    const int width = viewport()->width() - m_contentInset.left() - m_contentInset.right();
    return QRect(m_contentInset.left(), m_contentInset.top() + s.headerY, width, s.headerHeight);
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const
{
    QList<IndexPath> list;
    // The visible area expressed in content coordinates at the current scroll value.
    const QRect visible(0, verticalScrollBar()->value(), viewport()->width(), viewport()->height());
    for (int s = 0; s < m_sections.size(); ++s) {
        for (int r = 0; r < m_sections[s].rowY.size(); ++r) {
            const QRect rect = rectForRowAtIndexPath({s, r});
            // Zero-height rows never count as visible.
            if (rect.height() > 0 && rect.intersects(visible))
                list.append({s, r});
        }
    }
    return list;
}

QList<QWidget *> TableView::visibleCells()
{
    QList<QWidget *> cells;
    for (const IndexPath &ip : indexPathsForVisibleRows()) {
        // Makes missing cells for visible rows; rows whose data source gives no cell are left out,
        // so the list can be shorter than indexPathsForVisibleRows().
        if (QWidget *cell = cellForRowAtIndexPath(ip))
            cells.append(cell);
    }
    return cells;
}

void TableView::scrollToRowAtIndexPath(const IndexPath &indexPath, ScrollPosition position, bool animated)
{
    const QRect rect = rectForRowAtIndexPath(indexPath);
    if (!rect.isValid() && rect.height() == 0 && rect.width() == 0)
        return;
    const int viewHeight = viewport()->height();
    const int current = verticalScrollBar()->value();
    int y = current;
    switch (position) {
    case ScrollPosition::Top:
        y = rect.top();
        break;
    case ScrollPosition::Middle:
        y = rect.center().y() - viewHeight / 2;
        break;
    case ScrollPosition::Bottom:
        // Example: a row at 300 with height 44 in a 600-high viewport gives -256, which
        // setContentOffset() clamps to 0.
        y = rect.top() + rect.height() - viewHeight;
        break;
    case ScrollPosition::None:
        // Scrolls only when the row is partly out of view, by the least distance that brings it
        // fully in.
        if (rect.top() < current)
            y = rect.top();
        else if (rect.top() + rect.height() > current + viewHeight)
            y = rect.top() + rect.height() - viewHeight;
        break;
    }
    setContentOffset(QPoint(horizontalScrollBar()->value(), y), animated);
}

QPoint TableView::contentOffset() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void TableView::setContentOffset(const QPoint &offset, bool animated)
{
    const int maxY = qMax(0, m_content->height() - viewport()->height());
    // The horizontal part is ignored; y is clamped to the scrollable range, 0 when the content is
    // shorter than the viewport.
    const QPoint target(0, std::clamp(offset.y(), 0, maxY));
    QScroller *scroller = QScroller::scroller(viewport());
    if (animated && Animations::enabled()) {
        // A scroll under way keeps the length the list had when it began: it is ended where it
        // is, so this one goes over the list as it is now (a row that grew meanwhile).
        if (scroller->state() == QScroller::Scrolling)
            scroller->stop();
        // The cells along the way are made by scrollContentsBy() as the scroller moves.
        scroller->scrollTo(QPointF(target));
        return;
    }
    scroller->stop();
    verticalScrollBar()->setValue(target.y());
    // Setting the scroll bar to its current value emits no change, so scrollContentsBy() would not
    // run; the fill is done here explicitly.
    fillVisible();
}

QSize TableView::contentSize() const
{
    return m_content->size();
}

void TableView::setContentInset(const QMargins &inset)
{
    m_contentInset = inset;
    relayout();
}

void TableView::setScrollEnabled(bool enabled)
{
    m_gesture->setEnabled(enabled);
}

bool TableView::isScrollEnabled() const
{
    return m_gesture->isEnabled();
}

void TableView::setBackgroundColor(const QColor &color)
{
    ScrollGesture::setViewportColor(this, color);
}

void TableView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Width and viewport height both feed the layout and the fill window.
    relayout();
}

void TableView::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    // Cells coming into range are made before didScroll, so its receivers find them.
    fillVisible();
    emit didScroll();
}

bool TableView::event(QEvent *event)
{
    // Wheel events are swallowed when scrolling is disabled; the gesture's enabled flag is the
    // table's scroll switch.
    if (event->type() == QEvent::Wheel && !m_gesture->isEnabled())
        return true;
    if (event->type() == QEvent::Scroll) {
        const bool result = QScrollArea::event(event);
        // Read after the base class has handled the event, and overshootChanged() runs only when
        // the distance actually changes.
        const QPointF overshoot = static_cast<QScrollEvent *>(event)->overshootDistance();
        if (overshoot != m_overshoot) {
            m_overshoot = overshoot;
            overshootChanged();
        }
        return result;
    }
    return QScrollArea::event(event);
}

bool TableView::isDragging() const
{
    return m_gesture->isDragging();
}

void TableView::clearOvershoot()
{
    if (!m_overshoot.isNull()) {
        m_overshoot = {};
        // Subclasses see the overshoot return to zero exactly once when a drag or fling ends.
        overshootChanged();
    }
}

void TableView::rowTapped(const QPoint &contentPoint)
{
    // A row is selected only when the press and release points lie on the same row; a drag from
    // one row to another selects nothing.
    const IndexPath pressed = indexPathForRowAtPoint(m_content->mapTo(this, m_gesture->pressPoint()));
    if (pressed.isValid() && indexPathForRowAtPoint(m_content->mapTo(this, contentPoint)) == pressed && delegateAlive())
        m_delegate->didSelectRow(this, pressed);
}
