#pragma once
// A row of the activities tab (145 points high): the activity's picture, its name below it and
// the status mark on the picture's corner, which shows nothing until the tab marks an activity
// as ended.
#include <QWidget>

class ImageView;
class QLabel;

class ActivityTableViewCell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 145;
    static constexpr int kRowWidth = 320;

    explicit ActivityTableViewCell(QWidget *parent = nullptr);

    ImageView *activityImage = nullptr;
    QLabel *activityLabel = nullptr;
    QLabel *remarkLabel = nullptr;
};
