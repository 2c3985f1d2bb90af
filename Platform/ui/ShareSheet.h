#pragma once
// The share sheet the sharing stand-in shows: the platforms to pick from, then what would be sent
// there, with a button for each outcome the library can report. Built from two alerts:
//   "shareSheet": title, "取消" (alertButton0), one button per platform in the list's order;
//   "shareConfirm": the platform's name, the content's text and link, "取消" (alertButton0),
//   "发送" (alertButton1: success) and "发送失败" (alertButton2: failure).
namespace ShareSheet {

// Makes this the sheet ShareService::showShareActionSheet shows.
void install();

} // namespace ShareSheet
