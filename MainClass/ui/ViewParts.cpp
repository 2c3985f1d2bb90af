/*
 * Factory functions that create child widgets on a given parent with object name, geometry and
 * styling already set. They return raw pointers to widgets owned by parent through Qt's
 * parent-child tree. The bar functions return structs of pointers so the caller can place or
 * connect each piece.
 */
#include "ui/ViewParts.h"

#include "core/base/Utils.h"
#include "core/movies/HomePageModel.h"
#include "Platform/ui/ImageLoader.h"
#include "ui/widgets/Painted.h"
#include "ui/widgets/WidgetImages.h"

#include <QLabel>
#include <QPushButton>

namespace ViewParts {

QFont systemFont(int pixelSize, bool bold)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QLabel *plainLabel(QWidget *parent, const QString &objectName, const QRect &frame)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    // A null frame (the default) leaves geometry to the caller, e.g. a row that lays the label out
    // later.
    if (!frame.isNull())
        label->setGeometry(frame);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

ImageView *posterView(QWidget *parent, const QString &objectName, const QRect &frame)
{
    auto *view = new ImageView(parent);
    view->setObjectName(objectName);
    view->setGeometry(frame);
    // Aspect fill crops posters of other proportions rather than letterboxing them.
    view->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    return view;
}

ImageView *badgeView(QWidget *parent, const QString &objectName, const QPoint &corner)
{
    auto *view = new ImageView(parent);
    view->setObjectName(objectName);
    // A fixed 36 x 36 square anchored at corner; aspect fit keeps the whole badge image visible
    // inside it.
    view->setGeometry(QRect(corner, QSize(36, 36)));
    view->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    return view;
}

void showBadge(ImageView *view, const QString &hotImgTag)
{
    const QString badge = HomePageModel::badgeImageName(hotImgTag);
    // An empty name from HomePageModel clears the view with a null pixmap instead of looking up an
    // image.
    view->setImage(badge.isEmpty() ? QPixmap() : WidgetImages::imageNamed(badge));
}

QLabel *ruleLabel(QWidget *parent, const QString &objectName)
{
    auto *rule = new QLabel(parent);
    rule->setTextFormat(Qt::PlainText);
    rule->setObjectName(objectName);
    // The rule is a label only to get a filled rectangle; it holds no text.
    Painted::fill(rule, Utils::colorWithHexString(QStringLiteral("#dbdbdb")));
    return rule;
}

TitleBar titleBar(QWidget *parent, int width, int height, const QString &backObjectName, const QString &title,
                  const QColor &titleColor)
{
    TitleBar bar;
    bar.ground = new QWidget(parent);
    bar.ground->setObjectName(QStringLiteral("tittleGroundView"));
    bar.ground->setGeometry(0, 0, width, height);
    bar.back = new QPushButton(bar.ground);
    bar.back->setObjectName(backObjectName);
    // The back button sits at y 17 with a 50-point hit area and a 30-point icon. The title starts
    // at x 60 and is width - 120 wide so it stays centred; a width of 375 gives 255.
    bar.back->setGeometry(0, 17, 50, 50);
    bar.back->setFlat(true);
    bar.back->setFocusPolicy(Qt::NoFocus);
    bar.back->setIcon(QIcon(WidgetImages::imageNamed(QStringLiteral("back.png"))));
    bar.back->setIconSize(QSize(30, 30));
    bar.title = new QLabel(title, bar.ground);
    bar.title->setObjectName(QStringLiteral("tittleLabel"));
    bar.title->setGeometry(60, 20, width - 120, 44);
    bar.title->setTextFormat(Qt::PlainText);
    bar.title->setAlignment(Qt::AlignCenter);
    // The colour goes in through a style sheet using the colour's #rrggbb name, so any alpha in
    // titleColor is dropped.
    bar.title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold; color: %1;").arg(titleColor.name()));
    return bar;
}

TabTitleBar tabTitleBar(QWidget *parent, int width, const QString &title, const QColor &groundColor, const QColor &titleColor,
                        const QColor &buttonColor)
{
    TabTitleBar bar;
    // The height is fixed at 69 whatever the caller wants. The title spans x 80 to width - 80,
    // leaving room for the 60-point account button at width - 66.
    bar.ground = Painted::strip(parent, QRect(0, 0, width, 69), groundColor, QStringLiteral("tittleGroundView"));
    bar.title = new QLabel(title, bar.ground);
    bar.title->setTextFormat(Qt::PlainText);
    bar.title->setObjectName(QStringLiteral("tittleLabel"));
    bar.title->setGeometry(80, 24, width - 160, 36);
    bar.title->setAlignment(Qt::AlignCenter);
    bar.title->setStyleSheet(QStringLiteral("font-size: 18px; color: %1;").arg(titleColor.name()));
    bar.account = new QPushButton(QStringLiteral("我的"), bar.ground);
    bar.account->setObjectName(QStringLiteral("loginButton"));
    bar.account->setGeometry(width - 66, 24, 60, 36);
    bar.account->setFlat(true);
    bar.account->setFocusPolicy(Qt::NoFocus);
    bar.account->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 15px; }").arg(buttonColor.name()));
    return bar;
}

} // namespace ViewParts
