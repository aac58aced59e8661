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
    using TextPromptFunction = std::function<std::optional<QString>(InventoryOperationPage &, const EntryTextPrompt &)>;
    // (page, question) -> true only for "删除".
    using ConfirmFunction = std::function<bool(InventoryOperationPage &, const QString &)>;
    static void setPromptsForTesting(TextPromptFunction text, ConfirmFunction confirm);
    // The two prompts, shared with the attribute maintenance of the stock-in forms.
    static std::optional<QString> askText(InventoryOperationPage &page, const EntryTextPrompt &prompt);
    static bool confirm(InventoryOperationPage &page, const QString &question);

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
