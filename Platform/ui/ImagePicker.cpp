/*
 * Shows either a live camera screen or a non-native file dialog over a ViewController, and reports
 * one picture through didFinishPickingImage, or reports didCancel. present first consumes a
 * scripted picture if one is set and reports it on a later turn of the event loop. Otherwise it
 * chooses the camera only when the camera is asked for and a video input exists. finish uses
 * m_done so that a picture is reported once per present; it dismisses whatever m_shown holds and
 * applies the square cut when editing is allowed.
 */
#include "Platform/ui/ImagePicker.h"

#include "Platform/ui/PhoneLooks.h"
#include "Platform/ui/ViewController.h"

#include <QCamera>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <optional>

namespace {

// Process-wide: one scripted picture serves whichever picker presents next.
std::optional<QImage> &script()
{
    static std::optional<QImage> picture;
    return picture;
}

// The camera's screen: the live picture, "拍照" takes the frame on show, "取消" leaves.
class CameraScreen : public ViewController
{
public:
    // Callbacks set by the picker; while they are empty, the buttons do nothing.
    std::function<void(const QImage &)> taken;
    std::function<void()> cancelled;

    explicit CameraScreen(QWidget *parent = nullptr) : ViewController(parent)
    {
        setObjectName(QStringLiteral("imagePickerCamera"));
        setStyleSheet(QStringLiteral("background: black;"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        m_preview = new QLabel(this);
        m_preview->setTextFormat(Qt::PlainText);
        m_preview->setAlignment(Qt::AlignCenter);
        column->addWidget(m_preview, 1);
        auto *bar = new QHBoxLayout;
        auto *cancel = new QPushButton(QStringLiteral("取消"), this);
        cancel->setObjectName(QStringLiteral("imagePickerCancel"));
        auto *shoot = new QPushButton(QStringLiteral("拍照"), this);
        shoot->setObjectName(QStringLiteral("imagePickerShoot"));
        for (QPushButton *b : {cancel, shoot}) {
            b->setFlat(true);
            b->setMinimumHeight(54);
            b->setStyleSheet(QStringLiteral("color: white; font-size: 17px;"));
            bar->addWidget(b);
        }
        column->addLayout(bar);
        connect(cancel, &QPushButton::clicked, this, [this] { if (cancelled) cancelled(); });
        connect(shoot, &QPushButton::clicked, this, [this] {
            // Nothing is taken before the first frame arrives.
            if (!m_frame.isNull() && taken)
                taken(m_frame);
        });

        m_camera = new QCamera(QMediaDevices::defaultVideoInput(), this);
        m_session.setCamera(m_camera);
        m_session.setVideoSink(&m_sink);
        // Each new frame replaces m_frame and is shown scaled to the preview's current size with
        // its aspect kept; the shoot button takes whichever frame came last.
        connect(&m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            m_frame = frame.toImage();
            if (!m_frame.isNull())
                m_preview->setPixmap(QPixmap::fromImage(m_frame).scaled(m_preview->size(), Qt::KeepAspectRatio));
        });
        m_camera->start();
    }

private:
    QLabel *m_preview;
    QCamera *m_camera;
    QMediaCaptureSession m_session;
    QVideoSink m_sink;
    QImage m_frame;
};

} // namespace

ImagePicker::ImagePicker(QObject *parent) : QObject(parent) {}

ImagePicker::~ImagePicker()
{
    dismiss();
}

bool ImagePicker::isSourceTypeAvailable(SourceType type)
{
    // The photo library is always available; the camera only when at least one video input is
    // listed.
    return type == SourceType::PhotoLibrary || !QMediaDevices::videoInputs().isEmpty();
}

void ImagePicker::scriptNextPicture(const QImage &picture)
{
    script() = picture;
}

void ImagePicker::clearScript()
{
    script().reset();
}

QImage ImagePicker::squareCut(const QImage &picture)
{
    const int side = qMin(picture.width(), picture.height());
    if (side <= 0)
        return picture;
    // The centred square of the shorter side: a 400x300 picture gives the 300x300 square at
    // (50,0). A null picture has side 0 and comes back unchanged.
    return picture.copy((picture.width() - side) / 2, (picture.height() - side) / 2, side, side);
}

void ImagePicker::present(ViewController *over)
{
    // Reset so that each present can report one picture.
    m_done = false;
    // exchange empties the script, so a scripted picture serves only one present. The report is
    // queued, so it arrives after present returns.
    if (auto scripted = std::exchange(script(), std::nullopt)) {
        QMetaObject::invokeMethod(this, [this, picture = *scripted] { finish(picture); }, Qt::QueuedConnection);
        return;
    }
    if (m_sourceType == SourceType::Camera && isSourceTypeAvailable(SourceType::Camera))
        presentCamera(over);
    else
        presentFileDialog(over);
}

void ImagePicker::presentCamera(ViewController *over)
{
    auto *camera = new CameraScreen;
    m_shown = camera;
    camera->taken = [this](const QImage &picture) { finish(picture); };
    camera->cancelled = [this] {
        dismiss();
        emit didCancel();
    };
    over->presentViewController(camera, true);
}

void ImagePicker::presentFileDialog(ViewController *over)
{
    // Parented to the window of the presenting screen when there is one, so the dialog stays over
    // it.
    auto *dialog = new QFileDialog(over ? over->window() : nullptr, QStringLiteral("从相册选择"));
    dialog->setObjectName(QStringLiteral("imagePickerDialog"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // Over the whole phone window, inside it, at its width.
    if (over)
        PhoneLooks::fitFileDialog(dialog, over->window());
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("图片 (*.jpg *.jpeg *.png *.bmp *.gif)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_shown = dialog;
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &path) {
        QImageReader reader(path);
        // Auto transform applies the file's orientation metadata to the picture.
        reader.setAutoTransform(true);
        const QImage picture = reader.read();
        // An unreadable file is reported as a cancel, never as a null picture.
        if (picture.isNull())
            emit didCancel();
        else
            finish(picture);
    });
    // Rejecting the dialog reports didCancel; WA_DeleteOnClose makes the dialog delete itself,
    // which turns m_shown null.
    connect(dialog, &QFileDialog::rejected, this, &ImagePicker::didCancel);
    dialog->open();
    dialog->raise();
}

void ImagePicker::finish(const QImage &picture)
{
    // A second report after the first, such as a second shoot tap, is dropped until the next
    // present.
    if (m_done)
        return;
    m_done = true;
    // Dismissed before the signal, so a slot that presents again finds nothing shown.
    dismiss();
    emit didFinishPickingImage(m_allowsEditing ? squareCut(picture) : picture, picture);
}

void ImagePicker::dismiss()
{
    // m_shown is cleared first, so a dismiss called again during the close does nothing.
    QWidget *shown = m_shown.data();
    m_shown.clear();
    if (!shown)
        return;
    if (auto *screen = qobject_cast<ViewController *>(shown)) {
        // A presented screen is dismissed through its presenter, a screen never presented is
        // deleted later, and the file dialog is closed.
        if (screen->presentingViewController())
            screen->dismissViewController(true);
        else
            screen->deleteLater();
    } else {
        shown->close();
    }
}
