#pragma once
// What the registration and binding forms do with a scanned code: an EAN-13 number goes into
// the card-number field; a web address and a Wi-Fi text are shown in an alert (the Wi-Fi password
// put on the clipboard); anything else is ignored.
#include <QPointer>
#include <QString>
#include <functional>

class CodeReader;
class QLineEdit;
class QPushButton;
class QWidget;
class ViewController;

namespace CodeScanning {

// Presents a code reader over the screen, its own control bar hidden and the screen's "取消" laid
// over its bottom (kept in clickDism); the first symbol read is taken as takeSymbol says, and the
// reader goes.
CodeReader *presentReader(ViewController *screen, QPointer<QPushButton> &clickDism, QLineEdit *cardField);

void takeSymbol(QWidget *screen, QLineEdit *cardField, const QString &text, const QString &typeName);

} // namespace CodeScanning
