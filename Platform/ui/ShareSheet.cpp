/*
 * Installs a presenter into ShareService that shows two alerts in turn: a picker listing the
 * platforms in the share list, then a confirmation of what would be sent to the one picked. The
 * button clicked on the confirmation becomes the outcome passed to the result callback. Leaving
 * the picker without a platform reports a cancel for the list's first platform.
 */
#include "Platform/ui/ShareSheet.h"

#include "Platform/ui/AlertView.h"
#include "Platform/core/ShareService.h"

#include <QPointer>
#include <QWidget>

namespace {

using Result = ShareService::ShareResult;

void confirm(QWidget *host, int platform, const ShareService::ShareContent &content, const Result &result)
{
    QString text = content.content;
    QString link = content.url;
    // A per-platform unit replaces both the text and the link, even when one of its fields is
    // empty.
    if (content.units.contains(platform)) {
        text = content.units.value(platform).content;
        link = content.units.value(platform).url;
    }
    // The link goes on its own line unless it is empty or the text already holds it; text "see L"
    // with link "L" is sent unchanged.
    const QString message = link.isEmpty() || text.contains(link) ? text : text + QStringLiteral("\n") + link;
    auto *alert = new AlertView(ShareService::platformName(platform), message,
                                QStringLiteral("取消"), {QStringLiteral("发送"), QStringLiteral("发送失败")}, host);
    alert->setObjectName(QStringLiteral("shareConfirm"));
    // Index 1 reports success and 2 failure with a message; index 0, and any other index, reports
    // a cancel.
    alert->setClickHandler([platform, result](AlertView *, int index) {
        switch (index) {
        case 1: result(platform, ShareService::ResponseStateSuccess, {}); break;
        case 2: result(platform, ShareService::ResponseStateFail, QStringLiteral("the share was not sent")); break;
        default: result(platform, ShareService::ResponseStateCancel, {}); break;
        }
    });
    alert->show();
}

void present(QObject *container, const QList<int> &shareList, const ShareService::ShareContent &content,
             const ShareService::ShareOptions &options, const Result &result)
{
    auto *host = qobject_cast<QWidget *>(container);
    QStringList names;
    for (int platform : shareList)
        names.append(ShareService::platformName(platform));
    auto *sheet = new AlertView(options.title, QString(), QStringLiteral("取消"), names, host);
    sheet->setObjectName(QStringLiteral("shareSheet"));
    // Guarded so that a host deleted while the picker is open leads to a cancel instead of a
    // confirmation parented to a dead widget; a container that is not a widget also always ends in
    // a cancel.
    QPointer<QWidget> where(host);
    sheet->setClickHandler([where, shareList, content, result](AlertView *, int index) {
        // Button k maps to shareList[k-1]; with list [3, 7], index 2 gives 7, and index 0 or an
        // index past the list gives -1.
        const int platform = index >= 1 ? shareList.value(index - 1, -1) : -1;
        if (platform < 0 || !where) {
            // With an empty list, value(0) reports platform 0.
            result(shareList.value(0), ShareService::ResponseStateCancel, {});
            return;
        }
        confirm(where, platform, content, result);
    });
    sheet->show();
}

} // namespace

void ShareSheet::install()
{
    ShareService::shared().setSheetPresenter(present);
}
