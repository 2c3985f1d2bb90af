/*
 * Builds the rows of the coupon wallet as plain widgets 320 wide. The collapsed row makes three
 * empty labels for the list to fill later, while the two expanded rows read everything they show
 * from a row's dictionary when they are constructed. Both expanded rows draw the same three-column
 * top line through topLine, then a grey panel of captions and values below it. The unspent row
 * sizes its panel to its measured text, so its height varies, while the used row's height is
 * fixed. Each expanded row records its panel's content height in cellHeight for the list that
 * places it.
 */
#include "screens/coupons/MyFavorsCells.h"

#include "core/base/Utils.h"
#include "core/base/Values.h"
#include "ui/ViewParts.h"
#include "ui/widgets/Painted.h"

#include <QFontMetrics>
#include <QLabel>

namespace {

constexpr int kWidth = 320;

// Makes a named plain label at a fixed frame, with a system font of the given pixel size and the
// given alignment. Every label in these rows is made through it.
QLabel *label(QWidget *parent, const QString &name, const QRect &frame, int pixelSize, const QString &text,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    QLabel *l = ViewParts::plainLabel(parent, name, frame);
    l->setFont(ViewParts::systemFont(pixelSize));
    l->setAlignment(alignment);
    l->setText(text);
    return l;
}

// The top line both expanded rows share with the collapsed one: name, value, last day.
void topLine(QWidget *cell, const QVariantMap &dict, int height)
{
    const auto text = [&dict](const char *key) { return Values::shownText(dict.value(QLatin1String(key))); };
    // The three columns are 108, 104 and 108 wide, which fills the 320-point row exactly and
    // matches the collapsed row's labels.
    label(cell, QStringLiteral("name"), QRect(0, 0, 108, height), 13, text("name"), Qt::AlignCenter);
    label(cell, QStringLiteral("price"), QRect(108, 0, 104, height), 13, text("price"), Qt::AlignCenter);
    label(cell, QStringLiteral("deadline"), QRect(212, 0, 108, height), 13, text("deadline"), Qt::AlignCenter);
}

QColor panelColor()
{
    return Utils::colorWithHexString(QStringLiteral("#ececec"));
}

} // namespace

MyFavorsColl::MyFavorsColl(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MyFavorsColl"));
    resize(kWidth, kHeight);
    // The labels stop one point short of the row so the divider strip drawn at y 49 stays visible
    // below them. Their text is left empty for the list to set.
    name = label(this, QStringLiteral("name"), QRect(0, 0, 108, kHeight - 1), 13, {}, Qt::AlignCenter);
    price = label(this, QStringLiteral("price"), QRect(108, 0, 104, kHeight - 1), 13, {}, Qt::AlignCenter);
    deadline = label(this, QStringLiteral("deadline"), QRect(212, 0, 108, kHeight - 1), 13, {}, Qt::AlignCenter);
    Painted::strip(this, QRect(0, kHeight - 1, kWidth, 1), Utils::colorWithHexString(QStringLiteral("#dbdbdb")));
}

UnusedCell::UnusedCell(const QVariantMap &dict, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("UnusedCell"));
    // The top line is 44 high and the panel starts at y 45. The panel starts with zero height and
    // is resized only once its content has been measured.
    topLine(this, dict, 44);
    const auto text = [&dict](const char *key) { return Values::shownText(dict.value(QLatin1String(key))); };
    QWidget *panel = Painted::strip(this, QRect(0, 45, kWidth, 0), panelColor(), QStringLiteral("panel"));

    const QFont font = ViewParts::systemFont(14);
    const QFontMetrics metrics(font);
    // Lists of cities and films wrap over as many lines as they need within 230 points.
    const auto measured = [&metrics](const QString &value) {
        // The 100000-high box lets the wrap run to any number of lines, so only the width limits
        // the measured text.
        return metrics.boundingRect(QRect(0, 0, 230, 100000), Qt::TextWordWrap, value).size();
    };
    const auto wrapped = [&](const QString &name, const QRect &frame, const QString &value) {
        QLabel *l = label(panel, name, frame, 14, value, Qt::AlignLeft | Qt::AlignTop);
        l->setWordWrap(true);
        return l;
    };

    const QString cities = text("cityList");
    const QSize citySize = measured(cities);
    label(panel, QStringLiteral("cityCaption"), QRect(10, 6, 70, 14), 14, QStringLiteral("适用城市："));
    wrapped(QStringLiteral("cityValue"), QRect(QPoint(80, 6), citySize), cities);

    const QString films = text("programeList");
    const QSize filmSize = measured(films);
    // Each block starts where the one above ends. For example, if the cities measure 34 high and
    // the films 17, the films start at 40 and the time line at 57. cellHeight then becomes 71, the
    // panel 76 and the whole row 45 + 76 = 121.
    const int filmY = 6 + citySize.height();
    label(panel, QStringLiteral("filmCaption"), QRect(10, filmY, 100, 14), 14, QStringLiteral("适用影片："));
    wrapped(QStringLiteral("filmValue"), QRect(80, filmY, 180, filmSize.height()), films);

    const int timeY = filmY + filmSize.height();
    label(panel, QStringLiteral("timeCaption"), QRect(10, timeY, 100, 14), 14, QStringLiteral("适用时间："));
    label(panel, QStringLiteral("timeValue"), QRect(80, timeY, 230, 14), 14,
          QStringLiteral("%1 至 %2").arg(text("epkDateStart"), text("deadline")));

    cellHeight = timeY + 14;
    panel->resize(kWidth, cellHeight + 5);
    resize(kWidth, 45 + cellHeight + 5);
}

UsedExpendCell::UsedExpendCell(const QVariantMap &dict, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("UsedExpendCell"));
    topLine(this, dict, 44);
    const auto text = [&dict](const char *key) { return Values::shownText(dict.value(QLatin1String(key))); };
    // The layout is fixed: the top line runs to 44 and the panel covers 46 to 93. cellHeight 42 is
    // the time line's top, 28, plus its height of 14.
    QWidget *panel = Painted::strip(this, QRect(0, 46, kWidth, 47), panelColor(), QStringLiteral("panel"));
    label(panel, QStringLiteral("cityCaption"), QRect(10, 6, 70, 14), 14, QStringLiteral("使用城市："));
    label(panel, QStringLiteral("cityValue"), QRect(85, 6, 60, 14), 14, text("cityName"));
    label(panel, QStringLiteral("filmCaption"), QRect(150, 6, 70, 14), 14, QStringLiteral("使用影片："));
    label(panel, QStringLiteral("filmValue"), QRect(225, 6, 90, 14), 14, text("programeName"));
    label(panel, QStringLiteral("timeCaption"), QRect(10, 28, 100, 14), 14, QStringLiteral("使用时间："));
    label(panel, QStringLiteral("timeValue"), QRect(85, 28, 180, 14), 14, text("evcnUsetime"));
    cellHeight = 42;
    resize(kWidth, 93);
}
