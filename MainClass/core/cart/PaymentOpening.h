#pragma once
// What a screen hands to the payment screen when it opens it: the way in and one order, its
// items and its amount due in whole cents.
#include "core/base/CommandModel.h"
#include "core/base/Money.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <optional>

struct PaymentOpening
{
    bool isShopCar = false;                        // the ticked cart rows
    bool isOrder = false;                          // an unpaid order
    QList<QSharedPointer<CommandModel>> items;     // the showings of the order
    std::optional<Money::Cents> amountDue;         // none when it could not be read
    QSharedPointer<CommandModel> model;            // the one showing ordered at once
    QString orderId;                               // an unpaid order's id and number
    QString orderNum;
    bool carriesCoupon = false;                    // the unpaid order has a coupon on it already
};
