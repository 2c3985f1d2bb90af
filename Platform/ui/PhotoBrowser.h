#pragma once
// A full-screen browser of pictures by their URLs: one page per picture, swiped sideways, a page
// indicator ("2 / 5") and a close button. Present it (presentViewController) or push it; the close
// button dismisses or pops it.
#include "Platform/ui/ViewController.h"

#include <QList>
#include <QUrl>

class PagingScrollView;
class QLabel;
class QPushButton;

class PhotoBrowser : public ViewController
{
    Q_OBJECT
public:
    explicit PhotoBrowser(const QList<QUrl> &photos, QWidget *parent = nullptr);
    ~PhotoBrowser() override;

    int numberOfPhotos() const { return int(m_photos.size()); }
    int currentIndex() const { return m_current; }
    // The page to show (clamped to the pictures); before or after the browser shows.
    void setCurrentPhotoIndex(int index);

    PagingScrollView *pager() const { return m_pager; }        // objectName "photoBrowserPager"
    QLabel *indicator() const { return m_indicator; }          // objectName "photoBrowserIndicator"
    QPushButton *closeButton() const { return m_close; }       // objectName "photoBrowserClose"

    void viewDidLoad() override;
    void dismissBrowser();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutPages();
    void pageSettled();
    void showIndicator();

    QList<QUrl> m_photos;
    int m_current = 0;
    PagingScrollView *m_pager = nullptr;
    QLabel *m_indicator = nullptr;
    QPushButton *m_close = nullptr;
    QList<QWidget *> m_pages;
};
