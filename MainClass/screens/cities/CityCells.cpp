/*
 * Builds the row widgets of both city pickers. The base cell keeps its object name and reuse
 * identifier and has helpers that make its read-only text field, arrow button and spinner as
 * children. Header cells hold one field, headCellView; row cells always hold provinceLabel and get
 * the arrow and spinner only when the subclass's flags ask for them. Each concrete kind only
 * passes its class name, reuse identifier and flags, and resizeEvent lays the arrow, spinner and
 * label out from the width and height the table gives.
 */
#include "screens/cities/CityCells.h"

#include "core/base/Utils.h"
#include "Platform/ui/ActivityIndicatorView.h"
#include "ui/widgets/Painted.h"
#include "ui/widgets/WidgetImages.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
// Height of the name strip at the top of every row; an expanded row grows below it, and the arrow
// and spinner are placed against it.
constexpr int kRowHeight = 49;
constexpr int kTextX = 15;
constexpr int kTextY = 14;
constexpr int kTextHeight = 21;
// Side of the square arrow button and of its icon; the same space is kept free at the right when
// the label's width is worked out.
constexpr int kExpandSize = 20;
} // namespace

CityCell::CityCell(const QString &className, const QString &reuseIdentifier, QWidget *parent)
    : QWidget(parent), m_reuseIdentifier(reuseIdentifier)
{
    setObjectName(className);
    // Only a starting size: resizeEvent lays the children out again for whatever width and height
    // the table sets.
    resize(320, kRowHeight);
}

void CityCell::setBackgroundColor(const QColor &color)
{
    Painted::fill(this, color);
}

QLineEdit *CityCell::makeTextField(const QString &objectName)
{
    auto *field = new QLineEdit(this);
    field->setObjectName(objectName);
    field->setReadOnly(true);
    field->setFrame(false);
    field->setFocusPolicy(Qt::NoFocus);
    // A tap on the name is a tap on the row.
    field->setAttribute(Qt::WA_TransparentForMouseEvents);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; font-size: 15px; }")
                             .arg(Utils::colorWithHexString(QStringLiteral("#303030")).name()));
    // The 160 width is a start: headers widen it to 190 and row cells resize it on every
    // resizeEvent.
    field->setGeometry(kTextX, kTextY, 160, kTextHeight);
    return field;
}

QPushButton *CityCell::makeExpandButton()
{
    auto *button = new QPushButton(this);
    button->setObjectName(QStringLiteral("expandButton"));
    button->setFlat(true);
    // Starts pointing down; showExpanded swaps in up.png for the expanded row.
    button->setIcon(QIcon(WidgetImages::imageNamed(QStringLiteral("down.png"))));
    button->setIconSize(QSize(kExpandSize, kExpandSize));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    // The row takes the tap, as on the name.
    button->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Only sized here; a row cell places it in resizeEvent once its width is known.
    button->resize(kExpandSize, kExpandSize);
    return button;
}

ActivityIndicatorView *CityCell::makeWait()
{
    auto *wait = new ActivityIndicatorView(this);
    wait->setObjectName(QStringLiteral("expandWait"));
    // Not started here; CityListController::waitingCell starts its animation.
    return wait;
}

// Headers are made with an empty reuse identifier.
CityHeaderCell::CityHeaderCell(const QString &className, QWidget *parent) : CityCell(className, QString(), parent)
{
    headCellView = makeTextField(QStringLiteral("headCellView"));
    // Header text gets 190 pixels and, unlike a row's label, is never resized later.
    headCellView->setGeometry(kTextX, kTextY, 190, kTextHeight);
}

CityRowCell::CityRowCell(const QString &className, const QString &reuseIdentifier, bool withExpand, bool withWait, QWidget *parent)
    : CityCell(className, reuseIdentifier, parent)
{
    provinceLabel = makeTextField(QStringLiteral("provinceLabel"));
    // With the flag false the pointer stays null, so every use checks it first; each kind in this
    // file passes true.
    if (withExpand)
        expandButton = makeExpandButton();
    if (withWait)
        expandWait = makeWait();
}

void CityRowCell::showExpanded(bool expanded)
{
    // A row without an arrow ignores the call.
    if (expandButton)
        expandButton->setIcon(QIcon(WidgetImages::imageNamed(expanded ? QStringLiteral("up.png") : QStringLiteral("down.png"))));
}

void CityRowCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (expandButton)
        expandButton->move(width() - kExpandSize - 15, (kRowHeight - kExpandSize) / 2);
    if (expandWait)
        expandWait->move((width() - ActivityIndicatorView::kSize) / 2, kRowHeight + (height() - kRowHeight - ActivityIndicatorView::kSize) / 2);
    // Leaves 15 pixels at the left and 45 (20 for the arrow, 25 of margin) at the right: a
    // 320-wide row gives 260; qMax keeps a very narrow row from a negative width.
    provinceLabel->resize(qMax(0, width() - kTextX - kExpandSize - 25), kTextHeight);
}

CityHeadTableViewCell::CityHeadTableViewCell(QWidget *parent) : CityHeaderCell(QStringLiteral("CityHeadTableViewCell"), parent) {}

ProvincesTableViewCell::ProvincesTableViewCell(QWidget *parent)
    : CityRowCell(QStringLiteral("ProvincesTableViewCell"), QStringLiteral("ProvincesCell"), true, false, parent)
{
}

CitysListTableViewCell::CitysListTableViewCell(QWidget *parent)
    : CityRowCell(QStringLiteral("CitysListTableViewCell"), QStringLiteral("CitysListCell"), true, false, parent)
{
}

// The two waiting kinds are the only rows built with a spinner.
CityListWaitCell::CityListWaitCell(QWidget *parent)
    : CityRowCell(QStringLiteral("CityListWaitCell"), QStringLiteral("CitysListWaitCell"), true, true, parent)
{
}

CitysHeadTableViewCell::CitysHeadTableViewCell(QWidget *parent) : CityHeaderCell(QStringLiteral("CitysHeadTableViewCell"), parent) {}

ProviceTableViewCell::ProviceTableViewCell(QWidget *parent)
    : CityRowCell(QStringLiteral("ProviceTableViewCell"), QStringLiteral("ProvincesCell"), true, false, parent)
{
}

CitysTableViewCell::CitysTableViewCell(QWidget *parent)
    : CityRowCell(QStringLiteral("CitysTableViewCell"), QStringLiteral("CitysListCell"), true, false, parent)
{
}

CitysWatiTableViewCell::CitysWatiTableViewCell(QWidget *parent)
    : CityRowCell(QStringLiteral("CitysWatiTableViewCell"), QStringLiteral("CitysListWaitCell"), true, true, parent)
{
}
