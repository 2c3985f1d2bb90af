#pragma once
// A bar-code and QR-code reader, presented modally over the whole window.
//
// Frames come from the camera (Qt Multimedia) where the device has one; without a camera, or
// when it fails, the user picks a picture file instead (a file picker inside the reader). Each
// frame or picture goes through zbar; the first that holds a symbol is reported once, with all
// its symbols, by didReadSymbols. The reader never closes itself on a result: whoever presented
// it dismisses it (dismiss()).
//
// The reader's own control bar (54 points, at the bottom, with its "取消") can be hidden, so a
// screen can lay its own button over the reader instead.
//
// Tests: scriptNextPicture makes the next reader that is presented decode that picture instead
// of opening the camera or the file picker.
#include "Platform/ui/ViewController.h"

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <memory>

class QCamera;
class QFileDialog;
class QLabel;
class QMediaCaptureSession;
class QPushButton;
class QVideoFrame;
class QVideoSink;

class CodeReader : public ViewController
{
    Q_OBJECT
public:
    struct Symbol
    {
        QString text;       // the decoded data, as UTF-8 text, without white space around it
        QString typeName;   // as zbar names it: "QR-Code", "EAN-13", ...
        friend bool operator==(const Symbol &, const Symbol &) = default;
    };

    static constexpr int kControlsHeight = 54;

    explicit CodeReader(QWidget *parent = nullptr);
    ~CodeReader() override;

    void setShowsControls(bool shows);
    bool showsControls() const { return m_showsControls; }

    // Modal over the window of over (animated); dismiss() closes it, and a reader that had no
    // parent before goes with it.
    void present(ViewController *over);
    void dismiss();

    // Every symbol zbar finds in the picture (read from a Grayscale8 copy); none for a null one.
    // White space around a symbol's data (a trailing line end, a leading blank) is dropped.
    static QList<Symbol> decode(const QImage &picture);
    static void scriptNextPicture(const QImage &picture);
    // Whether a picture waits for the next reader (tests clear it between cases).
    static bool hasScriptedPicture();
    static void clearScriptedPicture();

    // Decodes a picture as if the camera had shown it or the user had picked it; true when it
    // held a symbol (and was reported).
    bool readPicture(const QImage &picture);

    // Whether frames come from a camera (only while presented).
    bool usesCamera() const { return m_camera != nullptr; }

signals:
    void didReadSymbols(const QList<CodeReader::Symbol> &symbols);
    // The reader's own "取消" (in its control bar) was tapped; the reader has dismissed itself.
    void didCancel();

protected:
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void start();
    bool startCamera();
    void stopCamera();
    void takeFrame(const QVideoFrame &frame);
    void openFilePicker();
    void readPictureFile(const QString &path);
    void showPicture(const QImage &picture);
    void relayout();

    bool m_showsControls = true;
    bool m_reported = false;
    bool m_started = false;
    qint64 m_lastDecodeMs = -1;
    QLabel *m_preview = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_pick = nullptr;
    QWidget *m_controls = nullptr;
    QPointer<QFileDialog> m_filePicker;
    std::unique_ptr<QMediaCaptureSession> m_session;
    QCamera *m_camera = nullptr;
    QVideoSink *m_sink = nullptr;
};

Q_DECLARE_METATYPE(CodeReader::Symbol)
