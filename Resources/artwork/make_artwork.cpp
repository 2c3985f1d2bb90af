// Draws every bundled picture of the app from plain shapes and text.
// Usage: make_artwork <output folder>
// Run on the offscreen platform; Chinese text needs the "WenQuanYi Micro Hei" font.

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <QTextStream>

#include <cmath>
#include <numbers>
#include <functional>
#include <vector>

namespace {

// The app's theme.
const QColor kBack("#ececec");    // screen background
const QColor kBlue("#0091a8");    // accent
const QColor kCell("#dbdbdb");    // cell background
const QColor kTitle("#303030");   // title text
const QColor kLine("#bfbfbf");    // separator lines
const QColor kWhite(Qt::white);

const char *const kFamily = "WenQuanYi Micro Hei";

QFont font(qreal pixelSize, bool bold = false)
{
    QFont f(QString::fromLatin1(kFamily));
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// Saving and restoring around the draw keeps the font and pen set here out of later drawing. The
// caller's brush and transform are used as they are, so text drawn under cornerBadge's rotation
// comes out rotated. The flags default to centring s in r.
void text(QPainter &p, const QRectF &r, const QString &s, qreal size, const QColor &c, bool bold = false,
          int flags = Qt::AlignCenter)
{
    p.save();
    p.setFont(font(size, bold));
    p.setPen(c);
    p.drawText(r, flags, s);
    p.restore();
}

QPen pen(const QColor &c, qreal w)
{
    // Round caps and joins give stroked glyphs soft ends and corners. Strokes that need square
    // ends, such as the crack in pictureGlyph, build their own QPen instead.
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void disc(QPainter &p, const QPointF &centre, qreal radius, const QColor &fill)
{
    // Leaves the painter with no pen and with fill as its brush. Later drawing on the same painter
    // inherits this state unless it is reset.
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
}

// A tick inside a square box of side s at (x, y).
void tick(QPainter &p, qreal x, qreal y, qreal s, const QColor &c, qreal width)
{
    // The three points are fractions of s, so the tick scales with its box. For s = 16 at (3, 3),
    // as in select.png, they land at (6.52, 11.32), (9.72, 14.52) and (15.48, 8.12).
    p.setPen(pen(c, width));
    p.setBrush(Qt::NoBrush);
    QPolygonF poly;
    poly << QPointF(x + s * 0.22, y + s * 0.52) << QPointF(x + s * 0.42, y + s * 0.72)
         << QPointF(x + s * 0.78, y + s * 0.32);
    p.drawPolyline(poly);
}

// The "picture" glyph of placeholders: a frame with hills and a sun, centred on c.
void pictureGlyph(QPainter &p, const QPointF &c, qreal s, const QColor &col, const QColor &background, bool broken)
{
    // The frame is s wide and 0.76 s tall, centred on c, so its top is 0.38 s above c. The sun
    // sits 72% across and 30% down the frame, and the hills rise from a base 0.09 s above its
    // bottom.
    const QRectF frame(c.x() - s / 2, c.y() - s * 0.38, s, s * 0.76);
    p.save();
    // The outline pen is 0.06 s wide, so it scales with the glyph like every other measure here.
    p.setPen(pen(col, s * 0.06));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, s * 0.06, s * 0.06);
    p.setPen(Qt::NoPen);
    p.setBrush(col);
    p.drawEllipse(QPointF(frame.left() + frame.width() * 0.72, frame.top() + frame.height() * 0.3), s * 0.08,
                  s * 0.08);
    QPolygonF hills;
    const qreal base = frame.bottom() - s * 0.09;
    hills << QPointF(frame.left() + s * 0.09, base) << QPointF(frame.left() + s * 0.36, frame.top() + s * 0.3)
          << QPointF(frame.left() + s * 0.55, base - s * 0.15)
          << QPointF(frame.left() + s * 0.68, frame.top() + s * 0.42) << QPointF(frame.right() - s * 0.09, base);
    p.drawPolygon(hills);
    if (broken) {
        // A crack through the frame, in the colour behind it.
        QPolygonF crack;
        const qreal x = frame.center().x();
        // The crack starts and ends 0.06 s beyond the frame's top and bottom, past the outline's
        // half stroke of 0.03 s, so it cuts clean through the border. Painting it in the
        // background colour makes it read as a gap.
        crack << QPointF(x + s * 0.05, frame.top() - s * 0.06) << QPointF(x - s * 0.05, frame.top() + s * 0.25)
              << QPointF(x + s * 0.06, frame.top() + s * 0.45) << QPointF(x - s * 0.02, frame.bottom() + s * 0.06);
        p.setPen(QPen(background, s * 0.07, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(crack);
    }
    // Restoring undoes the pen and brush changes, so placeholder's painter is left as pictureGlyph
    // found it.
    p.restore();
}

void placeholder(QImage &img, bool broken = false)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(img.rect(), kCell);
    // The glyph is sized from the shorter side: 0.36 of it normally, so 640 x 300 gives s = 108.
    // When broken it is 0.45, so load_fail's 620 x 260 gives s = 117.
    const qreal s = std::min(img.width(), img.height()) * (broken ? 0.45 : 0.36);
    pictureGlyph(p, QPointF(img.width() / 2.0, img.height() / 2.0), s, kLine, kCell, broken);
}

// Tab bar glyphs, drawn in a 30 x 30 box.
void tabHome(QPainter &p, const QColor &c)
{
    // Coordinates are in the 30 x 30 box. The glyph wrapper in artworks scales that box to the
    // image size before calling.
    p.setPen(pen(c, 2.2));
    p.setBrush(Qt::NoBrush);
    QPolygonF roof;
    roof << QPointF(3.5, 14.5) << QPointF(15, 4) << QPointF(26.5, 14.5);
    p.drawPolyline(roof);
    QPainterPath body;
    // The body starts at y = 12, under the roof line. It steps in and out to leave a door 5 wide
    // and 7 tall in the middle.
    body.moveTo(7, 12);
    body.lineTo(7, 26);
    body.lineTo(12.5, 26);
    body.lineTo(12.5, 19);
    body.lineTo(17.5, 19);
    body.lineTo(17.5, 26);
    body.lineTo(23, 26);
    body.lineTo(23, 12);
    p.drawPath(body);
}

void tabCart(QPainter &p, const QColor &c)
{
    p.setPen(pen(c, 2.2));
    p.setBrush(Qt::NoBrush);
    // An open polyline: it starts at the handle at top left, runs down the back to the basket's
    // bottom and across, then up the front and back along the top edge to x = 8. The wheels are
    // filled discs below it.
    QPolygonF basket;
    basket << QPointF(2.5, 5) << QPointF(6.5, 5) << QPointF(10, 19.5) << QPointF(23.5, 19.5)
           << QPointF(26.5, 9.5) << QPointF(8, 9.5);
    p.drawPolyline(basket);
    disc(p, QPointF(11.5, 24.5), 2.3, c);
    disc(p, QPointF(22, 24.5), 2.3, c);
}

void tabOrder(QPainter &p, const QColor &c)
{
    p.setPen(pen(c, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(6, 4.5, 18, 22), 2.5, 2.5);
    p.setPen(pen(c, 1.8));
    // Three text lines on the page, the last one shorter.
    p.drawLine(QPointF(10.5, 11), QPointF(19.5, 11));
    p.drawLine(QPointF(10.5, 15.5), QPointF(19.5, 15.5));
    p.drawLine(QPointF(10.5, 20), QPointF(16, 20));
}

void tabActivity(QPainter &p, const QColor &c)
{
    // A gift box: promotions and events.
    p.setPen(pen(c, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(4.5, 11, 21, 5));
    p.drawRect(QRectF(6.5, 16, 17, 10));
    p.drawLine(QPointF(15, 11), QPointF(15, 26));
    QPainterPath bow;
    bow.moveTo(15, 11);
    bow.cubicTo(11, 3, 5.5, 6.5, 10, 11);
    bow.moveTo(15, 11);
    bow.cubicTo(19, 3, 24.5, 6.5, 20, 11);
    p.drawPath(bow);
}

// Corner badge: a triangle over the top-left corner with a rotated caption.
void cornerBadge(QImage &img, const QColor &fill, const QString &caption)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The triangle's legs run along the top and left edges and are 0.9 of the width: 51.3 pixels
    // for the 57-pixel badges.
    const qreal leg = img.width() * 0.9;
    QPolygonF tri;
    tri << QPointF(0, 0) << QPointF(leg, 0) << QPointF(0, leg);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPolygon(tri);
    // The caption is placed by moving the origin 0.29 of the width along the diagonal and turning
    // 45 degrees anticlockwise, so the text runs parallel to the triangle's long side. Its box is
    // leg wide and 0.4 leg tall, centred on that origin. At 57 pixels the origin sits at (16.53,
    // 16.53) and the text is 12 pixels (11.97 rounded).
    p.translate(img.width() * 0.29, img.width() * 0.29);
    p.rotate(-45);
    text(p, QRectF(-leg * 0.5, -leg * 0.2, leg, leg * 0.4), caption, img.width() * 0.21, kWhite, true);
}

void roundButton(QImage &img, const QColor &border, qreal width)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, width));
    p.setBrush(kWhite);
    // The rectangle is inset by half the pen width on every side, so the whole stroke stays inside
    // the image. A width of 2 on a 110 x 40 image gives the rectangle (1, 1, 108, 38).
    const qreal h = width / 2;
    p.drawRoundedRect(QRectF(h, h, img.width() - width, img.height() - width), 3, 3);
}

// --- Introduction pages, drawn in 320 x 568 points ------------------------------------------------

void phoneOutline(QPainter &p, const QRectF &r)
{
    // Draws a dark body with corner radius 18 and a white screen inset 8 at the sides, 28 at the
    // top and 34 at the bottom. Over these go a slot near the top and a ring near the bottom.
    // introBrowse and introPay recompute the screen with the same adjusted(8, 28, -8, -34), so the
    // two must change together.
    p.setPen(Qt::NoPen);
    p.setBrush(kTitle);
    p.drawRoundedRect(r, 18, 18);
    p.setBrush(kWhite);
    p.drawRoundedRect(r.adjusted(8, 28, -8, -34), 3, 3);
    p.setBrush(kLine);
    p.drawRoundedRect(QRectF(r.center().x() - 14, r.top() + 12, 28, 4), 2, 2);
    p.setPen(QPen(kLine, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(r.center().x(), r.bottom() - 17), 9, 9);
}

void television(QPainter &p, const QRectF &screen)
{
    // The bezel is 7 larger than the screen on each side. The stand widens from 20 to 44 units as
    // it drops 17 units, ending 24 below the screen's bottom. The screen is filled last, over the
    // bezel.
    p.setPen(Qt::NoPen);
    p.setBrush(kTitle);
    p.drawRoundedRect(screen.adjusted(-7, -7, 7, 7), 6, 6);
    QPolygonF stand;
    const qreal cx = screen.center().x();
    stand << QPointF(cx - 10, screen.bottom() + 7) << QPointF(cx + 10, screen.bottom() + 7)
          << QPointF(cx + 22, screen.bottom() + 24) << QPointF(cx - 22, screen.bottom() + 24);
    p.drawPolygon(stand);
    p.setBrush(kBlue);
    p.drawRect(screen);
}

void playTriangle(QPainter &p, const QPointF &c, qreal s, const QColor &col)
{
    // The triangle is s tall and 0.95 s wide, with its tip 0.55 s right of c, so it sits a little
    // right of the centre point.
    QPolygonF t;
    t << QPointF(c.x() - s * 0.4, c.y() - s * 0.5) << QPointF(c.x() + s * 0.55, c.y())
      << QPointF(c.x() - s * 0.4, c.y() + s * 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(col);
    p.drawPolygon(t);
}

void introFrame(QPainter &p, int page, const QString &title, const QString &subtitle)
{
    // Fills only the 320 x 568 logical page. On an image of another shape, the rest keeps the
    // white that main filled the image with.
    p.fillRect(QRectF(0, 0, 320, 568), kBack);
    // A soft band behind the illustration.
    p.setPen(Qt::NoPen);
    p.setBrush(kCell);
    p.drawEllipse(QPointF(160, 318), 142, 142);
    text(p, QRectF(0, 78, 320, 36), title, 25, kTitle, true);
    text(p, QRectF(20, 118, 280, 24), subtitle, 14, kTitle);
    // Three page dots at x = 144, 160 and 176 are centred on the page's middle. The one matching
    // page (0 to 2) is drawn larger and in the accent colour.
    for (int i = 0; i < 3; ++i) {
        const QPointF c(144 + i * 16, 500);
        if (i == page)
            disc(p, c, 4.5, kBlue);
        else
            disc(p, c, 4, kLine);
    }
}

void introBrowse(QImage &img)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Scales by width so that 320 logical units fill the image, then moves down by half the extra
    // logical height to centre the 568-unit page. For 640 x 1136 the scale is 2 and the shift is
    // (1136 * 320 / 640 - 568) / 2 = 0. The shift is in logical units because it follows the
    // scale.
    p.scale(img.width() / 320.0, img.width() / 320.0);
    p.translate(0, (img.height() * 320.0 / img.width() - 568) / 2);
    introFrame(p, 0, QStringLiteral("海量大片，随手浏览"), QStringLiteral("新片热播一屏看尽，挑一部今晚看"));

    const QRectF phone(95, 190, 130, 250);
    phoneOutline(p, phone);
    // A grid of posters on the phone's screen.
    const QColor posters[6] = {kBlue, kLine, kCell, kTitle, kBlue, kLine};
    const QRectF screen = phone.adjusted(8, 28, -8, -34);
    text(p, QRectF(screen.left(), screen.top() + 2, screen.width(), 16), QStringLiteral("首页"), 10, kTitle, true);
    for (int i = 0; i < 6; ++i) {
        // The grid has two columns and three rows: i % 2 picks the column and i / 2 the row,
        // stepping 53 across and 56 down. On the 114 x 188 screen the last poster ends 106 across
        // and 182 down, inside the screen.
        const QRectF r(screen.left() + 8 + (i % 2) * 53, screen.top() + 20 + (i / 2) * 56, 45, 50);
        p.setPen(Qt::NoPen);
        p.setBrush(posters[i]);
        p.drawRoundedRect(r, 2, 2);
        // Light posters get a grey play mark and the rest get white.
        playTriangle(p, r.center(), 12, posters[i] == kWhite || posters[i] == kCell ? kLine : kWhite);
    }
    // The "new" badge on the first poster.
    QPolygonF tri;
    const QPointF o(screen.left() + 8, screen.top() + 20);
    tri << o << o + QPointF(18, 0) << o + QPointF(0, 18);
    p.setBrush(kTitle);
    p.drawPolygon(tri);

    // A hand-held magnifier beside the phone.
    p.setPen(QPen(kTitle, 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(256, 330), QPointF(276, 352));
    p.setPen(QPen(kTitle, 5));
    p.setBrush(kWhite);
    p.drawEllipse(QPointF(240, 312), 22, 22);
    p.setPen(QPen(kBlue, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Arc angles are in sixteenths of a degree: this draws a 70-degree glint starting at 100
    // degrees, on the upper left of the lens.
    p.drawArc(QRectF(226, 298, 28, 28), 100 * 16, 70 * 16);
    // A few stars on the other side.
    for (const QPointF &c : {QPointF(62, 250), QPointF(48, 300), QPointF(70, 350)}) {
        QPolygonF star;
        // Ten points, starting straight up at -pi/2 and stepping 36 degrees with radii alternating
        // 10 and 4, make a five-pointed star.
        for (int k = 0; k < 10; ++k) {
            const qreal a = -std::numbers::pi / 2 + k * std::numbers::pi / 5;
            const qreal rad = (k % 2) ? 4.0 : 10.0;
            star << c + QPointF(std::cos(a) * rad, std::sin(a) * rad);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawPolygon(star);
    }
}

// The launch picture: the app's mark on the screen background, shown while the app starts.
void launchPicture(QImage &img)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(img.width() / 320.0, img.width() / 320.0);
    p.translate(0, (img.height() * 320.0 / img.width() - 568) / 2);
    // The fill runs from -100 to 668, 100 units past each end of the page. On a taller image this
    // also fills the band that the vertical centring opens, for shifts of up to 100 units.
    p.fillRect(QRectF(0, -100, 320, 768), kBack);
    // The mark above the middle, where the activity indicator turns.
    const QRectF mark(110, 120, 100, 100);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRoundedRect(mark, 20, 20);
    p.setPen(pen(kWhite, 5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(mark.left() + 18, mark.top() + 20, 64, 44), 5, 5);
    p.drawLine(QPointF(mark.left() + 36, mark.top() + 76), QPointF(mark.left() + 64, mark.top() + 76));
    playTriangle(p, QPointF(mark.left() + 52, mark.top() + 42), 17, kWhite);
    text(p, QRectF(0, 232, 320, 30), QStringLiteral("TV通"), 20, kTitle, true);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // A 4-unit accent strip along the page's bottom edge.
    p.drawRect(QRectF(0, 564, 320, 4));
}

void introShowing(QImage &img)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(img.width() / 320.0, img.width() / 320.0);
    p.translate(0, (img.height() * 320.0 / img.width() - 568) / 2);
    introFrame(p, 1, QStringLiteral("选好日期，挑个场次"), QStringLiteral("大片在你家客厅的电视上准时开映"));

    television(p, QRectF(92, 196, 136, 84));
    playTriangle(p, QPointF(160, 238), 30, kWhite);

    // A sheet of choices: dates, then showings; one of each picked.
    const QRectF sheet(40, 318, 240, 138);
    p.setPen(QPen(kLine, 1));
    p.setBrush(kWhite);
    p.drawRoundedRect(sheet, 8, 8);
    text(p, QRectF(52, 324, 100, 20), QStringLiteral("观看日期"), 11, kTitle, true, Qt::AlignLeft | Qt::AlignVCenter);
    text(p, QRectF(52, 388, 100, 20), QStringLiteral("观看场次"), 11, kTitle, true, Qt::AlignLeft | Qt::AlignVCenter);
    const QString dates[3] = {QStringLiteral("今天"), QStringLiteral("明天"), QStringLiteral("后天")};
    const QString times[3] = {QStringLiteral("19:30"), QStringLiteral("21:00"), QStringLiteral("22:30")};
    // The pills sit at x = 52, 126 and 200 and are 66 wide, so the last ends at 266, inside the
    // sheet's right edge of 280. In each row the picked pill gets an accent fill, a 2-unit border
    // and white text. Here the second date and the first showing are picked.
    for (int i = 0; i < 3; ++i) {
        const QRectF d(52 + i * 74, 348, 66, 28);
        const QRectF t(52 + i * 74, 412, 66, 28);
        const bool pickedDate = i == 1;
        const bool pickedTime = i == 0;
        p.setPen(QPen(pickedDate ? kBlue : kLine, pickedDate ? 2 : 1));
        p.setBrush(pickedDate ? kBlue : kWhite);
        p.drawRoundedRect(d, 4, 4);
        text(p, d, dates[i], 12, pickedDate ? kWhite : kTitle);
        p.setPen(QPen(pickedTime ? kBlue : kLine, pickedTime ? 2 : 1));
        p.setBrush(pickedTime ? kBlue : kWhite);
        p.drawRoundedRect(t, 4, 4);
        text(p, t, times[i], 12, pickedTime ? kWhite : kTitle);
    }
}

void introPay(QImage &img)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(img.width() / 320.0, img.width() / 320.0);
    p.translate(0, (img.height() * 320.0 / img.width() - 568) / 2);
    introFrame(p, 2, QStringLiteral("轻松支付，坐等开映"), QStringLiteral("支付宝或银行卡，一步付款"));

    const QRectF phone(95, 190, 130, 250);
    phoneOutline(p, phone);
    const QRectF screen = phone.adjusted(8, 28, -8, -34);
    // The tick's 40-unit box spans 20 either side of the screen's centre and runs from 32 to 72
    // below its top. This centres it on the disc, which sits 52 below the top.
    disc(p, QPointF(screen.center().x(), screen.top() + 52), 30, kBlue);
    tick(p, screen.center().x() - 20, screen.top() + 32, 40, kWhite, 5);
    text(p, QRectF(screen.left(), screen.top() + 90, screen.width(), 20), QStringLiteral("￥15.00"), 15, kTitle, true);
    const QRectF payBtn(screen.left() + 12, screen.top() + 130, screen.width() - 24, 26);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRoundedRect(payBtn, 4, 4);
    text(p, payBtn, QStringLiteral("确认支付"), 11, kWhite, true);

    // A bank card leaning on the phone.
    p.save();
    // The card is drawn around the origin after moving it to (238, 330) and turning 14 degrees
    // clockwise. The save and restore keep this transform away from the text drawn afterwards.
    p.translate(238, 330);
    p.rotate(14);
    p.setPen(Qt::NoPen);
    p.setBrush(kTitle);
    p.drawRoundedRect(QRectF(-42, -27, 84, 54), 6, 6);
    p.setBrush(kBlue);
    p.drawRect(QRectF(-42, -15, 84, 10));
    p.setBrush(kLine);
    p.drawRoundedRect(QRectF(-32, 5, 16, 12), 2, 2);
    p.restore();

    text(p, QRectF(0, 462, 320, 22), QStringLiteral("轻触屏幕，开始体验"), 14, kBlue, true);
}

// --- The table of pictures ------------------------------------------------------------------------

struct Artwork
{
    // One output picture. The name is the file name and also picks the format in main: a .jpg
    // ending gives JPEG. Width and height are in pixels. Opaque means a white start and a result
    // without alpha; otherwise the image starts transparent. The draw function paints onto the
    // prepared image.
    QString name;
    int width;
    int height;
    bool opaque;
    std::function<void(QImage &)> draw;
};

// Lists every picture in the order main writes them. Each draw function receives an image that is
// already sized and filled.
std::vector<Artwork> artworks()
{
    std::vector<Artwork> list;
    auto add = [&list](const QString &name, int w, int h, bool opaque, std::function<void(QImage &)> draw) {
        list.push_back({name, w, h, opaque, std::move(draw)});
    };
    // Wraps a tab glyph drawer and its colour, both captured by copy, into an image drawer. It
    // scales the 30 x 30 glyph box to the image, which is a scale of 1 for the 30-pixel tab
    // pictures.
    auto glyph = [](std::function<void(QPainter &, const QColor &)> f, QColor c) {
        return [f, c](QImage &img) {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(img.width() / 30.0, img.height() / 30.0);
            f(p, c);
        };
    };

    // Introduction pages.
    add(QStringLiteral("001.jpg"), 640, 1136, true, introBrowse);
    add(QStringLiteral("002.jpg"), 640, 1136, true, introShowing);
    add(QStringLiteral("003.jpg"), 640, 1136, true, introPay);

    add(QStringLiteral("launch.png"), 640, 1136, true, launchPicture);

    // Placeholders while a network picture loads (their names give their sizes).
    add(QStringLiteral("640900.png"), 640, 900, true, [](QImage &i) { placeholder(i); });
    add(QStringLiteral("640300.png"), 640, 300, true, [](QImage &i) { placeholder(i); });
    add(QStringLiteral("640960.png"), 640, 960, true, [](QImage &i) { placeholder(i); });
    add(QStringLiteral("300300.png"), 300, 300, true, [](QImage &i) { placeholder(i); });
    add(QStringLiteral("240264.png"), 240, 264, true, [](QImage &i) { placeholder(i); });
    add(QStringLiteral("load_fail.jpg"), 620, 260, true, [](QImage &i) { placeholder(i, true); });

    // Movie badges.
    add(QStringLiteral("新片.png"), 57, 57, false, [](QImage &i) { cornerBadge(i, kBlue, QStringLiteral("新片")); });
    add(QStringLiteral("热播.png"), 57, 57, false, [](QImage &i) { cornerBadge(i, kTitle, QStringLiteral("热播")); });
    add(QStringLiteral("新播.png"), 57, 57, false, [](QImage &i) { cornerBadge(i, kTitle, QStringLiteral("新播")); });

    // Tab bar.
    add(QStringLiteral("home.png"), 30, 30, false, glyph(tabHome, kCell));
    add(QStringLiteral("shopCar.png"), 30, 30, false, glyph(tabCart, kCell));
    add(QStringLiteral("order.png"), 30, 30, false, glyph(tabOrder, kCell));
    add(QStringLiteral("activity.png"), 30, 30, false, glyph(tabActivity, kCell));
    // A dark bar with a one-pixel accent line across its top row.
    add(QStringLiteral("tabbarBackGround.jpg"), 320, 49, true, [](QImage &img) {
        QPainter p(&img);
        p.fillRect(img.rect(), kTitle);
        p.fillRect(QRect(0, 0, img.width(), 1), kBlue);
    });
    add(QStringLiteral("tabItemBackGround.png"), 80, 49, true, [](QImage &img) {
        QPainter p(&img);
        p.fillRect(img.rect(), kBlue);
    });

    // Option buttons (dates, showings, cards, cities): plain and picked.
    add(QStringLiteral("btnGround.png"), 110, 40, false, [](QImage &i) { roundButton(i, kLine, 1); });
    // Draws the plain button with a 2-pixel accent border first; roundButton's painter is gone
    // when it returns, before this second one opens. It then adds a triangle in the bottom-right
    // corner, kept 1 pixel in from the edges with a rounded outer corner, and a white tick in an
    // 8-pixel box at (w - 9, h - 9). On 110 x 40 the triangle runs from (109, 25) down to (106,
    // 39) and across to (95, 39).
    add(QStringLiteral("selectBtnGround.png"), 110, 40, false, [](QImage &img) {
        roundButton(img, kBlue, 2);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath corner;
        const qreal w = img.width(), h = img.height();
        corner.moveTo(w - 1, h - 15);
        corner.lineTo(w - 1, h - 4);
        corner.quadTo(w - 1, h - 1, w - 4, h - 1);
        corner.lineTo(w - 15, h - 1);
        corner.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawPath(corner);
        tick(p, w - 9, h - 9, 8, kWhite, 1.4);
    });

    // Small marks and arrows.
    add(QStringLiteral("select.png"), 22, 22, false, [](QImage &img) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        disc(p, QPointF(11, 11), 10, kBlue);
        tick(p, 3, 3, 16, kWhite, 2);
    });
    add(QStringLiteral("unselecte.png"), 22, 22, false, [](QImage &img) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kLine, 1.5));
        p.setBrush(kWhite);
        p.drawEllipse(QPointF(11, 11), 9.5, 9.5);
    });
    add(QStringLiteral("success.png"), 20, 20, false, [](QImage &img) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        disc(p, QPointF(10, 10), 9, kBlue);
        tick(p, 3, 3, 14, kWhite, 1.8);
    });
    add(QStringLiteral("fail.png"), 80, 80, false, [](QImage &img) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        disc(p, QPointF(40, 40), 38, kLine);
        p.setPen(pen(kWhite, 6));
        p.drawLine(QPointF(27, 27), QPointF(53, 53));
        p.drawLine(QPointF(53, 27), QPointF(27, 53));
    });
    add(QStringLiteral("paysuccess.png"), 80, 80, false, [](QImage &img) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        disc(p, QPointF(40, 40), 38, kBlue);
        tick(p, 14, 14, 52, kWhite, 6);
    });
    add(QStringLiteral("signup_hint.png"), 15, 15, false, [](QImage &img) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        disc(p, QPointF(7.5, 7.5), 7.2, kBlue);
        p.setPen(pen(kWhite, 1.8));
        p.drawLine(QPointF(7.5, 3.6), QPointF(7.5, 8.6));
        disc(p, QPointF(7.5, 11.2), 1.1, kWhite);
    });
    add(QStringLiteral("up.png"), 20, 20, false, [](QImage &img) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(pen(kBlue, 2.2));
        p.drawPolyline(QPolygonF({QPointF(4, 13), QPointF(10, 7), QPointF(16, 13)}));
    });
    add(QStringLiteral("down.png"), 20, 20, false, [](QImage &img) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(pen(kBlue, 2.2));
        p.drawPolyline(QPolygonF({QPointF(4, 7), QPointF(10, 13), QPointF(16, 7)}));
    });
    add(QStringLiteral("back.png"), 50, 50, false, [](QImage &img) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(pen(kBlue, 2.6));
        p.drawPolyline(QPolygonF({QPointF(29, 15), QPointF(19, 25), QPointF(29, 35)}));
    });
    // The gradient runs across the width: transparent accent at the left, opaque accent at 85% (x
    // = 85 on 100 pixels), then white at the right end.
    add(QStringLiteral("queue_statusbar_progress.png"), 100, 6, false, [](QImage &img) {
        QPainter p(&img);
        QLinearGradient g(0, 0, img.width(), 0);
        QColor clear = kBlue;
        clear.setAlpha(0);
        g.setColorAt(0, clear);
        g.setColorAt(0.85, kBlue);
        g.setColorAt(1, kWhite);
        p.fillRect(img.rect(), g);
    });

    // Confirm button pictures of the showing chooser.
    add(QStringLiteral("sureAdd.png"), 24, 24, false, [](QImage &img) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        disc(p, QPointF(12, 12), 11.5, kBlue);
        // Halving the scale and then moving by (9, 8) in halved units places the 30-unit cart
        // glyph as 15 pixels at (4.5, 4). The plus drawn afterwards uses the same cart
        // coordinates, so its centre (17, 13.5) lands at (13, 10.75).
        p.scale(0.5, 0.5);
        p.translate(9, 8);
        tabCart(p, kWhite);
        p.setPen(pen(kWhite, 2.4));
        p.drawLine(QPointF(17, 9.5), QPointF(17, 17.5));
        p.drawLine(QPointF(13, 13.5), QPointF(21, 13.5));
    });
    add(QStringLiteral("sureTV.png"), 24, 24, false, [](QImage &img) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        disc(p, QPointF(12, 12), 11.5, kBlue);
        p.setPen(pen(kWhite, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(5.5, 7, 13, 9), 1.5, 1.5);
        p.drawLine(QPointF(9, 18.5), QPointF(15, 18.5));
        playTriangle(p, QPointF(12.2, 11.5), 5, kWhite);
    });

    // Account: the default avatar (shown in a round 80-point button).
    add(QStringLiteral("默认头像图片.png"), 80, 80, true, [](QImage &img) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(img.rect(), kCell);
        disc(p, QPointF(40, 31), 14, kLine);
        // The body ellipse has no pen and the head's grey brush, because disc left them set. It
        // reaches y = 94, past the 80-pixel bottom, so the image edge clips it into shoulders.
        p.drawEllipse(QRectF(14, 50, 52, 44));
    });

    // Share thumbnail: the app's mark.
    add(QStringLiteral("120x120.png"), 120, 120, false, [](QImage &img) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(0, 0, 120, 120), 24, 24);
        p.setPen(pen(kWhite, 6));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(22, 24, 76, 52), 6, 6);
        p.drawLine(QPointF(44, 90), QPointF(76, 90));
        playTriangle(p, QPointF(62, 50), 20, kWhite);
        text(p, QRectF(0, 94, 120, 22), QStringLiteral("TV通"), 15, kWhite, true);
    });
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    // The application object is made first, because fonts and text painting need it.
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    // A wrong argument count exits with 2; each other failure below exits with 1.
    if (argc != 2) {
        err << "usage: make_artwork <output folder>\n";
        return 2;
    }
    // QFontInfo reports the family actually resolved, so a missing font shows up as a fallback
    // family. The run then stops before any file is written.
    if (!QFontInfo(font(12)).family().contains(QLatin1String("WenQuanYi"))) {
        err << "font " << kFamily << " not found (install fonts-wqy-microhei)\n";
        return 1;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath on "." creates the folder and any missing parents, and succeeds when the folder
    // already exists.
    if (!out.mkpath(QStringLiteral("."))) {
        err << "cannot create " << out.path() << "\n";
        return 1;
    }
    for (const Artwork &a : artworks()) {
        // Every picture is drawn on premultiplied ARGB, starting white when opaque and transparent
        // otherwise. Opaque pictures are converted to RGB32 afterwards, which drops the alpha
        // channel.
        QImage img(a.width, a.height, QImage::Format_ARGB32_Premultiplied);
        img.fill(a.opaque ? kWhite : QColor(Qt::transparent));
        a.draw(img);
        if (a.opaque)
            img = img.convertToFormat(QImage::Format_RGB32);
        const bool jpeg = a.name.endsWith(QLatin1String(".jpg"));
        const QString path = out.filePath(a.name);
        // JPEG files are saved at quality 88 and PNG files at the default (-1). The first failed
        // write ends the run, and files already written stay in place.
        if (!img.save(path, jpeg ? "JPG" : "PNG", jpeg ? 88 : -1)) {
            err << "cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
