/*
 * Maps one order item onto the numbered fields of a CommandModel, each read as its described text,
 * with the card id taken from the nested smartCard object.
 */
#include "core/payment/OrderDetailModel.h"

#include "core/base/Values.h"

QSharedPointer<CommandModel> OrderDetailModel::commandModel(const QVariant &item)
{
    const auto field = [&item](const char *key) { return Values::describe(Values::value(item, QLatin1String(key))); };
    auto model = QSharedPointer<CommandModel>::create();
    model->command1 = field("programeid");
    model->command2 = field("castdate");
    model->command3 = field("castnum");
    model->command4 = Values::describe(Values::value(Values::value(item, QStringLiteral("smartCard")), QStringLiteral("id")));
    model->command5 = field("price");
    model->command8 = field("channel");
    model->command9 = field("name");
    model->command10 = field("orderdetailid");
    model->command11 = field("cityId");
    const QVariant picture = Values::value(item, QStringLiteral("movieImgUrl"));
    // A poster address that is not text, such as null or a number, gives an empty address rather
    // than its described form.
    model->setImageUrlText(picture.metaType().id() == QMetaType::QString ? picture.toString() : QString());
    return model;
}
