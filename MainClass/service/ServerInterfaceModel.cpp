#include "service/ServerInterfaceModel.h"

ServerInterfaceModel::ServerInterfaceModel(const QString &key, int method, int retry)
    : keyString(key), requestMethod(method), retryNumber(retry)
{
}

ServerInterfaceModel ServerInterfaceModel::initWithOpt(const QString &o, int method, int retry)
{
    ServerInterfaceModel model;
    model.opt = o;
    model.requestMethod = method;
    model.retryNumber = retry;
    return model;
}

ServerInterfaceModel::~ServerInterfaceModel() = default;
