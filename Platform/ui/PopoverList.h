#pragma once
// A list laid over a window in a framed box with a title: the window dims, the list scrolls,
// and a touch outside the box closes it. Its rows come from the data source and delegate the
// opener gives its table.
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;
class TableView;

class PopoverList : public QWidget
{
    Q_OBJECT
public:
    // frame: the box in the coordinates of over, whose window the list covers.
    PopoverList(const QRect &frame, QWidget *over);

    void setTitle(const QString &title);
    QString title() const;
    void setScrollEnabled(bool enabled);
    TableView *tableView() const { return m_table; }

    void show();
    void dismiss();

signals:
    void dismissed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *m_box = nullptr;
    QLabel *m_title = nullptr;
    TableView *m_table = nullptr;
};
