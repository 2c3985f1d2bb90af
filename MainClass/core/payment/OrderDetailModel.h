#pragma once
// One showing of an order as the orders lists give it: the server's dictionary. Its keys:
// "name", "programeid", "orderdetailid", "cityName", "cityId", "smartCard" ({"id", "discribe"}
// of the card it plays on), "movieImgUrl", "castdate", "castnum", "channelNumber", "channel",
// "odprice" (its price in yuan, shown) and "price" (its price, handed on for payment).
#include "core/base/CommandModel.h"

#include <QSharedPointer>
#include <QVariant>

class OrderDetailModel
{
public:
    OrderDetailModel() = delete;

    // The item as the payment screen takes it: each field "%@" of the item's value
    // (command1 programeid, command2 castdate, command3 castnum, command4 the card's id,
    // command5 price, command8 channel, command9 name, command10 orderdetailid, command11
    // cityId), and the poster address as the text it is.
    static QSharedPointer<CommandModel> commandModel(const QVariant &item);
};
