#pragma once
// A progress overlay over a view: a dark rounded box in the middle with a spinner and an
// optional text (Indeterminate), or the text alone (Text). While shown it covers the view and
// takes its touches.
//
// hide(animated) fades out (0.3 s, when animations are on) and then hides; with
// removeFromSuperViewOnHide (on by default) the HUD is then deleted (deleteLater).
// hideAfterDelay(seconds) schedules hide(true); its timer dies with the HUD.
#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;
class QVariantAnimation;
class QGraphicsOpacityEffect;

class ProgressHUD : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { Indeterminate, Text };
    static constexpr int kFadeMs = 300;

    // Covers the view; hidden until show().
    explicit ProgressHUD(QWidget *view);
    ~ProgressHUD() override;

    // A new HUD over the view, shown.
    static ProgressHUD *showHUDAddedTo(QWidget *view, bool animated = true);
    // The topmost HUD over the view that is not hiding, or nullptr.
    static ProgressHUD *HUDForView(QWidget *view);
    static bool hideHUDForView(QWidget *view, bool animated = true);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    QString labelText() const;
    void setLabelText(const QString &text);
    QLabel *label() const { return m_label; }   // objectName "hudLabel"

    // A band at the top of the view that the HUD leaves uncovered and usable (a title bar); the
    // box shows in the middle of the rest.
    void setUncoveredTop(int height);

    bool removeFromSuperViewOnHide() const { return m_removeOnHide; }
    void setRemoveFromSuperViewOnHide(bool remove) { m_removeOnHide = remove; }

    void show(bool animated);
    void hide(bool animated);
    void hideAfterDelay(double seconds, bool animated = true);
    // Shown and not on its way out.
    bool isShowing() const { return m_showing; }

signals:
    void wasHidden();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finishHide();
    void cover();
    QRect boxRect() const;
    void relayout();

    QPointer<QWidget> m_view;
    Mode m_mode = Mode::Indeterminate;
    QLabel *m_label;
    QTimer *m_spinTimer;
    QTimer *m_delayTimer;
    QVariantAnimation *m_fade = nullptr;
    int m_spinAngle = 0;
    bool m_removeOnHide = true;
    int m_uncoveredTop = 0;
    bool m_delayAnimated = true;
    bool m_showing = false;
};
