#pragma once
// The parameters of one builder request: the auth block and the action's own fields ("info").
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <optional>

using StringPairs = QList<QPair<QString, QString>>;

// The ten auth pairs sent with every builder request, built anew each time.
class RequestAuthBlock
{
public:
    static StringPairs make();
};

struct RequestEnvelope
{
    StringPairs auth;
    std::optional<StringPairs> info;  // absent: the builder passed no fields at all
    StringPairs bare;                 // fields of the one builder that sends no envelope

    QVariantMap toVariantMap() const;
};
