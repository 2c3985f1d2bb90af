/*
 * Creates the reader, places its cancel button, wires the first symbol read to took, then presents
 * the reader. The returned Scan holds guarded pointers that go null once the reader or button is
 * deleted.
 */
#include "ui/widgets/CodeScan.h"

#include "core/base/Logging.h"

#include <QDebug>
#include <QPushButton>

namespace CodeScan {

Scan start(QWidget *screen, ViewController *over, std::function<void(const CodeReader::Symbol &symbol)> took)
{
    Scan scan;
    // Without either widget nothing is created, and both pointers of the returned Scan are null.
    if (!screen || !over)
        return scan;
    auto *reader = new CodeReader;
    reader->setShowsControls(false);
    reader->loadViewIfNeeded();

    auto *cancel = new QPushButton(QStringLiteral("取消"), reader);
    cancel->setObjectName(QStringLiteral("clickDism"));
    cancel->setGeometry(0, screen->height() - 40, screen->width(), 40);
    cancel->setFocusPolicy(Qt::NoFocus);
    cancel->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: none; font-size: 16px; }"));
    QObject::connect(cancel, &QPushButton::clicked, reader, &CodeReader::dismiss);

    QObject::connect(reader, &CodeReader::didReadSymbols, reader, [reader, took](const QList<CodeReader::Symbol> &symbols) {
        if (symbols.isEmpty())
            return;
        qCDebug(lcUi).noquote() << "symbol.typeName===" << symbols.first().typeName;
        const CodeReader::Symbol symbol = symbols.first();
        reader->dismiss();
        if (took)
            took(symbol);
    });
    reader->present(over);
    // The button is raised after presenting so it stays above the reader's own content.
    cancel->raise();
    scan.reader = reader;
    scan.cancel = cancel;
    return scan;
}

} // namespace CodeScan
