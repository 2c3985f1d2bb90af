// The code reader: zbar over generated QR and EAN-13 pictures, the scripted picture of a
// presented reader, and the picture a user picks when there is no camera.
#include "common/CodePictures.h"
#include "common/WidgetTest.h"
#include "Platform/ui/CodeReader.h"
#include "Platform/ui/ViewController.h"

#include <QCameraDevice>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Each test builds its own phone window; init turns animations off and clears any scripted
// picture, so nothing a test scripted or presented reaches the next, and cleanup drops the window
// with whatever it holds.
class TestCodeReader : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    QPointer<ViewController> screen;

    // A screen over a phone window; a reader presented over it.
    CodeReader *presentReader(bool showsControls = true)
    {
        window = WidgetTest::phoneWindow();
        screen = WidgetTest::fill(window.get(), new ViewController);
        auto *reader = new CodeReader;
        // Passing false hides the bar with the cancel and pick-picture buttons, as the
        // readerControls checks below show.
        reader->setShowsControls(showsControls);
        reader->present(screen);
        return reader;
    }

private slots:
    void init()
    {
        ViewController::setAnimationsEnabled(false);
        CodeReader::clearScriptedPicture();
    }
    void cleanup() { window.reset(); }

    void decodesPictures_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typeName");
        QTest::newRow("QR, card number") << CodePictures::qr("8757003012345678") << "8757003012345678" << "QR-Code";
        const QString marks = QStringLiteral("87\"5}{&info={x}'");
        QTest::newRow("QR, quotes braces ampersand") << CodePictures::qr(marks) << marks << "QR-Code";
        QTest::newRow("QR, Chinese") << CodePictures::qr("客厅机顶盒") << "客厅机顶盒" << "QR-Code";
        // White space around the data is dropped; inside it, it stays.
        QTest::newRow("QR, line end") << CodePictures::qr("8757003012345678\n") << "8757003012345678" << "QR-Code";
        QTest::newRow("QR, tab and blanks") << CodePictures::qr(" \t8757003012345678\r\n ") << "8757003012345678" << "QR-Code";
        QTest::newRow("QR, blank inside") << CodePictures::qr("8757 0030 1234 5678\n") << "8757 0030 1234 5678" << "QR-Code";
        // Twelve digits in, thirteen out: the weighted sum 6+27+0+3+2+9+4+15+6+21+8+27 = 128 gives
        // the check digit 2.
        QTest::newRow("EAN-13") << CodePictures::ean13("690123456789") << "6901234567892" << "EAN-13";
        // Any format is read through its grey copy, padded rows included (odd width).
        QImage argb = CodePictures::ean13("400638133393", 3).convertToFormat(QImage::Format_ARGB32);
        // Check digit for 400638133393: weights 1 and 3 give a sum of 89, so the check digit is 1.
        QTest::newRow("EAN-13, ARGB") << argb << "4006381333931" << "EAN-13";
        // 101 columns: an 8-bit grey row of 101 pixels is stored in 104 bytes, since QImage aligns
        // scan lines to 4 bytes, so reading it needs the stride rather than the width.
        QImage odd = CodePictures::qr("odd", 3).copy(0, 0, 101, 101);
        QTest::newRow("QR, padded rows") << odd << "odd" << "QR-Code";
        QImage blank(300, 200, QImage::Format_RGB32);
        blank.fill(Qt::white);
        // An empty expected text marks a row where decode must find no symbol at all.
        QTest::newRow("no code") << blank << "" << "";
        QTest::newRow("null picture") << QImage() << "" << "";
    }

    // Any row with text must give exactly one symbol, matched on both its text and its type name.
    void decodesPictures()
    {
        QFETCH(QImage, picture);
        QFETCH(QString, text);
        QFETCH(QString, typeName);
        const QList<CodeReader::Symbol> symbols = CodeReader::decode(picture);
        if (text.isEmpty()) {
            QVERIFY(symbols.isEmpty());
            return;
        }
        QCOMPARE(symbols.size(), 1);
        QCOMPARE(symbols.first().text, text);
        QCOMPARE(symbols.first().typeName, typeName);
    }

    void scriptedPictureIsReportedOnce()
    {
        // The scripted picture is taken by the next reader presented and is gone afterwards, as
        // the hasScriptedPicture check shows.
        CodeReader::scriptNextPicture(CodePictures::qr("8757003012345678"));
        QPointer<CodeReader> reader = presentReader(false);
        QSignalSpy read(reader.data(), &CodeReader::didReadSymbols);
        QCOMPARE(screen->presentedViewController(), reader.data());
        QVERIFY(!reader->findChild<QWidget *>("readerControls")->isVisible());
        // The report comes after present returns, so the spy is polled.
        QTRY_COMPARE(read.size(), 1);
        const auto symbols = read.first().first().value<QList<CodeReader::Symbol>>();
        QCOMPARE(symbols, (QList<CodeReader::Symbol>{{"8757003012345678", "QR-Code"}}));
        QVERIFY(!CodeReader::hasScriptedPicture());
        // Later pictures are not reported again.
        QVERIFY(!reader->readPicture(CodePictures::ean13("690123456789")));
        WidgetTest::saveScreenshot(window.get(), "code-reader");

        // Dismissal unlinks the reader from the screen at once; the object itself is deleted
        // later, hence the polled check on the guarded pointer.
        reader->dismiss();
        QVERIFY(!screen->presentedViewController());
        QTRY_VERIFY(!reader);
    }

    void scriptedPictureWithoutCode()
    {
        QImage blank(200, 200, QImage::Format_RGB32);
        blank.fill(Qt::white);
        CodeReader::scriptNextPicture(blank);
        QPointer<CodeReader> reader = presentReader();
        QSignalSpy read(reader.data(), &CodeReader::didReadSymbols);
        QSignalSpy cancelled(reader.data(), &CodeReader::didCancel);
        auto *status = reader->findChild<QLabel *>("readerStatus");
        // A picture without a code emits nothing and leaves the reader open, with this message in
        // its status label.
        QTRY_COMPARE(status->text(), QStringLiteral("未能识别图片中的条码，请换一张图片"));
        QVERIFY(read.isEmpty());
        // Its own bar's "取消" closes it.
        QVERIFY(reader->findChild<QWidget *>("readerControls")->isVisible());
        QTest::mouseClick(reader->findChild<QPushButton *>("readerCancel"), Qt::LeftButton);
        // The cancel signal fires within the click, and the screen has no presented controller
        // after it.
        QCOMPARE(cancelled.size(), 1);
        QVERIFY(!screen->presentedViewController());
    }

    void pickedPictureWithoutCamera_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<bool>("read");
        QTest::newRow("EAN-13 picture") << CodePictures::ean13("690123456789") << true;
        QImage blank(200, 200, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QTest::newRow("picture without code") << blank << false;
    }

    void pickedPictureWithoutCamera()
    {
        QFETCH(QImage, picture);
        QFETCH(bool, read);
        // With a camera present the reader takes frames instead of opening a picker, so the test
        // has nothing to drive.
        if (!QMediaDevices::videoInputs().isEmpty())
            QSKIP("this machine has a camera: the reader reads its frames");
        // The directory and card.png are deleted when dir goes out of scope at the end of the
        // test.
        QTemporaryDir dir;
        const QString path = dir.filePath("card.png");
        QVERIFY(picture.save(path));

        QPointer<CodeReader> reader = presentReader(false);
        QSignalSpy symbols(reader.data(), &CodeReader::didReadSymbols);
        QFileDialog *picker = nullptr;
        // The picker opens by itself after presenting; the assignment inside the polled condition
        // keeps the found dialog for the steps below.
        QTRY_VERIFY((picker = reader->findChild<QFileDialog *>("readerFilePicker")) && picker->isVisible());
        QVERIFY(!reader->usesCamera());
        WidgetTest::saveScreenshot(window.get(), "code-reader-picker");
        // The user types the picture's path and opens it.
        auto *name = picker->findChild<QLineEdit *>("fileNameEdit");
        QVERIFY(name);
        QTest::keyClicks(name, path);
        // Waits until the typed path is the dialog's selection, so accepting opens that file.
        QTRY_COMPARE(picker->selectedFiles(), QStringList{path});
        QVERIFY(QMetaObject::invokeMethod(picker, "accept"));
        // Both branches check without polling: accepting the picker decodes the picture before
        // invokeMethod returns.
        if (read) {
            QCOMPARE(symbols.size(), 1);
            QCOMPARE(symbols.first().first().value<QList<CodeReader::Symbol>>().first().text, QStringLiteral("6901234567892"));
        } else {
            QVERIFY(symbols.isEmpty());
            QCOMPARE(reader->findChild<QLabel *>("readerStatus")->text(), QStringLiteral("未能识别图片中的条码，请换一张图片"));
            // The user may pick another.
            QTest::mouseClick(reader->findChild<QPushButton *>("readerPickPicture"), Qt::LeftButton);
            // The same picker object is shown again for the next choice.
            QVERIFY(picker->isVisible());
        }
    }
};

QTEST_MAIN(TestCodeReader)
#include "tst_codereader.moc"
