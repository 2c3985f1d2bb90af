#pragma once
// What makes the application look and speak like the phone app it is, whatever desktop it runs
// on: Qt's own texts (the file picker's, its buttons') in Chinese, no focus frames (a touch is no
// keyboard), and thin scroll indicators laid over the content instead of scroll bars with arrows.
// Qt's own file picker is fitted into the phone's window.
class QFileDialog;
class QWidget;

namespace PhoneLooks {

// Once the application exists; later calls do nothing.
void apply();

// Reads the system's font set and the fonts of Chinese text on a worker thread, so that the
// first screen's first text does not wait for it on the main thread. Once the application exists.
void prepareFonts();

// The file picker inside window (a part of it, not a window of its own), at window's width: no
// list of places or folder tools, narrow lists of folders and kinds, narrow margins, texts sized
// in pixels.
void fitFileDialog(QFileDialog *dialog, QWidget *window);

} // namespace PhoneLooks
