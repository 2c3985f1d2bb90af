#pragma once
// A list of choices that comes up from the bottom of the window: an optional title, an optional
// destructive button (red), the other buttons, and an optional cancel button set apart at the
// bottom. It dims the window and takes every touch until a button is chosen; a touch outside
// the sheet chooses the cancel button when there is one.
//
// Button indexes: the destructive button (when given) is 0, the other buttons follow, then the
// cancel button (when given), then those added with addButtonWithTitle.
//
// Choosing a button (a tap, or clickButtonAtIndex) reports clickedButtonAtIndex (the handler and
// the signal), closes the sheet, reports didDismissWithButtonIndex and deletes it (deleteLater).
// Buttons have the objectName "actionSheetButton<index>"; the title "actionSheetTitle".
#include "Platform/ui/ButtonOverlay.h"

class QLabel;

class ActionSheet : public ButtonOverlay
{
    Q_OBJECT
public:
    using ClickHandler = std::function<void(ActionSheet *sheet, int buttonIndex)>;

    ActionSheet(const QString &title, const QString &cancelButtonTitle, const QString &destructiveButtonTitle,
                const QStringList &otherButtonTitles, QWidget *parent = nullptr);
    ~ActionSheet() override;

    int destructiveButtonIndex() const { return m_destructiveIndex; }  // -1 without one

    void setClickHandler(ClickHandler handler) { setHandlerOf(this, std::move(handler)); }

    // Lays the sheet over the window that holds view and shows it.
    void showInView(QWidget *view);

    // The sheets showing over the window that holds anyWidget (all windows when null).
    static QList<ActionSheet *> visibleSheets(QWidget *anyWidget = nullptr) { return visibleOverlays<ActionSheet>(anyWidget); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void build() override;
    void relayout() override;

    int m_destructiveIndex = -1;
    QLabel *m_titleLabel = nullptr;
};
