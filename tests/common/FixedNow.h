#pragma once
// The day and time every test treats as now. The stand-in server and the app's Clock both take
// it, so that the demo's dates, the showings still to come and the order numbers are the same at
// any hour and on any date.
#include <QDateTime>
#include <QString>

namespace FixedNow {

// A Saturday afternoon: that day's 10:00 and 14:30 showings are over, the 19:30 and 21:00 ones
// still to come.
inline QDateTime moment() { return QDateTime(QDate(2026, 12, 12), QTime(15, 0)); }

// "yyyy-MM-dd" of the day offsetDays after the fixed one.
inline QString day(int offsetDays = 0) { return moment().date().addDays(offsetDays).toString(QStringLiteral("yyyy-MM-dd")); }

// The stand-in server's "--today" value.
inline QString serverOption() { return moment().toString(QStringLiteral("yyyy-MM-ddTHH:mm")); }

} // namespace FixedNow
