/*
 * Turns a failed submission into an error code, a readable message and finally an alert. The
 * exception is first split into payload, message and plain text, and the lookups try these in that
 * order, from the most structured to the least. The payload is searched recursively through its
 * usual wrapper keys, while plain text only serves to spot the no-permission code. The permission
 * check combines both lookups and decides which title and text the alert shows.
 */
#include "features/inventory/presentation/inventory_entry_errors.h"

#include "core/network/api_exception.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_confirm_dialog.h"
#include "features/inventory/presentation/inventory_operation_page.h"
#include "features/inventory/presentation/inventory_operation_state.h"

#include <QRegularExpression>

#include <optional>

namespace {
namespace inventory_entry_errors {

// Counted from 0, depths 0 to 4 are read and depth 5 gives up, which bounds the recursion on
// deeply nested payloads.
constexpr int maxDepth = 5;
const QString noPermissionCode = QStringLiteral("NO_PERMISSION");

// A missing key, a JSON null and the literal text "null" all count as absent, so the callers go on
// to their next key.
QString meaningfulText(const json::value *value)
{
    if (!value || value->is_null())
        return {};
    const QString text = valueText(*value).trimmed();
    return text == QLatin1String("null") ? QString() : text;
}

// Payload and message are filled only for an ApiException; other exceptions provide the text
// alone.
struct Candidates {
    std::optional<json::value> payload;
    std::optional<QString> message;
    QString text;
};

// An exception_ptr can be inspected only by throwing it again. ApiException is caught first so
// that its payload is kept, and a null pointer or a foreign exception type yields empty
// candidates.
Candidates candidatesOf(std::exception_ptr error)
{
    Candidates candidates;
    if (!error)
        return candidates;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &api) {
        candidates.payload = api.payload();
        candidates.message = api.message();
        candidates.text = api.toString();
    } catch (const std::exception &other) {
        candidates.text = QString::fromUtf8(other.what());
    } catch (...) {
    }
    return candidates;
}

} // namespace inventory_entry_errors
} // namespace

// Searches depth first and returns the first hit. The keys of an object are tried before its
// wrappers, so an outer code wins over a nested one: {"data":{"code":"X"}} gives X only because
// the outer object has no code.
QString InventoryEntryErrors::findCode(const json::value &value, int depth)
{
    if (value.is_null() || depth >= inventory_entry_errors::maxDepth)
        return {};
    if (value.is_object()) {
        const json::object &map = value.as_object();
        for (const char *key : {"error_code", "errorCode", "code"}) {
            const QString text = inventory_entry_errors::meaningfulText(map.if_contains(key));
            if (!text.isEmpty())
                return text;
        }
        // Only these wrapper keys are followed; a code under any other key is not found.
        for (const char *key : {"data", "result", "payload", "response"}) {
            if (const json::value *nested = map.if_contains(key)) {
                const QString found = findCode(*nested, depth + 1);
                if (!found.isEmpty())
                    return found;
            }
        }
        return {};
    }
    if (value.is_array()) {
        for (const json::value &element : value.as_array()) {
            const QString found = findCode(element, depth + 1);
            if (!found.isEmpty())
                return found;
        }
        return {};
    }
    // A bare value counts only if it contains the no-permission code, and then exactly that code
    // is returned: "denied: NO_PERMISSION" gives NO_PERMISSION, while "timeout" gives nothing.
    return valueText(value).trimmed().contains(inventory_entry_errors::noPermissionCode)
               ? inventory_entry_errors::noPermissionCode
               : QString();
}

// Walks the payload in the same way as findCode, but a bare value is itself the message and is
// returned whole. An array of strings thus gives its first non-empty string.
QString InventoryEntryErrors::findMessage(const json::value &value, int depth)
{
    if (value.is_null() || depth >= inventory_entry_errors::maxDepth)
        return {};
    if (value.is_object()) {
        const json::object &map = value.as_object();
        for (const char *key : {"message", "msg", "error"}) {
            const QString text = inventory_entry_errors::meaningfulText(map.if_contains(key));
            if (!text.isEmpty())
                return text;
        }
        for (const char *key : {"data", "result", "payload", "response"}) {
            if (const json::value *nested = map.if_contains(key)) {
                const QString found = findMessage(*nested, depth + 1);
                if (!found.isEmpty())
                    return found;
            }
        }
        return {};
    }
    if (value.is_array()) {
        for (const json::value &element : value.as_array()) {
            const QString found = findMessage(element, depth + 1);
            if (!found.isEmpty())
                return found;
        }
        return {};
    }
    return valueText(value);
}

QString InventoryEntryErrors::sanitize(const QString &input)
{
    static const QRegularExpression apiPrefix(QStringLiteral(R"(^ApiException(?:\s*\(\d+\))?:\s*)"));
    static const QRegularExpression plainPrefix(QStringLiteral(R"(^Exception:\s*)"));
    static const QRegularExpression clientPrefix(QStringLiteral(R"(^(?:DioException|DioError|HttpException)\s*(?:\[[^\]]*\])?:\s*)"));
    static const QRegularExpression blanks(QStringLiteral(R"(\s+)"));
    QString text = input.trimmed();
    if (text.isEmpty() || text == QLatin1String("null"))
        return {};
    // Repeats until nothing changes, because prefixes can be stacked. "Exception:
    // ApiException(500): timeout" loses the first prefix in round one and the second in round two,
    // and round three finds "timeout" unchanged and stops.
    for (QString before; before != text;) {
        before = text;
        text.remove(apiPrefix);
        text.remove(plainPrefix);
        text.remove(clientPrefix);
        text = text.trimmed();
    }
    text = text.replace(blanks, QStringLiteral(" ")).trimmed();
    // The bare code passes through unchanged so that message can recognize it and move on to the
    // next candidate.
    if (text == inventory_entry_errors::noPermissionCode)
        return text;
    return sanitizeUserFacingMessage(text, QStringLiteral("操作失败，请稍后重试"));
}

// The payload can yield any code, while the two text sources can yield only the no-permission
// code.
QString InventoryEntryErrors::code(std::exception_ptr error)
{
    const inventory_entry_errors::Candidates candidates = inventory_entry_errors::candidatesOf(error);
    if (candidates.payload) {
        const QString found = findCode(*candidates.payload);
        if (!found.isEmpty())
            return found;
    }
    if (candidates.message) {
        // Wrapped as a JSON string so that findCode treats it as a bare value and runs its
        // substring test.
        const QString found = findCode(json::value(toJsonString(*candidates.message)));
        if (!found.isEmpty())
            return found;
    }
    return findCode(json::value(toJsonString(candidates.text)));
}

// Collects the candidates from most to least specific and returns the first that still says
// something after cleaning. The raw code is skipped because it is no text for a user; with nothing
// left the result is empty.
QString InventoryEntryErrors::message(std::exception_ptr error)
{
    const inventory_entry_errors::Candidates candidates = inventory_entry_errors::candidatesOf(error);
    QStringList texts;
    if (candidates.payload)
        texts << findMessage(*candidates.payload);
    if (candidates.message)
        texts << *candidates.message;
    texts << candidates.text;
    for (const QString &candidate : std::as_const(texts)) {
        const QString cleaned = sanitize(candidate);
        if (!cleaned.isEmpty() && cleaned != inventory_entry_errors::noPermissionCode)
            return cleaned;
    }
    return {};
}

// The code decides first. The phrases below catch errors that state the missing permission in
// words but carry no code.
bool InventoryEntryErrors::isNoPermission(std::exception_ptr error)
{
    if (code(error) == inventory_entry_errors::noPermissionCode)
        return true;
    const QString text = message(error);
    return text.contains(QStringLiteral("无操作权限")) || text.contains(QStringLiteral("没有入库权限"))
           || text.contains(QStringLiteral("无入库权限"));
}

// Picks title and text, stores the text on the page and then waits for the alert to be closed.
QCoro::Task<void> InventoryEntryErrors::showSubmitError(QPointer<InventoryOperationPage> page, std::exception_ptr error)
{
    if (!page)
        co_return;
    QString title;
    QString content;
    if (isNoPermission(error)) {
        title = page->translate(QStringLiteral("inventory.entry.noPermissionTitle"), QStringLiteral("无操作权限"));
        const QString fallback =
            page->translate(QStringLiteral("inventory.entry.noPermissionContent"), QStringLiteral("您没有入库权限，请联系店主开通"));
        const QString said = userFacingErrorMessage(error, fallback);
        // The server's text is replaced by the fallback if it is empty, is the raw code or merely
        // repeats the title.
        content = !said.isEmpty() && said != inventory_entry_errors::noPermissionCode && said != title ? said : fallback;
    } else {
        title = page->translate(QStringLiteral("inventory.entry.failedTitle"), QStringLiteral("入库失败"));
        content = userFacingErrorMessage(error, page->translate(QStringLiteral("inventory.entry.failedFallback"),
                                                                QStringLiteral("请稍后重试")));
    }
    // Stored before the alert opens, so the page already holds the text while the dialog is up.
    // The page is not used after the wait, so it needs no second check.
    page->state().update([&] { page->state().inlineMessage = content; });
    const QString known = page->translate(QStringLiteral("inventory.entry.known"), QStringLiteral("知道了"));
    auto dialog = showAppAlertDialog(page, known, content, title);
    co_await std::move(dialog);
}
