#pragma once
// Binding one more smart card to the account: its number (typed, or read from its bar code or QR
// code), its city (from the card-city picker) and a remark. After the server's answer the
// screen logs in again with the stored login, so the account record carries the new card; a
// bound card closes the screen two seconds later.
#include "ui/CommandController.h"
#include "Platform/ui/CodeReader.h"

#include <QPointer>

class QLineEdit;
class QPushButton;
class QScrollArea;

class BindNewCardController : public CommandController
{
    Q_OBJECT
public:
    enum RequestCode { kAdd = 200, kLogin = 400, kLoginAgain = 500 };
    static constexpr int kTitleHeight = 64;
    static constexpr int kCloseAfterMs = 2000;

    explicit BindNewCardController(QWidget *parent = nullptr);

    void viewDidLoad() override;

    void clickBackBtn();
    void clickSaoMiao();
    void clickCityBtn();
    void clickOK();
    // "newCardCity": the chosen card city into the city field.
    void localCity();
    // Ends editing (the keyboard closes).
    void closeKey();
    // The reader's "取消", and its result.
    void clickDim();
    void imagePickerController(const QString &text);

    QLineEdit *textNewCard = nullptr;
    QLineEdit *textNewCity = nullptr;
    QLineEdit *textNewDesc = nullptr;
    QScrollArea *scView = nullptr;
    QPushButton *clickOk = nullptr;
    QPushButton *btnSaoMiao = nullptr;
    QPushButton *btnCity = nullptr;
    QPointer<QPushButton> clickDism;
    QPointer<CodeReader> reader;
    QWidget *tittleGroundView = nullptr;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeAnswer(const QVariant &answer);
    void addFailed();
    void relogin();

    bool m_adding = false;   // the add, or the login after it, is on the way
    bool m_closing = false;  // the card is bound: the screen closes
};
