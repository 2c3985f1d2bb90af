#pragma once
// What a screen hands to the payment screen when it opens it: the way in and its items.
#include "core/base/CommandModel.h"

#include <QSharedPointer>
#include <QString>

struct PaymentOpening
{
    bool isShopCar = false;               // the ticked cart rows (AppDelegate's arrayShopCarSelect)
    bool isOrder = false;                 // an unpaid order (its items in AppDelegate's arrayOrders)
    QString strShopPrice;                 // the amount to pay, a decimal number in text
    QSharedPointer<CommandModel> model;   // the one showing ordered at once
    QString orderId;                      // an unpaid order's id and number
    QString orderNum;
};
