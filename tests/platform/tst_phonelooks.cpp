// The application's looks on a desktop: Qt's own file picker speaks Chinese and fits the phone's
// window, touches leave no focus frames, scroll bars are thin indicators over the content.
#include "common/WidgetTest.h"
#include "Platform/ui/CodeReader.h"
#include "Platform/ui/ImagePicker.h"
#include "Platform/ui/PhoneLooks.h"
#include "Platform/ui/ViewController.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

class TestPhoneLooks : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    QPointer<ViewController> screen;

private slots:
    void initTestCase()
    {
        PhoneLooks::apply();
        ViewController::setAnimationsEnabled(false);
    }

    void init()
    {
        window = WidgetTest::phoneWindow();
        screen = WidgetTest::fill(window.get(), new ViewController);
    }

    void cleanup() { window.reset(); }

    // The avatar's picker and the code reader's, where no camera is: a part of the phone's
    // window, no wider than it, in Chinese, its buttons whole inside it.
    void filePickersFitAndSpeakChinese_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::newRow("avatar") << "imagePickerDialog";
        QTest::newRow("code reader") << "readerFilePicker";
    }

    void filePickersFitAndSpeakChinese()
    {
        QFETCH(QString, picker);
        if (!QMediaDevices::videoInputs().isEmpty())
            QSKIP("this machine has a camera: no picture file is picked");
        // A screen whose default face is large (another resolution, another platform).
        const QFont before = QApplication::font();
        const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
        QFont large = before;
        large.setPixelSize(20);
        QApplication::setFont(large);
        ImagePicker images;
        if (picker == "imagePickerDialog") {
            images.present(screen);
        } else {
            auto *reader = new CodeReader;
            reader->setShowsControls(false);
            reader->present(screen);
        }
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = window->findChild<QFileDialog *>(picker)) && dialog->isVisible());
        QVERIFY(!dialog->isWindow());
        QCOMPARE(dialog->window(), window.get());
        QVERIFY(dialog->width() <= window->width());
        QVERIFY(dialog->minimumSizeHint().width() <= window->width());
        const QRect inside = dialog->rect();
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        for (QAbstractButton *button : buttons->buttons()) {
            QVERIFY2(inside.contains(QRect(button->mapTo(dialog, QPoint(0, 0)), button->size())), qPrintable(button->text()));
            QVERIFY2(button->text().contains(QStringLiteral("打开")) || button->text() == QStringLiteral("取消"), qPrintable(button->text()));
        }
        QCOMPARE(dialog->findChild<QLabel *>("lookInLabel")->text(), QStringLiteral("查找范围："));
        WidgetTest::saveScreenshot(window.get(), "file-picker-" + picker);
    }

    // A touch is no keyboard: a button that has the focus looks as one that has not.
    void focusDrawsNoFrame_data()
    {
        QTest::addColumn<QString>("style");
        QTest::newRow("plain") << QString();
        QTest::newRow("flat, of its own style") << "QPushButton { color: #007aff; background: white; border: none; font-size: 17px; }";
    }

    void focusDrawsNoFrame()
    {
        QFETCH(QString, style);
        auto *button = new QPushButton(QStringLiteral("取消"), screen);
        button->setGeometry(20, 20, 280, 44);
        button->setStyleSheet(style);
        button->show();
        auto *other = new QLineEdit(screen);
        other->setGeometry(20, 100, 280, 30);
        other->show();
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        const QImage unfocused = button->grab().toImage();
        // As after typing in a field: the window marks its focus as moved by the keyboard.
        window->setAttribute(Qt::WA_KeyboardFocusChange);
        button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(button->hasFocus());
        QCOMPARE(button->grab().toImage(), unfocused);
    }

    // A long screen at 320 x 480 scrolls under a thin indicator laid over it: the content keeps
    // the whole width and no bar with arrows shows.
    void scrollIndicatorsAreThinAndOverTheContent()
    {
        window = WidgetTest::phoneWindow(480);
        auto *area = WidgetTest::fill(window.get(), new QScrollArea);
        area->setFrameShape(QFrame::NoFrame);
        auto *content = new QWidget;
        content->resize(320, 900);
        area->setWidget(content);
        QTRY_VERIFY(area->isVisible());
        QCOMPARE(area->viewport()->width(), 320);
        QScrollBar *bar = area->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QVERIFY(bar->style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar));
        QVERIFY(bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar) <= 12);
        bar->setValue(200);
        QTRY_VERIFY(bar->isVisible());
        WidgetTest::saveScreenshot(window.get(), "thin-scroll-indicator");
    }
};

QTEST_MAIN(TestPhoneLooks)
#include "tst_phonelooks.moc"
