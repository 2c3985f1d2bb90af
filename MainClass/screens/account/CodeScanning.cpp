#include "screens/account/CodeScanning.h"

#include "core/account/ScannedCode.h"
#include "Platform/ui/AlertView.h"
#include "Platform/ui/CodeReader.h"
#include "Platform/ui/ViewController.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

CodeReader *CodeScanning::presentReader(ViewController *screen, QPointer<QPushButton> &clickDism, QLineEdit *cardField)
{
    auto *reader = new CodeReader;
    reader->setShowsControls(false);
    auto *cancel = new QPushButton(QStringLiteral("取消"), reader);
    cancel->setObjectName(QStringLiteral("clickDism"));
    cancel->setFlat(true);
    cancel->setFocusPolicy(Qt::NoFocus);
    cancel->setStyleSheet(QStringLiteral("QPushButton { color: white; font-size: 17px; border: none; background: transparent; }"));
    cancel->setGeometry(0, screen->height() - 40, screen->width(), 40);
    QObject::connect(cancel, &QPushButton::clicked, reader, &CodeReader::dismiss);
    clickDism = cancel;
    QObject::connect(reader, &CodeReader::didReadSymbols, reader,
                     [reader, screen = QPointer<ViewController>(screen), cardField = QPointer<QLineEdit>(cardField)](
                         const QList<CodeReader::Symbol> &symbols) {
                         reader->dismiss();
                         if (screen && !symbols.isEmpty())
                             takeSymbol(screen, cardField, symbols.first().text, symbols.first().typeName);
                     });
    reader->present(screen);
    cancel->raise();
    return reader;
}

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
