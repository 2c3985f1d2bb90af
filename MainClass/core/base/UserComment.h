#pragma once

#include <QString>
#include <QVariantMap>

// One programme comment as the server sends it.
struct UserComment
{
    QString comment = QStringLiteral("");
    QString fakeName = QStringLiteral("");
    QString commentid = QStringLiteral("");
    QString postdate = QStringLiteral("");
    QString programeid = QStringLiteral("");
    QString score = QStringLiteral("");
    QVariantMap user;
    QString userid = QStringLiteral("");
};
