#pragma once
// Picks a picture for the app: from the camera where the device has one, or from a picture file
// the user chooses ("the photo album"). It comes up over a screen and reports the picture once;
// with editing allowed the reported picture is cut to a centred square.
//
// Tests script the next picture (scriptNextPicture): the picker then reports it at once, from
// either source, without a camera or a dialog.
#include <QImage>
#include <QObject>
#include <QPointer>

class QWidget;
class ViewController;

class ImagePicker : public QObject
{
    Q_OBJECT
public:
    enum class SourceType { Camera, PhotoLibrary };

    explicit ImagePicker(QObject *parent = nullptr);
    ~ImagePicker() override;

    // Whether the device has the source (a camera; files are always there).
    static bool isSourceTypeAvailable(SourceType type);

    SourceType sourceType() const { return m_sourceType; }
    void setSourceType(SourceType type) { m_sourceType = type; }
    bool allowsEditing() const { return m_allowsEditing; }
    void setAllowsEditing(bool allows) { m_allowsEditing = allows; }

    // Comes up over the screen. The camera, asked for on a device without one, gives the file
    // dialog instead.
    void present(ViewController *over);
    // Goes away without a picture (reports nothing).
    void dismiss();

    // The square cut of a picture, as editing gives it.
    static QImage squareCut(const QImage &picture);

    // Tests: the next picker reports this picture instead of asking the camera or the user.
    static void scriptNextPicture(const QImage &picture);
    static void clearScript();

signals:
    // original: as taken or read; edited: the square cut when editing is allowed, else original.
    void didFinishPickingImage(const QImage &edited, const QImage &original);
    void didCancel();

private:
    void finish(const QImage &picture);
    void presentFileDialog(ViewController *over);
    void presentCamera(ViewController *over);

    SourceType m_sourceType = SourceType::PhotoLibrary;
    bool m_allowsEditing = false;
    QPointer<QWidget> m_shown;
    bool m_done = false;
};
