// Reading a failed stock-in: the backend's error code and message searched in the reply (a few levels of `data`,
// `result`, `payload` and `response` deep), the message cleaned of technical prefixes, the no-permission test,
// and the two dialogs that report a failure ("无操作权限" and "入库失败").
#pragma once

#include "core/utils/json_value.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>

class InventoryOperationPage;

class InventoryEntryErrors
{
public:
    InventoryEntryErrors() = delete;

    // The backend's error code ("" when none): the payload, then the message of an ApiException, then the
    // error's text.
    static QString code(std::exception_ptr error);
    // The sentence to show ("" when none): the payload's message, the exception's message, then its text; the
    // bare code "NO_PERMISSION" never counts.
    static QString message(std::exception_ptr error);
    static bool isNoPermission(std::exception_ptr error);

    // Searches below `value` (depth 5 and deeper is never read).
    static QString findCode(const json::value &value, int depth = 0);
    static QString findMessage(const json::value &value, int depth = 0);
    // Trimmed, technical prefixes removed, white space runs made one blank, then the user-facing cleaning.
    static QString sanitize(const QString &text);

    // The no-permission alert or the failure alert; the alert's text also becomes the inline message.
    static QCoro::Task<void> showSubmitError(QPointer<InventoryOperationPage> page, std::exception_ptr error);
};
