/*
 * Lays out one fixed 320 by 145 activity row. The activities list's cellForRow fills the picture,
 * the name and the mark after construction.
 */
#include "screens/movies/ActivityTableViewCell.h"

#include "Platform/ui/ImageLoader.h"
#include "ui/ViewParts.h"

#include <QLabel>

ActivityTableViewCell::ActivityTableViewCell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ActivityTableViewCell"));
    resize(kRowWidth, kRowHeight);

    activityImage = new ImageView(this);
    activityImage->setObjectName(QStringLiteral("activityImage"));
    // The picture is 300 by 100 with 10-point margins. It fills its frame, cropping rather than
    // leaving bars.
    activityImage->setGeometry(10, 8, kRowWidth - 20, 100);
    activityImage->setContentMode(ImageView::ContentMode::ScaleAspectFill);

    activityLabel = ViewParts::plainLabel(this, QStringLiteral("activityLabel"), QRect(10, 110, kRowWidth - 20, 30));
    activityLabel->setFont(ViewParts::systemFont(15));
    activityLabel->setStyleSheet(QStringLiteral("color: #303030;"));

    // The mark sits on the picture's top-right corner, 60 wide at x 250. Its text is white, so it
    // relies on the background the list paints.
    remarkLabel = ViewParts::plainLabel(this, QStringLiteral("remarkLabel"), QRect(kRowWidth - 10 - 60, 8, 60, 24));
    remarkLabel->setAlignment(Qt::AlignCenter);
    remarkLabel->setFont(ViewParts::systemFont(13));
    QPalette remark = remarkLabel->palette();
    remark.setColor(QPalette::WindowText, Qt::white);
    remarkLabel->setPalette(remark);

    QLabel *rule = ViewParts::ruleLabel(this, QStringLiteral("separatorLine"));
    // The separator is the row's last line, at y 144.
    rule->setGeometry(0, kRowHeight - 1, kRowWidth, 1);
}
