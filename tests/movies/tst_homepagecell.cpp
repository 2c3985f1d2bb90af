/*
 * Checks the home-page list cell: movie rows built from JSON records with and without a network,
 * and container rows that wrap another widget. Each movie record is parsed through Values and
 * HomePageModel and turned into a cell. Its child widgets are then looked up by object name and
 * checked for text, font, colour, badge image, queued poster address and geometry, and a
 * screenshot is saved through WidgetTest. The shared ImageLoader is pointed at a temporary cache
 * directory once, before any test slot runs.
 */
#include "core/base/Values.h"
#include "common/WidgetTest.h"
#include "screens/movies/HomePageCell.h"
#include "Platform/ui/ImageLoader.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Test rows pass JSON literals. Whatever Values::fromJson yields is converted with toMap before
// HomePageModel::fromMap fills the record, so a non-object JSON gives an empty map and therefore a
// default record.
HomePageModel movie(const char *json)
{
    return HomePageModel::fromMap(Values::fromJson(QByteArray(json)).toMap());
}

} // namespace

class TestHomePageCell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void movieRow_data();
    void movieRow();
    void withoutNetworkEveryRowShowsTheHelp();
    void containerRow();

private:
    // As a member, the directory lives as long as the test object, so the path given to
    // ImageLoader stays valid through every slot.
    QTemporaryDir m_cache;
};

void TestHomePageCell::initTestCase()
{
    // If the temporary directory cannot be created, the case stops here, before the shared loader
    // is given an unusable path.
    QVERIFY(m_cache.isValid());
    ImageLoader::shared().setCacheDirectory(m_cache.path());
}

void TestHomePageCell::movieRow_data()
{
    // The badge column names a file under :/images/ that the hot badge view must show. An empty
    // badge means the view holds no image.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("desc");
    QTest::addColumn<QString>("badge");

    QTest::newRow("new movie") << QByteArray(R"({"name":"新电影","summaryshort":"好看","hotImgTag":"1"})")
                               << "新电影" << "好看" << "新片.png";
    // The tag is read as a number, so "01" picks the same badge as "1".
    QTest::newRow("hot movie, tag 01 reads 1") << QByteArray(R"({"name":"a","summaryshort":"b","hotImgTag":"01"})")
                                               << "a" << "b" << "新片.png";
    QTest::newRow("hot") << QByteArray(R"({"name":"a","hotImgTag":"2"})") << "a" << "" << "热播.png";
    QTest::newRow("no summary, no tag") << QByteArray(R"({"name":"a","hotImgTag":""})") << "a" << "" << "";
    QTest::newRow("null summary") << QByteArray(R"({"name":"a","summaryshort":null})") << "a" << "" << "";
    // The title label uses plain text, so tags and "<" appear literally instead of being rendered
    // as rich text.
    QTest::newRow("markup stays text") << QByteArray(R"({"name":"<b>x</b>","summaryshort":"1 < 2"})")
                                       << "<b>x</b>" << "1 < 2" << "";
}

void TestHomePageCell::movieRow()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, title);
    QFETCH(QString, desc);
    QFETCH(QString, badge);

    HomePageModel model = movie(json.constData());
    // The address has spaces around it, plus a space and non-ASCII characters in its path. The
    // check below expects the queued URL trimmed and percent-encoded.
    model.movieImgUrl = QStringLiteral(" http://127.0.0.1:9/海报 1.png ");
    // With the second argument true the row shows the record; false gives the help row tested in
    // withoutNetworkEveryRowShowsTheHelp.
    std::unique_ptr<HomePageCell> cell(HomePageCell::movieCell(model, true));

    auto *titleLabel = cell->findChild<QLabel *>("cellTitle");
    auto *descLabel = cell->findChild<QLabel *>("cellDesc");
    auto *poster = cell->findChild<ImageView *>("cellImageView");
    auto *hot = cell->findChild<ImageView *>("hotImageView");
    auto *rule = cell->findChild<QLabel *>("separatorLine");
    // findChild returns null when no child has the name, so all five are verified before any of
    // them is dereferenced.
    QVERIFY(titleLabel && descLabel && poster && hot && rule);

    QCOMPARE(titleLabel->text(), title);
    QCOMPARE(descLabel->text(), desc);
    QCOMPARE(titleLabel->textFormat(), Qt::PlainText);
    QVERIFY(titleLabel->font().bold());
    QCOMPARE(titleLabel->font().pixelSize(), 16);
    QCOMPARE(descLabel->font().pixelSize(), 13);
    QVERIFY(titleLabel->wordWrap() && descLabel->wordWrap());
    QCOMPARE(titleLabel->palette().color(QPalette::WindowText), QColor("#303030"));

    // The poster waits for its (trimmed, escaped) address behind the placeholder.
    QCOMPARE(poster->image().size(), QSize(300, 300));
    QCOMPARE(ImageLoader::shared().pendingURL(poster).toEncoded(),
             QByteArray("http://127.0.0.1:9/%E6%B5%B7%E6%8A%A5%201.png"));

    if (badge.isEmpty())
        QVERIFY(hot->image().isNull());
    else
        QCOMPARE(hot->image().toImage(), QPixmap(":/images/" + badge).toImage());

    // QRect::bottom is top plus height minus one, so a rule whose bottom is 109 sits on the last
    // pixel row of the 110-pixel cell.
    QCOMPARE(cell->height(), 110);
    QCOMPARE(rule->geometry().bottom(), 109);
    QVERIFY(!rule->isHidden());
    // The data tag becomes part of the file name with spaces replaced, e.g. "new movie" gives
    // homepagecell-new_movie.
    WidgetTest::saveScreenshot(cell.get(), QStringLiteral("homepagecell-%1").arg(QTest::currentDataTag()).replace(' ', '_'));
}

void TestHomePageCell::withoutNetworkEveryRowShowsTheHelp()
{
    const QString helpDesc = QStringLiteral("1,打开手机\"设置\" 开启 \"Wi-Fi\"\n2,或者开启\"设置\"-\"通用\"-\"蜂窝数据\"");
    const QPixmap picture(":/images/240264.png");
    QVERIFY(!picture.isNull());

    // A full record, with poster address and badge tag, and an empty object must give the same
    // help row, so without a network nothing of the record shows.
    for (const char *json : {R"({"name":"a","summaryshort":"b","hotImgTag":"1","movieImgUrl":"http://127.0.0.1:9/p.png"})",
                             R"({})"}) {
        std::unique_ptr<HomePageCell> cell(HomePageCell::movieCell(movie(json), false));
        QCOMPARE(cell->cellTitle()->text(), QStringLiteral("网络不可用，请检查网络"));
        QCOMPARE(cell->cellDesc()->text(), helpDesc);
        QVERIFY(cell->cellTitle()->font().bold());
        QCOMPARE(cell->cellImageView()->image().toImage(), picture.toImage());
        QVERIFY(cell->hotImageView()->image().isNull());
        QVERIFY(ImageLoader::shared().pendingURL(cell->cellImageView()).isEmpty());
        WidgetTest::saveScreenshot(cell.get(), QStringLiteral("homepagecell-no-network"));
    }

    // A row filled with a record first and then without a network keeps nothing of the record.
    HomePageCell cell;
    cell.showMovie(movie(R"({"name":"a","hotImgTag":"2","movieImgUrl":"http://127.0.0.1:9/p.png"})"), true);
    // This proves a request was queued, so the empty check after the second showMovie shows that
    // the request was withdrawn and not merely never made.
    QVERIFY(!ImageLoader::shared().pendingURL(cell.cellImageView()).isEmpty());
    cell.showMovie(movie(R"({"name":"a","hotImgTag":"2"})"), false);
    QVERIFY(cell.hotImageView()->image().isNull());
    QVERIFY(ImageLoader::shared().pendingURL(cell.cellImageView()).isEmpty());
    QCOMPARE(cell.cellImageView()->image().toImage(), picture.toImage());
}

void TestHomePageCell::containerRow()
{
    // The widget starts without a parent; containerCell reparents it to the cell, so under Qt's
    // parent ownership the cell's unique_ptr also deletes it.
    auto *content = new QWidget;
    content->setGeometry(0, 0, 320, 170);
    std::unique_ptr<HomePageCell> cell(HomePageCell::containerCell(content));
    QCOMPARE(content->parentWidget(), cell.get());
    // Wrapping must not move or resize the content.
    QCOMPARE(content->geometry(), QRect(0, 0, 320, 170));
    QVERIFY(cell->separatorLine()->isHidden());
    QVERIFY(cell->cellTitle()->text().isEmpty());
}

QTEST_MAIN(TestHomePageCell)
#include "tst_homepagecell.moc"
