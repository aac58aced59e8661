#include "features/inventory/operation/inventory_operation_state.h"

#include "core/product/search_matcher.h"

InventoryTextValue::InventoryTextValue(QString initial, QObject *parent)
    : QObject(parent)
    , m_text(std::move(initial))
{
}

void InventoryTextValue::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged(m_text);
}

void bindLineEdit(QLineEdit *edit, InventoryTextValue *value)
{
    edit->setText(value->text());
    QObject::connect(edit, &QLineEdit::textEdited, value, &InventoryTextValue::setText);
    QObject::connect(value, &InventoryTextValue::textChanged, edit, [edit](const QString &text) {
        if (edit->text() != text)
            edit->setText(text);
    });
}

InventoryOperationState::InventoryOperationState(QObject *parent)
    : QObject(parent)
    , name(text())
    , brand(text())
    , model(text())
    , color(text())
    , storage(text())
    , condition(text())
    , imei(text())
    , battery(text())
    , description(text())
    , notes(text())
    , remark(text())
    , costPrice(text())
    , peerPrice(text())
    , retailPrice(text())
    , quantity(text(QStringLiteral("1")))
    , productId(text())
    , salePrice(text())
    , categorySearch(text())
    , customerName(text(QStringLiteral("散客")))
    , customerPhone(text())
    , customerAddress(text())
    , extraCost(text())
    , extraCostDescription(text())
    , saleRemark(text())
    , newPhoneSearch(text())
{
}

InventoryOperationState::~InventoryOperationState() = default;

InventoryTextValue *InventoryOperationState::text(const QString &initial)
{
    return new InventoryTextValue(initial, this);
}

void InventoryOperationState::update(const std::function<void()> &change)
{
    if (change)
        change();
    Q_EMIT changed();
}

QList<InventoryTextValue *> InventoryOperationState::entryFormControllers() const
{
    return {name, brand, model, color, storage, condition, imei, battery, description, notes, remark, costPrice,
            peerPrice, retailPrice, quantity};
}

InventoryTextValue *InventoryOperationState::specControllerFor(const QString &rowId)
{
    auto it = specControllers.find(rowId);
    if (it == specControllers.end())
        it = specControllers.insert(rowId, text());
    return it.value();
}
