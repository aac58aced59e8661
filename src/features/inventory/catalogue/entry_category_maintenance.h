// Category maintenance on the stock-in page: the name dialog for a new brand or model or a new name, the delete
// confirmation, the requests, and the forced reload that brings the changed category to the front. The dialogs go
// through replaceable prompts so tests answer them.
#pragma once

#include "core/utils/json_value.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class InventoryOperationPage;

struct EntryTextPrompt {
    QString title;
    QString hint;
    QString initialText;
    QString confirmLabel;
    QString extraLabel; // a read-only line above the field, shown when both are non-empty
    QString extraValue;
};

class EntryCategoryMaintenance
{
public:
    EntryCategoryMaintenance() = delete;

    // (page, prompt) -> the trimmed text, or none when cancelled.
    using TextPromptFunction =
        std::function<QCoro::Task<std::optional<QString>>(QPointer<InventoryOperationPage>, EntryTextPrompt)>;
    // (page, question) -> true only for "删除".
    using ConfirmFunction = std::function<QCoro::Task<bool>(QPointer<InventoryOperationPage>, QString)>;
    // Empty functions bring back the dialogs.
    static void setPromptsForTesting(TextPromptFunction text, ConfirmFunction confirm);
    // The two prompts, shared with the attribute maintenance of the stock-in forms. They are awaited, without a
    // nested event loop: the caller checks its page again after the wait.
    static QCoro::Task<std::optional<QString>> askText(QPointer<InventoryOperationPage> page, EntryTextPrompt prompt);
    static QCoro::Task<bool> confirm(QPointer<InventoryOperationPage> page, QString question);
    // The dialogs themselves: a title, the read-only line when both its texts are set, one text field (the hint,
    // the initial text, focused), "取消" and the confirm label (enabled only while the trimmed text is not
    // blank); Return answers as the confirm button does. "确认删除" with the question, "取消" and "删除". Escape,
    // a press outside and "取消" answer none or false.
    static QCoro::Task<std::optional<QString>> showTextDialog(QPointer<InventoryOperationPage> page, EntryTextPrompt prompt);
    static QCoro::Task<bool> showConfirmDialog(QPointer<InventoryOperationPage> page, QString question);

    static QCoro::Task<void> showCategoryDialog(QPointer<InventoryOperationPage> page, bool isMain,
                                                std::optional<json::object> editing = std::nullopt);
    static QCoro::Task<void> saveCategory(QPointer<InventoryOperationPage> page, std::optional<json::object> editing,
                                          bool isMain, QString name);
    static QCoro::Task<void> confirmDelete(QPointer<InventoryOperationPage> page, bool isMain, json::object category);
    static QCoro::Task<void> reloadWithFocus(QPointer<InventoryOperationPage> page, QString childId, QString childName,
                                             QString groupId, QString groupName);
    // The id of a new category in an add reply: innermost `data`, then the top level; "" when none.
    static QString extractCategoryId(const json::object &reply);
};
