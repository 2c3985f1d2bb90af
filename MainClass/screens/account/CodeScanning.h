#pragma once
// What the registration and binding forms do with a scanned code: an EAN-13 number goes into
// the card-number field; a web address and a Wi-Fi text are shown in an alert (the Wi-Fi password
// put on the clipboard); anything else is ignored.
#include <QString>

class QLineEdit;
class QWidget;

namespace CodeScanning {

void takeSymbol(QWidget *screen, QLineEdit *cardField, const QString &text, const QString &typeName);

} // namespace CodeScanning
