/*
 * Keeps drawn box and polygon shapes in one process-wide list that the fill tool reads, and turns
 * each "TOUCHEND" notification into a plain handler call. saveBox and savePolygon test a new shape
 * against every stored entry before they append it, and return whether they kept it. Boxes and
 * polygons share one list, told apart by the isXing flag.
 */
#include "canvas/ExtSaveData.h"

#include "core/base/NotificationNames.h"
#include "Platform/core/NotificationCenter.h"

#include <algorithm>

ExtSaveData *ExtSaveData::sharedSaveData()
{
    // A function-local static is built on the first call and lives until exit, so every caller
    // works on the same list.
    static ExtSaveData store;
    return &store;
}

bool ExtSaveData::saveBox(const QPointF &start, const QPointF &end, const QRectF &rect, bool isYuan)
{
    // Exact floating-point equality on the origin only: with (10,10,5,5) stored, (10,10,50,50) is
    // refused, but (10.001,10,5,5) is kept.
    const bool known = std::any_of(m_currAllDrawInfo.cbegin(), m_currAllDrawInfo.cend(), [&](const FillModel &m) {
        return m.rect.x() == rect.x() && m.rect.y() == rect.y();
    });
    if (known)
        return false;
    FillModel model;
    model.isYuan = isYuan;
    model.start = start;
    model.end = end;
    model.rect = rect;
    m_currAllDrawInfo.append(model);
    return true;
}

bool ExtSaveData::savePolygon(const QPointF &p1, const QPointF &p2, const QPointF &p3, const QPointF &p4,
                              const QPointF &p5)
{
    const bool known = std::any_of(m_currAllDrawInfo.cbegin(), m_currAllDrawInfo.cend(),
                                   [&](const FillModel &m) { return m.p1.x() == p1.x(); });
    if (known)
        return false;
    FillModel model;
    model.isXing = true;
    model.p1 = p1;
    model.p2 = p2;
    model.p3 = p3;
    model.p4 = p4;
    model.p5 = p5;
    m_currAllDrawInfo.append(model);
    return true;
}

TouchEndObserver::TouchEndObserver(std::function<void()> handler)
{
    // The handler is moved into the lambda, so the registration keeps its own copy, and the member
    // receiver's address identifies it.
    NotificationCenter::defaultCenter().addObserver(&m_receiver, NotificationNames::kTouchEnd,
                                                    [handler = std::move(handler)](const Notification &) { handler(); });
}
