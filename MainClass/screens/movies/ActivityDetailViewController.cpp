/*
 * Shows one activity's large picture. viewDidLoad builds the title bar with its back button and a
 * zooming image view, then loads the picture named by actDetailImgUrl in detailDict. A bundled
 * placeholder shows until the picture arrives, or stays if loading fails. setDetailDict must
 * therefore be called before the view loads.
 */
#include "screens/movies/ActivityDetailViewController.h"

#include "core/base/AppConfig.h"
#include "core/base/Values.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/ui/ZoomImageView.h"
#include "ui/widgets/Painted.h"
#include "ui/ViewParts.h"
#include "ui/widgets/WidgetImages.h"

#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kWidth = 320;
constexpr int kTitleHeight = 69;
} // namespace

ActivityDetailViewController::ActivityDetailViewController(QWidget *parent) : CommandController(parent)
{
    setObjectName(QStringLiteral("ActivityDetailViewController"));
}

ActivityDetailViewController::~ActivityDetailViewController() = default;

QRect ActivityDetailViewController::zoomFrame(int screenHeight)
{
    // The 568-point screen gets 568 - 70 = 498 points of picture. Any other height gets 410, which
    // is what a 480-point screen leaves below y 70.
    return QRect(0, 70, kWidth, screenHeight == 568 ? 498 : 410);
}

void ActivityDetailViewController::viewDidLoad()
{
    CommandController::viewDidLoad();
    const ViewParts::TitleBar bar = ViewParts::titleBar(this, kWidth, kTitleHeight, QStringLiteral("backButton"),
                                                        QStringLiteral("活动详情"), textTittleColor);
    tittleGroundView = bar.ground;
    backButton = bar.back;
    Painted::fill(tittleGroundView, backGroundColor);
    connect(backButton, &QPushButton::clicked, this, &ActivityDetailViewController::backActionClick);

    zoomScrollView = new ZoomImageView(this);
    zoomScrollView->setObjectName(QStringLiteral("zoomScrollView"));
    zoomScrollView->setGeometry(zoomFrame(AppConfig::instance().screenSize().height()));
    // Surrounding spaces are trimmed, and the address goes through stringContent_ZH_To_URL before
    // loading.
    const QString address = Values::shownText(detailDict, QStringLiteral("actDetailImgUrl")).trimmed();
    ImageLoader::shared().setImageWithURL(zoomScrollView->imageView(), stringContent_ZH_To_URL(address),
                                          WidgetImages::imageNamed(QStringLiteral("640960.png")));

    // Made after the screen may already be on show: show them explicitly.
    tittleGroundView->show();
    zoomScrollView->show();
    // line is raised above the views made here so they do not cover it.
    line->raise();
}

void ActivityDetailViewController::backActionClick()
{
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}
