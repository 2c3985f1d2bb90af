/*
 * Connects the code reader to the account forms. presentReader starts a scan over a screen and
 * hands each read symbol to takeSymbol. takeSymbol classifies the symbol through ScannedCode: it
 * fills the card field, shows an alert, or does nothing.
 */
#include "screens/account/CodeScanning.h"

#include "core/base/Logging.h"
#include "core/account/ScannedCode.h"
#include "Platform/ui/AlertView.h"
#include "Platform/ui/CodeReader.h"
#include "Platform/ui/ViewController.h"
#include "ui/widgets/CodeScan.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

CodeReader *CodeScanning::presentReader(ViewController *screen, QPointer<QPushButton> &clickDism, QLineEdit *cardField)
{
    const CodeScan::Scan scan = CodeScan::start(
        screen, screen,
        [screen = QPointer<ViewController>(screen), cardField = QPointer<QLineEdit>(cardField)](const CodeReader::Symbol &symbol) {
            if (screen)
                takeSymbol(screen, cardField, symbol.text, symbol.typeName);
        });
    // The caller keeps the scan's cancel button through this reference.
    clickDism = scan.cancel;
    return scan.reader;
}

void CodeScanning::takeSymbol(QWidget *screen, QLineEdit *cardField, const QString &text, const QString &typeName)
{
    qCDebug(lcAccount).noquote() << "symbol type" << typeName;
    const ScannedCode code = ScannedCode::classify(text, typeName);
    switch (code.kind) {
    case ScannedCode::Kind::CardNumber:
        // cardField may be null, or cleared by its QPointer.
        if (cardField)
            cardField->setText(code.text);
        break;
    case ScannedCode::Kind::WebAddress: {
        auto *alert = new AlertView(QString(), QStringLiteral("It will use the browser to this URL。"), QStringLiteral("Close"),
                                    {QStringLiteral("Ok")}, screen);
        alert->setObjectName(QStringLiteral("scannedUrlAlert"));
        // Tags 1 and 2 tell the web-address alert from the Wi-Fi one.
        alert->setTag(1);
        alert->show();
        break;
    }
    case ScannedCode::Kind::WifiPassword: {
        auto *alert = new AlertView(code.text,
                                    QStringLiteral("The password is copied to the clipboard , it will be redirected to the "
                                                   "network settings interface"),
                                    QStringLiteral("Close"), {QStringLiteral("Ok")}, screen);
        alert->setObjectName(QStringLiteral("scannedWifiAlert"));
        alert->setTag(2);
        alert->show();
        // Only the password goes on the clipboard; the alert's title shows the code's text.
        QGuiApplication::clipboard()->setText(code.password);
        break;
    }
    case ScannedCode::Kind::Ignored:
        break;
    }
}
