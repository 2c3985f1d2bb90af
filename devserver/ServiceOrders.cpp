// Orders, coupons and the payment roads.
#include "Service.h"

Reply Service::addOrder(const Call &) { return jsonReply(result(-1, "暂未开放")); }
Reply Service::ordersByStatus(const Call &) { return jsonReply(result(-1, "暂未开放")); }
Reply Service::empowerPayZero(const Call &) { return textReply("{\"code\":1}"); }
Reply Service::alipayTrade(const Call &) { return textReply("{\"errCode\":-1}"); }
Reply Service::purchaseReceiver(const Call &) { return textReply("{\"errCode\":-1}"); }
Reply Service::servletCallback(const Call &) { return jsonReply(result(0, "")); }
Reply Service::evcnList(const Call &) { return jsonReply(result(-1, "暂未开放")); }
Reply Service::evcnRecharge(const Call &) { return jsonReply(Json::object({{"msgStatus", -1}})); }
Reply Service::evcnSpend(const Call &) { return jsonReply(result(-1, "暂未开放")); }
Reply Service::orderCancel(const Call &) { return jsonReply(result(-1, "暂未开放")); }
Reply Service::alipayNotify(const Call &) { return textReply("fail"); }
Reply Service::unionpaySettle(const Call &) { return jsonReply(result(-1, "暂未开放")); }
