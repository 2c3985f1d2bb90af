#include "screens/account/CodeScanning.h"

#include "core/account/ScannedCode.h"
#include "Platform/ui/AlertView.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QLineEdit>

void CodeScanning::takeSymbol(QWidget *screen, QLineEdit *cardField, const QString &text, const QString &typeName)
{
    qDebug().noquote() << "symbol type" << typeName;
    const ScannedCode code = ScannedCode::classify(text, typeName);
    switch (code.kind) {
    case ScannedCode::Kind::CardNumber:
        if (cardField)
            cardField->setText(code.text);
        break;
    case ScannedCode::Kind::WebAddress: {
        auto *alert = new AlertView(QString(), QStringLiteral("It will use the browser to this URL。"), QStringLiteral("Close"),
                                    {QStringLiteral("Ok")}, screen);
        alert->setObjectName(QStringLiteral("scannedUrlAlert"));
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
        QGuiApplication::clipboard()->setText(code.password);
        break;
    }
    case ScannedCode::Kind::Ignored:
        break;
    }
}
