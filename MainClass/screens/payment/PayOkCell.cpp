/*
 * Builds one 320×80 result row. It stacks three labels (a bold name, then two grey lines for the
 * date and the channel) over a 1-pixel rule along the bottom edge, and leaves the labels public
 * for the page to fill.
 */
#include "screens/payment/PayOkCell.h"

#include "core/base/Utils.h"
#include "ui/widgets/Painted.h"
#include "ui/ViewParts.h"

#include <QLabel>

namespace {
QLabel *styledLabel(const QString &name, const QRect &frame, const QString &look, QWidget *parent)
{
    // Each label gets its object name, frame and style sheet here. The three frames stack at y 8,
    // 34 and 54 inside the 80-pixel row.
    QLabel *label = ViewParts::plainLabel(parent, name, frame);
    label->setStyleSheet(look);
    return label;
}
} // namespace

PayOkCell::PayOkCell(QWidget *parent) : QWidget(parent)
{
    resize(320, 80);
    setObjectName(QStringLiteral("PayOkCell"));
    _labelName = styledLabel(QStringLiteral("_labelName"), QRect(20, 8, 280, 24), QStringLiteral("color: #303030; font-size: 16px; font-weight: bold;"), this);
    _labelDate = styledLabel(QStringLiteral("_labelDate"), QRect(20, 34, 280, 18), QStringLiteral("color: #656565; font-size: 13px;"), this);
    _labelTv = styledLabel(QStringLiteral("_labelTv"), QRect(20, 54, 280, 18), QStringLiteral("color: #656565; font-size: 13px;"), this);
    Painted::strip(this, QRect(20, 79, 280, 1), Utils::colorWithHexString(QStringLiteral("#dbdbdb")));
}
