#pragma once
// The scan of a card form: a new code reader presented over the form's screen, its own control
// bar hidden and a "取消" button of the screen's width laid over the bottom 40 points instead
// (objectName "clickDism"). The first symbol read is handed to took once the reader has been
// dismissed; "取消" dismisses it and hands nothing.
#include "Platform/ui/CodeReader.h"

#include <QPointer>
#include <functional>

class QPushButton;

namespace CodeScan {

struct Scan
{
    QPointer<CodeReader> reader;
    QPointer<QPushButton> cancel;
};

// screen: the form's screen (its size places the button); over: where the reader is presented.
Scan start(QWidget *screen, ViewController *over, std::function<void(const CodeReader::Symbol &symbol)> took);

} // namespace CodeScan
