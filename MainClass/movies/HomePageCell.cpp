/*
 * Builds one fixed-layout row of the movies home page: a poster at the left with a badge view over
 * its top-left corner, a bold title and a short description to its right, and a one-pixel rule
 * along the bottom. The constructor only places the views. movieCell and containerCell each make a
 * cell and then call showMovie or showContainer, which set up what that use needs. showMovie fills
 * the row from a model, or with a fixed picture and text when offline; showContainer hosts a
 * caller's widget instead and hides the rule.
 */
#include "movies/HomePageCell.h"

#include "base/Utils.h"
#include "platform/ImageLoader.h"
#include "widgets/Painted.h"
#include "widgets/WidgetImages.h"

#include <QLabel>

namespace {
const QString kTitleColor = QStringLiteral("#303030");
const QString kPosterPlaceholder = QStringLiteral("300300.png");
const QString kNoNetworkPicture = QStringLiteral("240264.png");

QFont systemFont(int pixelSize, bool bold)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QLabel *makeLabel(const QString &name, const QRect &frame, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(frame);
    // Plain text keeps a title or summary taken from the model from being read as rich-text
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}
} // namespace

HomePageCell::HomePageCell(QWidget *parent) : QWidget(parent)
{
    resize(kRowWidth, kRowHeight);
    setAutoFillBackground(false);

    m_cellImageView = new ImageView(this);
    m_cellImageView->setObjectName(QStringLiteral("cellImageView"));
    m_cellImageView->setGeometry(10, 10, 82, 90);
    m_cellImageView->setContentMode(ImageView::ContentMode::ScaleAspectFill);

    m_hotImageView = new ImageView(this);
    m_hotImageView->setObjectName(QStringLiteral("hotImageView"));
    // Same origin as the poster but smaller, so the badge sits inside the poster's top-left corner
    // and, being created later, is drawn over it.
    m_hotImageView->setGeometry(10, 10, 36, 36);
    m_hotImageView->setContentMode(ImageView::ContentMode::ScaleAspectFit);

    m_cellTitle = makeLabel(QStringLiteral("cellTitle"), QRect(104, 10, 206, 40), this);
    m_cellDesc = makeLabel(QStringLiteral("cellDesc"), QRect(104, 50, 206, 54), this);

    m_separatorLine = new QLabel(this);
    m_separatorLine->setObjectName(QStringLiteral("separatorLine"));
    Painted::fill(m_separatorLine, Utils::colorWithHexString(QStringLiteral("#dbdbdb")));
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
    m_separatorLine->show();

    m_cellTitle->setFont(systemFont(16, true));
    QPalette title = m_cellTitle->palette();
    title.setColor(QPalette::WindowText, Utils::colorWithHexString(kTitleColor));
    m_cellTitle->setPalette(title);
    m_cellDesc->setFont(systemFont(13, false));
    // Cleared on every call, so a badge from an earlier model does not stay when the new one has
    // none or the network is down.
    m_hotImageView->setImage(QPixmap());

    if (!isNetWork) {
        // Cancels a poster load still running for this view, so a late image cannot replace the
        // no-network picture.
        ImageLoader::shared().cancel(m_cellImageView);
        m_cellImageView->setImage(WidgetImages::imageNamed(kNoNetworkPicture));
        m_cellTitle->setText(noNetworkTitle());
        m_cellDesc->setText(noNetworkDesc());
        return;
    }

    ImageLoader::shared().setImageWithURL(m_cellImageView, WidgetImages::urlFromText(model.movieImgUrl),
                                          WidgetImages::imageNamed(kPosterPlaceholder));
    m_cellTitle->setText(model.name);
    m_cellDesc->setText(model.summaryshort);
    // An empty name means this tag has no badge, and the view keeps the empty image set above.
    const QString badge = HomePageModel::badgeImageName(model.hotImgTag);
    if (!badge.isEmpty())
        m_hotImageView->setImage(WidgetImages::imageNamed(badge));
}

void HomePageCell::showContainer(QWidget *content)
{
    m_separatorLine->hide();
    // With no content the cell is left with its own empty views and no rule.
    if (!content)
        return;
    content->setParent(this);
    content->show();
    content->raise();
}
