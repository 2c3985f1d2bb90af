/*
 * Builds the fixed-size home list row and fills it either as a movie row or as a container for
 * another view. The constructor lays out the poster, the badge over the poster's corner, the title
 * and summary labels and the bottom rule once. showMovie then sets fonts, texts and pictures for
 * one record, or the help texts when there is no network. showContainer adopts a view as a child
 * and hides the rule. The two static makers each pair a new cell with one of these fill calls.
 */
#include "screens/movies/HomePageCell.h"

#include "core/base/Utils.h"
#include "Platform/ui/ImageLoader.h"
#include "ui/widgets/Painted.h"
#include "ui/ViewParts.h"
#include "ui/widgets/WidgetImages.h"

#include <QLabel>

namespace {
const QString kTitleColor = QStringLiteral("#303030");
const QString kPosterPlaceholder = QStringLiteral("300300.png");
const QString kNoNetworkPicture = QStringLiteral("240264.png");

// Labels wrap and stick to the top-left, so a short title leaves its lower space blank instead of
// centring.
QLabel *makeLabel(const QString &name, const QRect &frame, QWidget *parent)
{
    QLabel *label = ViewParts::plainLabel(parent, name, frame);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}
} // namespace

using namespace ViewParts;

HomePageCell::HomePageCell(QWidget *parent) : QWidget(parent)
{
    resize(kRowWidth, kRowHeight);
    setAutoFillBackground(false);

    // The poster spans from 10 to 92 across; the texts start at 104 and are 206 wide, ending 10
    // points before the 320-point row edge.
    m_cellImageView = posterView(this, QStringLiteral("cellImageView"), QRect(10, 10, 82, 90));
    // The badge shares the poster's top-left corner and is made after it, so it lies above it.
    m_hotImageView = badgeView(this, QStringLiteral("hotImageView"), QPoint(10, 10));

    m_cellTitle = makeLabel(QStringLiteral("cellTitle"), QRect(104, 10, 206, 40), this);
    // The summary starts where the 40-point title box ends (10 + 40 = 50) and runs to 104.
    m_cellDesc = makeLabel(QStringLiteral("cellDesc"), QRect(104, 50, 206, 54), this);

    m_separatorLine = ruleLabel(this, QStringLiteral("separatorLine"));
}

HomePageCell *HomePageCell::movieCell(const HomePageModel &model, bool isNetWork, QWidget *parent)
{
    auto *cell = new HomePageCell(parent);
    cell->showMovie(model, isNetWork);
    return cell;
}

HomePageCell *HomePageCell::containerCell(QWidget *content, QWidget *parent)
{
    auto *cell = new HomePageCell(parent);
    cell->showContainer(content);
    return cell;
}

QString HomePageCell::noNetworkTitle()
{
    return QStringLiteral("网络不可用，请检查网络");
}

QString HomePageCell::noNetworkDesc()
{
    return QStringLiteral("1,打开手机\"设置\" 开启 \"Wi-Fi\"\n2,或者开启\"设置\"-\"通用\"-\"蜂窝数据\"");
}

void HomePageCell::showMovie(const HomePageModel &model, bool isNetWork)
{
    // The rule sits on the row's bottom edge (half a point at y 109.5 on the phone).
    m_separatorLine->setGeometry(0, kRowHeight - 1, kRowWidth, 1);
    // Shown again because showContainer hides the rule and the same cell may be filled either way.
    m_separatorLine->show();

    m_cellTitle->setFont(systemFont(16, true));
    QPalette title = m_cellTitle->palette();
    title.setColor(QPalette::WindowText, Utils::colorWithHexString(kTitleColor));
    m_cellTitle->setPalette(title);
    m_cellDesc->setFont(systemFont(13, false));
    // Cleared first so a refilled cell keeps no badge from its previous record; showBadge sets it
    // again only on the network path.
    m_hotImageView->setImage(QPixmap());

    if (!isNetWork) {
        // Stops any picture load still running for this view, so a late poster cannot replace the
        // no-network picture.
        ImageLoader::shared().cancel(m_cellImageView);
        m_cellImageView->setImage(WidgetImages::imageNamed(kNoNetworkPicture));
        m_cellTitle->setText(noNetworkTitle());
        m_cellDesc->setText(noNetworkDesc());
        return;
    }

    ImageLoader::shared().setFittedImageWithURL(m_cellImageView, WidgetImages::urlFromText(model.movieImgUrl),
                                                WidgetImages::imageNamed(kPosterPlaceholder));
    m_cellTitle->setText(model.name);
    m_cellDesc->setText(model.summaryshort);
    showBadge(m_hotImageView, model.hotImgTag);
}

void HomePageCell::showContainer(QWidget *content)
{
    m_separatorLine->hide();
    // A null view leaves an empty row with no rule.
    if (!content)
        return;
    // Reparenting moves the view into this cell; raise puts it above the cell's own labels and
    // poster.
    content->setParent(this);
    content->show();
    content->raise();
}
