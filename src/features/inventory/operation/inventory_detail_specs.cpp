#include "features/inventory/operation/inventory_detail_specs.h"

#include "core/product/product_display.h"
#include "core/utils/date_text.h"
#include "features/inventory/operation/inventory_record_rules.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

namespace {
namespace inventory_detail_specs {

struct SemanticGroup {
    const char *key;
    std::initializer_list<const char *> labels;
};

const SemanticGroup semanticGroups[] = {
    {"model", {"型号", "机型"}},
    {"color", {"颜色"}},
    {"storage", {"存储", "内存", "容量"}},
    {"battery", {"电池健康度", "电池健康", "电池"}},
    {"condition", {"成色"}},
    {"brand", {"品牌"}},
    {"category", {"分类", "子分类", "类别"}},
    {"network", {"网络制式", "网络"}},
    {"version", {"版本"}},
    {"imei", {"imei", "串号", "串码", "imei/条码", "imei条码"}},
    {"serial_number", {"序列号", "serialnumber"}},
    {"quantity", {"库存", "库存数", "库存数量", "当前库存", "数量"}},
    {"supplier", {"供应商"}},
    {"inbound_time", {"入库时间", "创建时间", "添加时间", "录入时间", "库存时间"}},
    {"inbound_operator", {"入库员", "入库人员", "入库人", "操作员", "录入员"}},
};

const QSet<QString> &hiddenRawKeys()
{
    static const QSet<QString> keys = {
        "id", "store_id", "user_id", "product_id", "supplier_id", "supplier_name", "operator", "operator_id",
        "operator_name", "status", "type", "images", "image", "photos", "quantity", "cost", "cost_price",
        "retail_price", "wholesale_price", "transfer_price", "barcode", "bar_code", "created_at", "updated_at",
        "custom_specs", "customspecs", "specs", "specifications", "attributes", "formattedspecs", "productspecs",
    };
    return keys;
}

// Rows that mean the same thing are kept once: the first one wins.
class RowCollector
{
public:
    void add(const QString &label, const QString &value)
    {
        const QString text = value.trimmed();
        if (text.isEmpty() || text == QLatin1String("null"))
            return;
        const QString key = inventory_operation::inventorySpecSemanticKey(label);
        if (key.isEmpty() || m_seen.contains(key))
            return;
        m_seen.insert(key);
        m_rows.append({label, text});
    }
    QList<inventory_operation::DetailSpecRow> rows() const { return m_rows; }

private:
    QSet<QString> m_seen;
    QList<inventory_operation::DetailSpecRow> m_rows;
};

} // namespace inventory_detail_specs
} // namespace

namespace inventory_operation {

QString inventorySpecSemanticKey(const QString &label)
{
    static const QRegularExpression separators(QStringLiteral("[:：\\s_\\-]+"));
    QString normalized = label.trimmed().toLower();
    normalized.remove(separators);
    if (normalized.isEmpty())
        return {};
    for (const auto &group : inventory_detail_specs::semanticGroups) {
        for (const char *text : group.labels) {
            if (normalized == QString::fromUtf8(text))
                return QString::fromLatin1(group.key);
        }
    }
    return normalized;
}

QString maskImei(const json::value *value)
{
    const QString text = value ? valueText(*value).trimmed() : QString();
    if (text.isEmpty() || text == QLatin1String("null"))
        return {};
    return text.size() > 4 ? QStringLiteral("****") + text.right(4) : text;
}

QString formatNewPhoneInboundTime(const QString &value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("null"))
        return {};
    QString iso = trimmed;
    iso.replace(QLatin1Char('/'), QLatin1Char('-'));
    const qsizetype blank = iso.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        iso[blank] = QLatin1Char('T');
    QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return trimmed;
    if (parsed.timeSpec() != Qt::LocalTime)
        parsed = parsed.toLocalTime();
    return minuteText(parsed);
}

QList<DetailSpecRow> detailSpecs(const json::object &product)
{
    inventory_detail_specs::RowCollector rows;
    for (const ProductSpecification &spec : extractExistingProductSpecifications(product)) {
        const QString fieldKey = productSpecificationFieldKey(spec.name);
        if (fieldKey == QLatin1String("product_name") || fieldKey == QLatin1String("brand")
            || fieldKey == QLatin1String("model"))
            continue;
        if (isProductSpecContainerKey(spec.rawKey) || isProductSpecContainerKey(spec.name))
            continue;
        if (inventory_detail_specs::hiddenRawKeys().contains(spec.rawKey.trimmed().toLower()))
            continue;
        QString value = spec.initialValue;
        if (spec.fieldKey == QLatin1String("battery") && !value.trimmed().isEmpty()
            && !value.trimmed().endsWith(QLatin1Char('%')))
            value = value.trimmed() + QLatin1Char('%');
        rows.add(spec.name, value);
    }
    rows.add(QStringLiteral("入库员"),
             firstNonEmptyText(product, {"inventory_operator_name", "operator_name", "operator"},
                               EmptyTexts::blankOrNull));
    rows.add(QStringLiteral("供应商"), firstNonEmptyText(product, {"supplier_name"}, EmptyTexts::blankOrNull));
    const auto imei = product.find("imei");
    rows.add(QStringLiteral("IMEI"), maskImei(imei == product.end() ? nullptr : &imei->value()));
    rows.add(QStringLiteral("入库时间"),
             formatNewPhoneInboundTime(firstNonEmptyText(product,
                                                         {"inventory_date_formatted", "inventory_date", "inbound_time",
                                                          "created_at_formatted", "created_at"},
                                                         EmptyTexts::blankOrNull)));
    rows.add(QStringLiteral("备注"), firstNonEmptyText(product, {"remark", "notes", "note"}, EmptyTexts::blankOrNull));
    return rows.rows();
}

} // namespace inventory_operation
