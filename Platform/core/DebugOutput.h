#pragma once
// qDebug() that builds its line only when debug output is on. Qt's own evaluates every argument
// (an answer described as text, a request's URL written out in two forms) and only then drops
// the line when the logging rules turn debug output off (QT_LOGGING_RULES="*.debug=false").
// Here the rule of the default category is asked first. The build puts this header before the
// first line of every file of the app, so each qDebug() line, in either of its forms
// (qDebug() << ... and qDebug("format", ...)), takes it without naming it.
#include <QtCore/qlogging.h>
#include <QtCore/qloggingcategory.h>

#undef qDebug
#define qDebug                                                                                      \
    for (bool corvinaDebugOn = QLoggingCategory::defaultCategory()->isDebugEnabled(); corvinaDebugOn; \
         corvinaDebugOn = false)                                                                    \
    QMessageLogger(QT_MESSAGELOG_FILE, QT_MESSAGELOG_LINE, QT_MESSAGELOG_FUNC).debug
