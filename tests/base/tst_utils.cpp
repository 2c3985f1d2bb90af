/*
 * Unit tests for the base helpers: colour parsing, form validators, URL escaping, hex decoding,
 * text search, the file manager's paths and listings, and the time stamp and UUID formats. Most
 * tests are table-driven, with a _data slot filling rows for the slot of the same name.
 * validator() maps a kind name to both overloads of a FormValidateUtil check, so one row can test
 * the QVariant form and, for text, the QString form too.
 */
#include "core/base/CommandFileManager.h"
#include "core/base/FormValidateUtil.h"
#include "core/base/StringUtils.h"
#include "core/base/Utils.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using Validator = bool (*)(const QVariant &);
using TextValidator = bool (*)(const QString &);

namespace {

// Each field's function-pointer type picks the matching overload when the address of an overloaded
// check is taken.
struct ValidatorPair
{
    Validator onValue;
    TextValidator onText;
};

ValidatorPair validator(const QString &name)
{
    if (name == u"phone")
        return {&FormValidateUtil::isMobilePhoneVerify, &FormValidateUtil::isMobilePhoneVerify};
    if (name == u"password")
        return {&FormValidateUtil::isPasswordVerify, &FormValidateUtil::isPasswordVerify};
    if (name == u"account")
        return {&FormValidateUtil::isAccountVerify, &FormValidateUtil::isAccountVerify};
    if (name == u"email")
        return {&FormValidateUtil::isEmailVerify, &FormValidateUtil::isEmailVerify};
    // Any other name, "card" among them, gets the card-number check.
    return {&FormValidateUtil::isCardNumberVerify, &FormValidateUtil::isCardNumberVerify};
}

} // namespace

class TestUtils : public QObject
{
    Q_OBJECT

private slots:
    void colorWithHexString_data();
    void colorWithHexString();
    void hexColorWithAlpha_data();
    void hexColorWithAlpha();
    void validators_data();
    void validators();
    void urlEncoded_data();
    void urlEncoded();
    void urlDecodedString_data();
    void urlDecodedString();
    void hexToBytes_data();
    void hexToBytes();
    void containsString();
    void dataPaths();
    void filesBelowDirectory();
    void timeTexts();
};

void TestUtils::colorWithHexString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("expected");

    const QColor teal(0, 145, 168);
    const QColor white(Qt::white);
    QTest::newRow("with #") << "#0091a8" << teal;
    QTest::newRow("capitals, no #, line break") << "0091A8\n" << teal;
    QTest::newRow("surrounded by blanks") << "  #0091A8\t" << teal;
    QTest::newRow("theme grey") << "#ececec" << QColor(236, 236, 236);
    // Each pair is read from its leading hex digits: "1G" gives 1 and "G1" gives 0, matching the
    // hexToBytes rows.
    QTest::newRow("pair read from leading digits") << "#1G2345" << QColor(1, 0x23, 0x45);
    QTest::newRow("pair without a digit") << "#G12345" << QColor(0, 0x23, 0x45);
    // Once a leading # and surrounding blanks are dropped, anything but six hex digits gives
    // white, the 0x prefix included.
    QTest::newRow("# and five digits") << "#0091a" << white;
    QTest::newRow("seven digits") << "0091a8f" << white;
    QTest::newRow("eight digits") << "#0091a8ff" << white;
    QTest::newRow("0x prefix") << "0x0091a8" << white;
    QTest::newRow("three digits") << "#abc" << white;
    QTest::newRow("empty") << "" << white;
}

void TestUtils::colorWithHexString()
{
    QFETCH(QString, text);
    QFETCH(QColor, expected);
    QCOMPARE(Utils::colorWithHexString(text), expected);
}

void TestUtils::hexColorWithAlpha_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("expected");

    QColor halfTeal(0, 145, 168);
    halfTeal.setAlphaF(0.5f);
    const QColor clear(Qt::transparent);
    // With an alpha given, the 0x prefix is accepted; bad lengths give transparent instead of
    // white.
    QTest::newRow("0x prefix") << "0x0091a8" << halfTeal;
    QTest::newRow("# prefix") << " #0091A8 " << halfTeal;
    QTest::newRow("three digits") << "#abc" << clear;
    QTest::newRow("eight digits") << "0091a8ff" << clear;
    QTest::newRow("0x and five digits") << "0x0091a" << clear;
}

void TestUtils::hexColorWithAlpha()
{
    QFETCH(QString, text);
    QFETCH(QColor, expected);
    QCOMPARE(HexColor::colorWithHexString(text, 0.5), expected);
}

void TestUtils::validators_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("expected");

    const auto text = [](const char *s) { return QVariant(QString::fromUtf8(s)); };

    // Missing, null and empty values are rejected for all five kinds, adding 15 rows.
    for (const char *kind : {"phone", "password", "account", "email", "card"}) {
        QTest::addRow("%s: missing", kind) << kind << QVariant() << false;
        QTest::addRow("%s: null", kind) << kind << QVariant::fromValue(nullptr) << false;
        QTest::addRow("%s: empty", kind) << kind << text("") << false;
    }

    QTest::newRow("phone: 11 digits from 1") << "phone" << text("13800138000") << true;
    QTest::newRow("phone: starts with 2") << "phone" << text("23800138000") << false;
    QTest::newRow("phone: 10 digits") << "phone" << text("1380013800") << false;
    QTest::newRow("phone: 12 digits") << "phone" << text("138001380001") << false;
    QTest::newRow("phone: trailing line break") << "phone" << text("13800138000\n") << false;
    QTest::newRow("phone: full-width digit") << "phone" << text("1380013800０") << false;
    // A number is rejected even with the right digits. validators() skips the QString overload for
    // this row.
    QTest::newRow("phone: a number, not text") << "phone" << QVariant(qlonglong(13800138000)) << false;

    QTest::newRow("password: 8 letters and digits") << "password" << text("abcd1234") << true;
    // The password rows accept lengths 8 and 16 and reject 7 and 17. Only the symbols listed in
    // these rows pass.
    QTest::newRow("password: 16 with symbols") << "password" << text("Ab1_`~!@#$%^&*()") << true;
    QTest::newRow("password: other symbols") << "password" << text("+|\\=,./?><{}[]aB") << true;
    QTest::newRow("password: 7") << "password" << text("abc1234") << false;
    QTest::newRow("password: 17") << "password" << text("abcdefgh123456789") << false;
    QTest::newRow("password: hyphen") << "password" << text("abcd-1234") << false;
    QTest::newRow("password: apostrophe") << "password" << text("abcd'1234") << false;
    QTest::newRow("password: colon") << "password" << text("abcd:1234") << false;
    QTest::newRow("password: semicolon") << "password" << text("abcd;1234") << false;
    QTest::newRow("password: double quote") << "password" << text("abcd\"1234") << false;
    QTest::newRow("password: space") << "password" << text("abcd 1234") << false;
    QTest::newRow("password: Chinese") << "password" << text("密码abcd1234") << false;

    QTest::newRow("account: letters _ .") << "account" << text("user_1.name") << true;
    QTest::newRow("account: ideographs") << "account" << text("用户名abc") << true;
    // The two ideographs are the ends of the accepted range; the next row starts just past it. The
    // rows accept 6 characters and reject 5 and 17.
    QTest::newRow("account: range ends") << "account" << text("\u4e00\u9fa5abcd") << true;
    QTest::newRow("account: past the range") << "account" << text("\u9fa6abcde") << false;
    QTest::newRow("account: 5") << "account" << text("abcde") << false;
    QTest::newRow("account: 17") << "account" << text("abcdefghijklmnopq") << false;
    QTest::newRow("account: hyphen") << "account" << text("user-name") << false;

    QTest::newRow("email: every allowed sign") << "email" << text("a.b_c%d+e-f@ex-am.ple.co") << true;
    QTest::newRow("email: four-letter ending") << "email" << text("me@example.info") << true;
    // The rows accept a final part of 2 to 4 letters ("co", "info") and reject 1 or 5.
    QTest::newRow("email: five-letter ending") << "email" << text("me@example.museum") << false;
    QTest::newRow("email: one-letter ending") << "email" << text("me@example.c") << false;
    QTest::newRow("email: no at sign") << "email" << text("example.com") << false;
    QTest::newRow("email: trailing blank") << "email" << text("me@example.com ") << false;

    QTest::newRow("card: 16 digits") << "card" << text("1234567890123456") << true;
    QTest::newRow("card: 15 digits") << "card" << text("123456789012345") << false;
    QTest::newRow("card: 17 digits") << "card" << text("12345678901234567") << false;
    QTest::newRow("card: a letter") << "card" << text("123456789012345a") << false;
}

void TestUtils::validators()
{
    QFETCH(QString, kind);
    QFETCH(QVariant, value);
    QFETCH(bool, expected);
    const ValidatorPair check = validator(kind);
    QCOMPARE(check.onValue(value), expected);
    // Only text values also go through the QString overload.
    if (value.metaType().id() == QMetaType::QString)
        QCOMPARE(check.onText(value.toString()), expected);
}

void TestUtils::urlEncoded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    // The two encoders differ only on "~": urlEncoded escapes it as %7E, while urlCodedString
    // keeps it.
    QTest::addColumn<QString>("coded");

    QTest::newRow("unreserved kept") << "abcXYZ019-_." << "abcXYZ019-_." << "abcXYZ019-_.";
    QTest::newRow("tilde") << "~" << "%7E" << "~";
    QTest::newRow("signature") << "ab+/cd==" << "ab%2B%2Fcd%3D%3D" << "ab%2B%2Fcd%3D%3D";
    QTest::newRow("listed signs")
        << R"(:/?#[]@!$ &'()*+,;="<>%{}|\^`)"
        << "%3A%2F%3F%23%5B%5D%40%21%24%20%26%27%28%29%2A%2B%2C%3B%3D%22%3C%3E%25%7B%7D%7C%5C%5E%60"
        << "%3A%2F%3F%23%5B%5D%40%21%24%20%26%27%28%29%2A%2B%2C%3B%3D%22%3C%3E%25%7B%7D%7C%5C%5E%60";
    QTest::newRow("UTF-8") << "中 文" << "%E4%B8%AD%20%E6%96%87" << "%E4%B8%AD%20%E6%96%87";
    QTest::newRow("control") << "a\nb" << "a%0Ab" << "a%0Ab";
    // A lone surrogate cannot be encoded as UTF-8, and both encoders give an empty string.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << "" << "";
}

void TestUtils::urlEncoded()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QFETCH(QString, coded);
    QCOMPARE(StringUtils::urlEncoded(text), encoded);
    QCOMPARE(StringUtils::urlCodedString(text), coded);
}

void TestUtils::urlDecodedString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("escaped space") << "a%20b" << "a b";
    QTest::newRow("plus") << "a+b+c" << "a b c";
    // "+" is turned into a space after decoding, so an escaped plus becomes one too.
    QTest::newRow("escaped plus") << "a%2Bb" << "a b";
    QTest::newRow("UTF-8") << "%E4%B8%AD%e6%96%87" << "中文";
    QTest::newRow("plain text kept") << "中文 ok" << "中文 ok";
    QTest::newRow("empty") << "" << "";
    // Invalid UTF-8 or a malformed escape gives an empty string, never a partial decode.
    QTest::newRow("invalid UTF-8") << "a%C3%28" << "";
    QTest::newRow("lone byte") << "%FF" << "";
    QTest::newRow("bad escape") << "100%zz" << "";
    QTest::newRow("cut escape") << "abc%4" << "";
    QTest::newRow("bare percent") << "50%" << "";
}

void TestUtils::urlDecodedString()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(StringUtils::urlDecodedString(text), expected);
}

void TestUtils::hexToBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("pairs") << "0aFF10" << QByteArray("\x0a\xff\x10", 3);
    // An odd final character is dropped, so "abc" gives the single byte 0xab.
    QTest::newRow("odd last ignored") << "abc" << QByteArray("\xab", 1);
    QTest::newRow("one character") << "a" << QByteArray();
    QTest::newRow("leading digit only") << "1G" << QByteArray("\x01", 1);
    QTest::newRow("no digit") << "G1" << QByteArray("\x00", 1);
}

void TestUtils::hexToBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(StringUtils::hexToBytes(text), bytes);
}

void TestUtils::containsString()
{
    QVERIFY(StringUtils::containsString(QStringLiteral("北京市"), QStringLiteral("京")));
    // The search is case-sensitive, and an empty needle is never found.
    QVERIFY(!StringUtils::containsString(QStringLiteral("Beijing"), QStringLiteral("bei")));
    QVERIFY(!StringUtils::containsString(QStringLiteral("北京市"), QString()));
}

void TestUtils::dataPaths()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // Points the manager at a fresh home ending in '/'. The last line sets it back to empty so
    // later tests see the default.
    CommandFileManager::setHomeDirectory(home.path() + u'/');
    CommandFileManager *files = CommandFileManager::sharedFileManager();
    // The shared manager is a single object; a second call returns the same pointer.
    QCOMPARE(CommandFileManager::sharedFileManager(), files);

    const QString caches = files->getCachePath();
    QCOMPARE(caches, home.path() + "/Library/Caches/");
    QCOMPARE(files->getLibPath(), home.path() + "/Library/");
    QCOMPARE(files->getDocumentPath(), home.path() + "/Documents/");
    QCOMPARE(files->getDocumentPathOrBundle(false), home.path() + "/Documents/");
    // Passing true switches from the documents folder to the bundle path.
    QCOMPARE(files->getDocumentPathOrBundle(true), files->getBundlePath());
    QVERIFY(files->getBundlePath().endsWith(u'/'));
    QCOMPARE(files->getCustomIndexBundle(3), QCoreApplication::applicationDirPath() + "/3.bundle/");

    // A bare file name appended to the cache path lands inside the Caches folder.
    QFile page(caches + "123_0.html");
    QVERIFY2(page.open(QIODevice::WriteOnly), qPrintable(page.errorString()));
    page.close();
    QVERIFY(QFile::exists(home.path() + "/Library/Caches/123_0.html"));
    CommandFileManager::setHomeDirectory(QString());
}

void TestUtils::filesBelowDirectory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir root(dir.path());
    QVERIFY(root.mkpath("a/b"));
    // A directory named pages.html: the expected list includes it, so matching is by name, not by
    // entry type.
    QVERIFY(root.mkpath("pages.html"));
    for (const char *name : {"a/x.html", "a/b/y.html", "a/b/y.HTML", "z.txt", ".html", "x.html.bak"}) {
        QFile f(root.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    CommandFileManager *files = CommandFileManager::sharedFileManager();
    // y.HTML, ".html" and x.html.bak are left out, so the match is case-sensitive on a non-empty
    // name ending in .html. Paths are relative, in this order.
    const QStringList html{"a/b/y.html", "a/x.html", "pages.html"};
    QCOMPARE(files->getCountFileOfType("html", dir.path()), html);

    const QString prefix = dir.path() + u'/';
    QStringList full;
    for (const QString &p : html)
        full.append(prefix + p);
    QCOMPARE(files->getFilesPathCountOfType("html", prefix, true), full);
    // With false, every entry is listed: 3 directories (a, a/b, pages.html) plus 6 files make 9.
    QCOMPARE(files->getFilesPathCountOfType("html", prefix, false).size(), 9);
    // A missing directory gives an empty list, not a failure.
    QVERIFY(files->getCountFileOfType("html", dir.path() + "/absent").isEmpty());
}

void TestUtils::timeTexts()
{
    // A time stamp of exactly 14 digits, and a UUID in uppercase 8-4-4-4-12 form.
    QVERIFY(QRegularExpression("^[0-9]{14}$").match(Utils::timeStamp()).hasMatch());
    QVERIFY(QRegularExpression("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$").match(Utils::uuid()).hasMatch());
}

QTEST_MAIN(TestUtils)
#include "tst_utils.moc"
