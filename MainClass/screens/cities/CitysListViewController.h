#pragma once
// The current-city panel: a 220-point list that slides over the screen, the GPS city at the top
// and the service's provinces below; a province expands into two columns of city buttons. A
// choice becomes the current city at once (kept with its id and announced with "localCity")
// and the panel slides away; so does a touch beside the list.
//
// The home tab opens it from the left (toggleOnHomeTab); the registration screen keeps one on
// its right (isRegistView). Its opener keeps it: the expanded province and the highlighted
// button are still there when it comes back.
#include "screens/app/ScreenRegistry.h"
#include "screens/cities/CityListController.h"

#include <QPointer>

class QPropertyAnimation;

class CitysListViewController : public CityListController
{
    Q_OBJECT
public:
    static constexpr int kPanelWidth = ScreenRegistry::kCityPanelWidth;
    static constexpr int kPanelY = 70;
    static constexpr int kListWidth = 220;
    static constexpr int kButtonWidth = 110;
    static constexpr int kSlideMs = 400;
    static constexpr int kNoButton = 1000;

    // The layout: "CitysListViewController" on a screen exactly 568 points high,
    // "CitysListViewController_4" on every other height.
    explicit CitysListViewController(const QString &nibName, QWidget *parent = nullptr);
    static QString nibNameForScreenHeight(int height);
    QString nibName() const { return m_nibName; }

    void viewDidLoad() override;

    bool isRegistView = false;    // the registration screen's panel: on the right
    void setIsRegistView(bool regist) { isRegistView = regist; }
    int selectBtnTag = kNoButton; // the highlighted city button; 1000: none
    QWidget *backgroundView = nullptr;

    void selectLocalCity(QPushButton *button) override;

    // Moves the panel's view to x (same y, width and height) in 0.4 s.
    void slideTo(int x);
    // Slides out: to x -320 on the home tab, 320 on the registration screen.
    void closePanel();

    // The home tab's city button: the panel is made on first use (kept by the tab in panel), its
    // table reloaded, and it slides in, or out when it is in; it lies over the whole tab bar
    // controller.
    static void toggleOnHomeTab(ViewController *home, QPointer<ViewController> &panel);
    // The panel the registration screen embeds: on the right, with the screen's province list.
    static CitysListViewController *forRegistration(const QList<QSharedPointer<CityListModel>> &provinces);
    // The panel's frame on the home tab at x, for a screen of that height.
    static QRect homeFrame(int x, int screenHeight);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    CityHeaderCell *makeHeaderCell() override;
    CityRowCell *makeProvinceCell() override;
    CityRowCell *makeCitiesCell() override;
    CityRowCell *makeWaitingCell() override;
    QWidget *gpsFailedCell() override;
    int cityButtonWidth() const override { return kButtonWidth; }
    int highlightedButton() const override { return selectBtnTag; }
    void takeCity(const QString &name, const QString &id) override;
    void leave() override { closePanel(); }
    void expansionChanged() override { selectBtnTag = kNoButton; }

private:
    void loadLayout();
    void loadLayout_4();
    void layoutList();
    void slideToFrame(const QRect &frame);

    QString m_nibName;
    QPointer<QPropertyAnimation> m_slide;
};
