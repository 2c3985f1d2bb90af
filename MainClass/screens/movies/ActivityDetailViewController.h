#pragma once
// An activity's page: its large picture in a view that zooms and moves, below the title bar.
#include "ui/CommandController.h"

#include <QVariant>

class QPushButton;
class ZoomImageView;

class ActivityDetailViewController : public CommandController
{
    Q_OBJECT
public:
    explicit ActivityDetailViewController(QWidget *parent = nullptr);
    ~ActivityDetailViewController() override;

    void viewDidLoad() override;

    void setDetailDict(const QVariant &activity) { detailDict = activity; }
    // The back button.
    void backActionClick();

    // The picture's frame: below the title bar to the bottom of the screen of that height.
    static QRect zoomFrame(int screenHeight);

    QVariant detailDict;
    ZoomImageView *zoomScrollView = nullptr;
    QWidget *tittleGroundView = nullptr;
    QPushButton *backButton = nullptr;
};
