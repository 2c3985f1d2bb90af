#pragma once
// The dialogs through which the user answers the QQ login and Sina Weibo user-information
// stand-ins in the running app: an alert over the active window with a text field for the access
// token or uid.
//
// QQ ("qqLoginDialog"):    0 "取消" (not completed), 1 "授权" (completed with the field's text,
//                          which may be empty), 2 "无网络" (no network).
// Sina ("sinaLoginDialog"): 0 "取消" (the call fails), 1 "授权" (succeeds with the field's uid).
// The buttons are "alertButton<index>", the field "alertTextField0" (AlertView).
#include <QString>

namespace SocialLoginDialogs {

// What the dialogs offer first: an access token and a uid of their own, made at random once per
// data folder (kept in the preferences), so that a new user who authorises gets a new social
// account to bind instead of somebody else's. The stand-in server's README names the ids its demo
// account is bound to.
QString qqToken();
QString sinaUid();

// Makes QQLogin and ShareService ask with these dialogs.
void install();

} // namespace SocialLoginDialogs
