/*
 * Builds the confirm texts for deleting a record, choosing between a sentence that names it and a
 * fixed one that does not. Four of the questions only hand their key, Chinese sentence and
 * fallback to one shared function, which trims the name and makes the choice. The ledger and debt
 * questions show two values, so they test both and call composeSentence themselves.
 */
#include "core/localization/record_delete_question.h"

#include "core/localization/composed_sentence.h"

QString recordDeleteQuestion(const QString &key, const QString &chinese, const QString &name, const QString &unnamed)
{
    // A name of blanks only counts as none and gives `unnamed`, while " iPhone 13 Pro " is passed
    // on as "iPhone 13 Pro".
    const QString shown = name.trimmed();
    if (shown.isEmpty())
        return unnamed;
    return composeSentence(key, chinese, {{.name = QStringLiteral("name"), .text = shown, .ownRun = true}});
}

QString productDeleteQuestion(const QString &name)
{
    return recordDeleteQuestion(QStringLiteral("sentence.deleteProductNamed"),
                                QStringLiteral("确定要删除「{name}」吗？删除后无法恢复。"), name,
                                QStringLiteral("确定要删除这个商品吗？删除后无法恢复。"));
}

QString newPhoneUnitDeleteQuestion(const QString &imei, const QString &unnamed)
{
    // The IMEI takes the {name} place; a blank one gives the caller's `unnamed`.
    return recordDeleteQuestion(QStringLiteral("sentence.deleteNewPhoneUnitNamed"),
                                QStringLiteral("确定要删除全新机「{name}」吗？删除后无法恢复。"), imei, unnamed);
}

QString customerDeleteQuestion(const QString &name)
{
    return recordDeleteQuestion(QStringLiteral("sentence.deleteCustomerNamed"),
                                QStringLiteral("确定删除客户「{name}」吗？删除后不可恢复。"), name,
                                QStringLiteral("确定删除该客户吗？删除后不可恢复。"));
}

QString supplierDeleteQuestion(const QString &name)
{
    return recordDeleteQuestion(QStringLiteral("sentence.deleteSupplierNamed"),
                                QStringLiteral("确定删除供应商「{name}」吗？"), name,
                                QStringLiteral("确定删除该供应商吗？"));
}

QString ledgerRecordDeleteQuestion(const QString &category, bool standardCategory, const QString &amount)
{
    // Both values must be there: a category with a blank amount already gets the plain sentence,
    // so no half-filled one is shown.
    if (category.trimmed().isEmpty() || amount.trimmed().isEmpty())
        return QStringLiteral("确定删除这条记账记录吗？");
    return composeSentence(
        QStringLiteral("sentence.deleteLedgerRecordNamed"), QStringLiteral("确定删除记账记录「{category} {amount}」吗？"),
        {{.name = QStringLiteral("category"), .text = category.trimmed(), .clientWords = standardCategory,
          .ownRun = true},
         {.name = QStringLiteral("amount"), .text = amount.trimmed(), .ownRun = true}});
}

QString debtDeleteQuestion(const QString &customer, const QString &amount)
{
    if (customer.trimmed().isEmpty() || amount.trimmed().isEmpty())
        return QStringLiteral("删除后无法恢复，确定删除该欠款记录？");
    // The part names match the placeholders of the sentence, {name} and {amount}; the amount
    // stands outside the quotation marks.
    return composeSentence(QStringLiteral("sentence.deleteDebtNamed"),
                           QStringLiteral("删除后无法恢复，确定删除「{name}」{amount} 的欠款记录？"),
                           {{.name = QStringLiteral("name"), .text = customer.trimmed(), .ownRun = true},
                            {.name = QStringLiteral("amount"), .text = amount.trimmed(), .ownRun = true}});
}
