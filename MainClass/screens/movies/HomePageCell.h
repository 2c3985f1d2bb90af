#pragma once
// The row of the home tab's movie list (110 points high), also used as the container row of the
// promotion carousel and of the hot-movie pager.
//
// Outlets by objectName: cellTitle, cellDesc (labels), cellImageView (the poster),
// separatorLine (a one-line rule at the bottom), hotImageView (the badge over the poster).
// Texts from the server are shown as they are, never read as markup.
#include <QPointer>
#include <QWidget>

#include "core/movies/HomePageModel.h"

class ImageView;
class QLabel;

class HomePageCell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 110;
    static constexpr int kRowWidth = 320;

    explicit HomePageCell(QWidget *parent = nullptr);

    // A new movie row for the record, or the network help texts without a network.
    static HomePageCell *movieCell(const HomePageModel &model, bool isNetWork, QWidget *parent = nullptr);
    // A new container row holding the view (the cell takes it as a child, where it lies).
    static HomePageCell *containerCell(QWidget *content, QWidget *parent = nullptr);

    // Shows the record (with a network) or the help texts (without one). A cell filled again
    // shows only the new state.
    void showMovie(const HomePageModel &model, bool isNetWork);
    void showContainer(QWidget *content);

    QLabel *cellTitle() const { return m_cellTitle; }
    QLabel *cellDesc() const { return m_cellDesc; }
    ImageView *cellImageView() const { return m_cellImageView; }
    QLabel *separatorLine() const { return m_separatorLine; }
    ImageView *hotImageView() const { return m_hotImageView; }

    // The help texts of a row without a network.
    static QString noNetworkTitle();
    static QString noNetworkDesc();

private:
    QLabel *m_cellTitle;
    QLabel *m_cellDesc;
    ImageView *m_cellImageView;
    QLabel *m_separatorLine;
    ImageView *m_hotImageView;
};
