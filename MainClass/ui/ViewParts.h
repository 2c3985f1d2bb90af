#pragma once
// The pieces the screens' rows and bars are built of: labels for server text, a movie's poster
// and the badge laid on its corner, the grey rule under a row, and the title bar of a pushed
// screen.
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

class ImageView;
class QColor;
class QLabel;
class QPushButton;
class QWidget;

namespace ViewParts {

// The system font at a pixel size.
QFont systemFont(int pixelSize, bool bold = false);

// A label for server text (never read as markup), left-aligned and centred vertically.
QLabel *plainLabel(QWidget *parent, const QString &objectName, const QRect &frame = {});

// A movie's poster, filling its frame.
ImageView *posterView(QWidget *parent, const QString &objectName, const QRect &frame);
// The badge on the top left corner of a poster (36 x 36 points).
ImageView *badgeView(QWidget *parent, const QString &objectName, const QPoint &corner);
// Shows the list badge of a movie's hotImgTag on view; none for a tag without one.
void showBadge(ImageView *view, const QString &hotImgTag);

// The thin grey rule under a row; the row places it.
QLabel *ruleLabel(QWidget *parent, const QString &objectName);

// The title bar of a pushed screen: a widget across the top with the back button at its left
// and the title in its middle.
struct TitleBar
{
    QWidget *ground = nullptr;   // "tittleGroundView"
    QPushButton *back = nullptr;
    QLabel *title = nullptr;     // "tittleLabel"
};
TitleBar titleBar(QWidget *parent, int width, int height, const QString &backObjectName, const QString &title,
                  const QColor &titleColor);

// The title bar of a tab (69 points high, in the ground colour): the title in its middle and the
// account button "我的" at its right.
struct TabTitleBar
{
    QWidget *ground = nullptr;     // "tittleGroundView"
    QLabel *title = nullptr;       // "tittleLabel"
    QPushButton *account = nullptr; // "loginButton"
};
TabTitleBar tabTitleBar(QWidget *parent, int width, const QString &title, const QColor &groundColor, const QColor &titleColor,
                        const QColor &buttonColor);

} // namespace ViewParts
