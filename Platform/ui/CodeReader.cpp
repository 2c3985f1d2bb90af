/*
 * Runs one read from presentation to result: present() shows the reader and start() runs on the
 * next turn, taking a scripted picture, the camera, or the file picker, in that order. Camera
 * frames reach takeFrame through the video sink, are limited to one every 150 ms, and go to
 * readPicture like a picked file does. readPicture decodes with zbar and reports only the first
 * picture that holds a symbol, stopping the camera. stopCamera frees the sink, camera and session,
 * and runs on dismiss, disappearance, destruction and camera error. relayout places the preview,
 * status, pick button, control bar and picker from the reader's size.
 */
#include "Platform/ui/CodeReader.h"

#include "Platform/core/Logging.h"
#include "Platform/ui/PhoneLooks.h"

#include <QCamera>
#include <QCameraDevice>
#include <QDateTime>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <optional>
#include <zbar.h>

namespace {

// Camera frames come many times a second; zbar reads a few of them.
constexpr qint64 kDecodeEveryMs = 150;
// The preview's inset on each side: a preview 390 wide scales its picture into 350.
constexpr int kMargin = 20;

// One slot shared by all readers; start() empties it when it takes the picture.
std::optional<QImage> &scripted()
{
    static std::optional<QImage> picture;
    return picture;
}

const QString kAim = QStringLiteral("将条码或二维码放入框内");
const QString kPickHint = QStringLiteral("没有可用的摄像头，请选择一张条码或二维码图片");
const QString kNothingFound = QStringLiteral("未能识别图片中的条码，请换一张图片");

} // namespace

CodeReader::CodeReader(QWidget *parent) : ViewController(parent)
{
    setObjectName(QStringLiteral("CodeReader"));
    // Registered so Symbol and its lists can travel through queued signals and QVariant.
    qRegisterMetaType<CodeReader::Symbol>();
    qRegisterMetaType<QList<CodeReader::Symbol>>();
}

CodeReader::~CodeReader()
{
    stopCamera();
}

QList<CodeReader::Symbol> CodeReader::decode(const QImage &picture)
{
    QList<Symbol> symbols;
    if (picture.isNull())
        return symbols;
    // Grayscale8 gives one byte per pixel, as Y800 wants, but QImage pads each row to four bytes:
    // a 30-wide picture has 32-byte rows, so 30 bytes of each row are copied into a 30 × height
    // buffer.
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    // zbar wants rows without padding.
    const int width = gray.width();
    const int height = gray.height();
    QByteArray bytes(qsizetype(width) * height, Qt::Uninitialized);
    for (int y = 0; y < height; ++y)
        memcpy(bytes.data() + qsizetype(y) * width, gray.constScanLine(y), size_t(width));

    using namespace zbar;   // the C interface, which zbar.h puts in this namespace for C++
    zbar_image_scanner_t *scanner = zbar_image_scanner_create();
    // ZBAR_NONE applies the setting to every symbology, so any kind of code is read.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t *image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(width), unsigned(height));
    // With no cleanup handler zbar leaves the buffer alone; bytes outlives the image, which is
    // destroyed before the return.
    zbar_image_set_data(image, bytes.constData(), unsigned(bytes.size()), nullptr);
    // The count of symbols found; zero or a negative error leaves the list empty.
    if (zbar_scan_image(scanner, image) > 0) {
        for (const zbar_symbol_t *symbol = zbar_image_first_symbol(image); symbol; symbol = zbar_symbol_next(symbol)) {
            // The data length is passed, so a zero byte inside the data does not cut it short.
            const QByteArray data(zbar_symbol_get_data(symbol), int(zbar_symbol_get_data_length(symbol)));
            // A code often carries a line end or blanks around its data; they are no part of
            // what it fills in.
            symbols.append({QString::fromUtf8(data).trimmed(), QString::fromLatin1(zbar_get_symbol_name(zbar_symbol_get_type(symbol)))});
        }
    }
    // Freed on every path, found or not.
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return symbols;
}

void CodeReader::scriptNextPicture(const QImage &picture)
{
    scripted() = picture;
}

bool CodeReader::hasScriptedPicture()
{
    return scripted().has_value();
}

void CodeReader::clearScriptedPicture()
{
    scripted().reset();
}

void CodeReader::viewDidLoad()
{
    ViewController::viewDidLoad();
    setAutoFillBackground(false);

    m_preview = new QLabel(this);
    m_preview->setTextFormat(Qt::PlainText);
    m_preview->setObjectName(QStringLiteral("readerPreview"));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setStyleSheet(QStringLiteral("background: transparent;"));

    m_status = new QLabel(kAim, this);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setObjectName(QStringLiteral("readerStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_status->setStyleSheet(QStringLiteral("color: white; font-size: 14px; background: transparent;"));

    m_pick = new QPushButton(QStringLiteral("选择图片"), this);
    m_pick->setObjectName(QStringLiteral("readerPickPicture"));
    m_pick->setFocusPolicy(Qt::NoFocus);
    m_pick->setStyleSheet(QStringLiteral("QPushButton { color: white; font-size: 15px; border: 1px solid white; border-radius: 4px; }"));
    m_pick->hide();
    connect(m_pick, &QPushButton::clicked, this, &CodeReader::openFilePicker);

    m_controls = new QWidget(this);
    m_controls->setObjectName(QStringLiteral("readerControls"));
    m_controls->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 160);"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), m_controls);
    cancel->setObjectName(QStringLiteral("readerCancel"));
    cancel->setFocusPolicy(Qt::NoFocus);
    cancel->setGeometry(10, 7, 70, 40);
    cancel->setStyleSheet(QStringLiteral("QPushButton { color: white; font-size: 16px; background: transparent; border: none; }"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        dismiss();
        emit didCancel();
    });
    m_controls->setVisible(m_showsControls);
    relayout();
}

void CodeReader::setShowsControls(bool shows)
{
    m_showsControls = shows;
    if (m_controls)
        m_controls->setVisible(shows);
}

void CodeReader::present(ViewController *over)
{
    // A null over does nothing; loadViewIfNeeded then makes sure the labels and buttons that
    // start() uses exist.
    if (!over)
        return;
    loadViewIfNeeded();
    over->presentViewController(this, true);
    // After the presentation has begun: the frames or the picture come on the next turn.
    QTimer::singleShot(0, this, &CodeReader::start);
}

void CodeReader::dismiss()
{
    stopCamera();
    if (m_filePicker)
        m_filePicker->hide();
    if (presentingViewController())
        dismissViewController(true);
}

void CodeReader::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    stopCamera();
}

void CodeReader::start()
{
    // Runs once per reader; a reader dismissed before this turn came does nothing.
    if (m_started || !presentingViewController())
        return;
    m_started = true;
    if (scripted()) {
        // Taking the picture empties the slot, so only this reader decodes it.
        const QImage picture = *std::exchange(scripted(), std::nullopt);
        showPicture(picture);
        if (!readPicture(picture))
            m_status->setText(kNothingFound);
        return;
    }
    // The camera path ends here: results come later through takeFrame.
    if (startCamera())
        return;
    m_status->setText(kPickHint);
    m_pick->show();
    openFilePicker();
}

bool CodeReader::startCamera()
{
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    // Without any video input nothing is created and start() falls back to the picker.
    if (inputs.isEmpty())
        return false;
    m_session = std::make_unique<QMediaCaptureSession>();
    m_camera = new QCamera(QMediaDevices::defaultVideoInput(), this);
    m_sink = new QVideoSink(this);
    m_session->setCamera(m_camera);
    m_session->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &CodeReader::takeFrame);
    // A NoError notice is ignored; the teardown waits for the next turn so the camera is not
    // deleted while it is still emitting this signal.
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString &text) {
        if (error == QCamera::NoError)
            return;
        qCWarning(lcPlatform).noquote() << "camera:" << text;
        // Without frames the user can still pick a picture.
        QTimer::singleShot(0, this, [this] {
            stopCamera();
            m_status->setText(kPickHint);
            m_pick->show();
        });
    });
    m_camera->start();
    return true;
}

void CodeReader::stopCamera()
{
    // The camera stops and the session lets go of sink and camera before they are deleted; each
    // pointer is nulled, so a second call does nothing and usesCamera() turns false.
    if (m_camera)
        m_camera->stop();
    if (m_session) {
        m_session->setVideoSink(nullptr);
        m_session->setCamera(nullptr);
    }
    delete m_sink;
    m_sink = nullptr;
    delete m_camera;
    m_camera = nullptr;
    m_session.reset();
}

void CodeReader::takeFrame(const QVideoFrame &frame)
{
    // Once a result is reported, later frames are ignored.
    if (m_reported || !frame.isValid())
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The first frame always decodes (-1); after a decode at 1000 ms, frames before 1150 ms are
    // skipped.
    if (m_lastDecodeMs >= 0 && now - m_lastDecodeMs < kDecodeEveryMs)
        return;
    m_lastDecodeMs = now;
    // The preview follows the decoded frames, so it updates at the same pace.
    const QImage picture = frame.toImage();
    showPicture(picture);
    readPicture(picture);
}

bool CodeReader::readPicture(const QImage &picture)
{
    // The report is one-shot for the reader's lifetime.
    if (m_reported)
        return false;
    const QList<Symbol> symbols = decode(picture);
    if (symbols.isEmpty())
        return false;
    m_reported = true;
    // The camera stops before the signal, so no frame arrives while a slot dismisses the reader.
    stopCamera();
    emit didReadSymbols(symbols);
    return true;
}

void CodeReader::openFilePicker()
{
    // Made once and reused; the QPointer turns null if the dialog is destroyed.
    if (!m_filePicker) {
        m_filePicker = new QFileDialog(this);
        m_filePicker->setObjectName(QStringLiteral("readerFilePicker"));
        // Inside the reader, not a window of its own, at the phone's width.
        PhoneLooks::fitFileDialog(m_filePicker, this);
        m_filePicker->setFileMode(QFileDialog::ExistingFile);
        m_filePicker->setAcceptMode(QFileDialog::AcceptOpen);
        m_filePicker->setViewMode(QFileDialog::List);
        m_filePicker->setNameFilter(QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif)"));
        const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
        if (!pictures.isEmpty())
            m_filePicker->setDirectory(pictures.first());
        m_filePicker->setStyleSheet(QStringLiteral("background: white; color: black;"));
        connect(m_filePicker, &QFileDialog::fileSelected, this, &CodeReader::readPictureFile);
        // Sizes the new picker at once, over everything but the control bar.
        relayout();
    }
    m_filePicker->show();
    m_filePicker->raise();
}

void CodeReader::readPictureFile(const QString &path)
{
    QImageReader reader(path);
    // Applies the file's stored orientation, so a rotated photo is decoded upright.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    showPicture(picture);
    if (!readPicture(picture))
        m_status->setText(picture.isNull() ? QStringLiteral("无法读取这张图片") : kNothingFound);
}

void CodeReader::showPicture(const QImage &picture)
{
    // Before viewDidLoad there is no preview; a null picture keeps the one shown.
    if (!m_preview || picture.isNull())
        return;
    // Room for the picture inside the margins; keeping the aspect ratio, a 1280 × 720 frame in a
    // 350-wide room comes out 350 × 197.
    const QSize room = m_preview->size() - QSize(2 * kMargin, 2 * kMargin);
    m_preview->setPixmap(QPixmap::fromImage(picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void CodeReader::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    relayout();
}

void CodeReader::relayout()
{
    // Nothing to place before viewDidLoad.
    if (!m_preview)
        return;
    const int w = width();
    const int h = height();
    // With h = 800 the preview ends at 686, the status sits at 686 (40 high) and the control bar
    // starts at 746.
    m_preview->setGeometry(0, 0, w, h - kControlsHeight - 60);
    m_status->setGeometry(kMargin, h - kControlsHeight - 60, w - 2 * kMargin, 40);
    // The pick button sits at the middle of the reader, 120 × 40.
    m_pick->setGeometry((w - 120) / 2, h / 2 - 20, 120, 40);
    m_controls->setGeometry(0, h - kControlsHeight, w, kControlsHeight);
    // The picker leaves the control bar uncovered, so its "取消" stays in reach.
    if (m_filePicker)
        m_filePicker->setGeometry(0, 0, w, h - kControlsHeight);
}

void CodeReader::paintEvent(QPaintEvent *event)
{
    ViewController::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // The aiming frame.
    const int side = qMin(width(), height()) - 2 * 40;
    const QRect aim((width() - side) / 2, (height() - kControlsHeight - 60 - side) / 2, side, side);
    painter.setPen(QPen(QColor(0, 200, 120), 2));
    painter.drawRect(aim);
}
