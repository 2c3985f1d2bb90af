#pragma once

#include <QString>

// A user as the server describes it; every field starts unset (null).
struct UserModel
{
    QString app_key;
    QString credits;
    QString imageUrl;
    QString imeis;
    QString imgUrl;
    QString isAccoutChecker;
    QString locationId;
    QString phone;
    QString pwd;
    QString rankId;
    QString regeistTime;
    QString type;
    QString userId;
    QString userName;
    QString veriCode;
};
