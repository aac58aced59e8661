/*
 * Builds the scrollable page that shows one recorded sale: a summary panel, a product card and,
 * when there are any, the product's pictures. The functions in sale_detail turn the sale, product
 * and supplier maps into display text without touching widgets; the builders in sale_detail_view
 * read the page state, call them and lay out the results. An empty string means "nothing to show"
 * along this path, and the row is then dropped. SaleDetailView::build ties the parts together and
 * reads the state once, so a later state change needs a new build.
 */
#include "features/inventory/sales/sale_detail_view.h"

#include "core/product/product_display.h"
#include "core/utils/date_text.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_image_preview.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "features/inventory/detail/product_detail_view.h"
#include "features/inventory/operation/inventory_detail_specs.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/operation/inventory_record_rules.h"
#include "features/inventory/sales/sale_mode_widgets.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <cmath>

using namespace inventory_operation;

namespace {
namespace sale_detail_view {

// Shared by the summary panel and the product card, so that their value columns line up.
constexpr int labelWidth = 92;

// Attribute keys that are bookkeeping, pictures or containers, never a row of the sold product.
const QSet<QString> &hiddenSpecKeys()
{
    // Entries must be in lower case, because summarySpecCells lowers the raw key before the
    // lookup; `customSpecs` is caught by "customspecs".
    static const QSet<QString> keys = {
        QStringLiteral("id"), QStringLiteral("store_id"), QStringLiteral("supplier_id"), QStringLiteral("supplier_name"),
        QStringLiteral("product_id"), QStringLiteral("status"), QStringLiteral("operator"), QStringLiteral("operator_id"),
        QStringLiteral("operator_name"), QStringLiteral("images"), QStringLiteral("image"), QStringLiteral("photos"),
        QStringLiteral("images_json"), QStringLiteral("photo"), QStringLiteral("thumb"), QStringLiteral("created_at"),
        QStringLiteral("updated_at"), QStringLiteral("custom_specs"), QStringLiteral("fieldkey"), QStringLiteral("field_key"),
        QStringLiteral("sourcecategoryid"), QStringLiteral("source_category_id"), QStringLiteral("customspecs"),
        QStringLiteral("specs"), QStringLiteral("specifications"), QStringLiteral("attributes"),
        QStringLiteral("formattedspecs"), QStringLiteral("productspecs")};
    return keys;
}

// Expects the raw key already in lower case. The known product types are translated whatever their
// letter case, and any other value passes through trimmed.
QString specValue(const QString &rawKey, const QString &value, const sale_detail::Translate &tr)
{
    const QString text = value.trimmed();
    if (text.isEmpty() || text == QLatin1String("null"))
        return {};
    if (rawKey == QLatin1String("product_type")) {
        const QString lower = text.toLower();
        if (lower == QLatin1String("new"))
            return tr(QStringLiteral("saleDetailPage.specValue.productType.new"), QStringLiteral("全新"));
        if (lower == QLatin1String("used"))
            return tr(QStringLiteral("saleDetailPage.specValue.productType.used"), QStringLiteral("二手"));
        if (lower == QLatin1String("refurbished"))
            return tr(QStringLiteral("saleDetailPage.specValue.productType.refurbished"), QStringLiteral("翻新"));
    }
    return text;
}

// Rows with a value and a meaning; of the rows meaning the same thing only the first.
class RowCollector
{
public:
    void add(const QString &label, const QString &value)
    {
        // The value is checked before the meaning is recorded. An empty row therefore does not use
        // up its meaning, and a later row with a real value can still take the place.
        const QString shown = value.trimmed();
        if (shown.isEmpty() || shown == QLatin1String("null"))
            return;
        // Labels are compared by meaning and not by wording, so two differently worded labels with
        // the same semantic key give one row. The order of the add calls decides which one stays.
        const QString key = inventorySpecSemanticKey(label);
        if (key.isEmpty() || m_seen.contains(key))
            return;
        m_seen.insert(key);
        m_rows.append({label, shown});
    }
    QList<sale_detail::Row> rows() const { return m_rows; }

private:
    QSet<QString> m_seen;
    QList<sale_detail::Row> m_rows;
};

// Used both for the sale time row and for the comparison in inboundTimeText, so the time compared
// is the one displayed.
QString saleTimeOf(const json::object &sale)
{
    return firstNonEmptyText(sale, {"sale_date", "created_at"}, EmptyTexts::blankOrNull);
}

} // namespace sale_detail_view
} // namespace

namespace sale_detail {

// Missing or unreadable numbers become 0, so a gap in the data simply drops out of the profit sum.
// moneyText does not use this, because it must tell a zero from text.
double parseNumeric(const QString &text)
{
    return parseDoubleText(text).value_or(0.0);
}

// "12.5" becomes "¥12.50". A zero gives "¥0.00" with allowZero and an empty string without it,
// which makes the caller drop the row. Text that is no number is kept: "N/A" becomes "¥N/A", and a
// sign already in front is not doubled.
QString moneyText(const QString &text, bool allowZero)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("null"))
        return {};
    if (const std::optional<double> number = parseDoubleText(trimmed)) {
        if (*number == 0 && !allowZero)
            return {};
        return QStringLiteral("¥") + QString::number(*number, 'f', 2);
    }
    return trimmed.startsWith(QStringLiteral("¥")) ? trimmed : QStringLiteral("¥") + trimmed;
}

// A quantity of 2.0 shows as "2台" and 1.5 as "1.5台" with that unit. Text that does not parse is
// kept, and the unit is added only if it is not already at the end.
QString quantityText(const json::object &record, const QString &unit)
{
    const QString raw =
        firstNonEmptyText(record, {"quantity", "soldQuantity", "sold_quantity", "sale_quantity", "outbound_quantity"},
                          EmptyTexts::blankOrNull);
    if (raw.isEmpty())
        return {};
    // Below 1e18 a whole number fits qlonglong, whose limit is about 9.22e18. Converting a double
    // outside that range is undefined behaviour, hence the separate branch for larger values.
    if (const std::optional<double> number = parseDoubleText(raw)) {
        // A whole number beyond the 64-bit range still shows in plain decimal notation.
        const QString digits = std::floor(*number) != *number ? QString::number(*number, 'g', 15)
                               : std::abs(*number) < 1e18    ? QString::number(static_cast<qlonglong>(*number))
                                                             : QString::number(*number, 'f', 0);
        return digits + unit;
    }
    return raw.endsWith(unit) ? raw : raw + unit;
}

// The price covers the whole sale while the cost is per unit: price 1000, cost 300, quantity 2 and
// extra 50 give 1000 - 600 - 50 = "¥350.00". A missing quantity counts as one unit. A loss keeps
// its minus sign after the currency sign, as in "¥-50.00", and break-even shows as "¥0.00".
QString grossProfitText(const json::object &sale, const json::object &product)
{
    const double price = parseNumeric(firstNonEmptyText(sale, {"sale_price", "total_amount"}, EmptyTexts::blankOrNull));
    const double cost = parseNumeric(firstNonEmptyText(product, {"cost_price", "cost"}, EmptyTexts::blankOrNull));
    const QString quantityRaw = firstNonEmptyText(sale, {"quantity"}, EmptyTexts::blankOrNull);
    const double quantity = quantityRaw.isEmpty() ? 1.0 : parseNumeric(quantityRaw);
    const double extra = parseNumeric(firstNonEmptyText(sale, {"extra_cost"}, EmptyTexts::blankOrNull));
    return moneyText(QString::number(price - cost * quantity - extra, 'f', 2), true);
}

// The order of the add calls is the order on screen. Each figure carries its untranslated key
// along with the label, because figureColour picks the colour from the key.
QList<Figure> summaryFigures(const json::object &sale, const json::object &product, bool canViewCost, const Translate &tr)
{
    QList<Figure> figures;
    const auto add = [&](const QString &key, const QString &fallback, const QString &value, bool emphasised) {
        if (!value.trimmed().isEmpty())
            figures.append({key, tr(key, fallback), value, emphasised});
    };
    add(QStringLiteral("saleDetailPage.fields.quantity"), QStringLiteral("数量"),
        quantityText(sale, tr(QStringLiteral("common.unitTai"), QStringLiteral("台"))), false);
    // The profit needs the same permission as the cost price: with the sale price on the page, the
    // cost could be worked out from it.
    if (canViewCost)
        add(QStringLiteral("saleDetailPage.fields.grossProfit"), QStringLiteral("毛利"), grossProfitText(sale, product), true);
    add(QStringLiteral("saleDetailPage.fields.salePrice"), QStringLiteral("销售价"),
        moneyText(firstNonEmptyText(sale, {"sale_price", "total_amount"}, EmptyTexts::blankOrNull), true), true);
    if (canViewCost)
        add(QStringLiteral("saleDetailPage.fields.costPrice"), QStringLiteral("进货价"),
            moneyText(firstNonEmptyText(product, {"cost_price", "cost"}, EmptyTexts::blankOrNull), true), true);
    // A zero fee is left out, unlike a zero sale price or cost price, which show as "¥0.00".
    add(QStringLiteral("saleDetailPage.fields.extraFee"), QStringLiteral("额外费用"),
        moneyText(firstNonEmptyText(sale, {"extra_cost"}, EmptyTexts::blankOrNull), false), false);
    return figures;
}

QList<Row> summaryRows(const json::object &sale, const Translate &tr)
{
    // The two fallback texts serve as markers for "unknown". The rows below are added only when
    // the seller or customer differs from them.
    const QString notRecorded = tr(QStringLiteral("saleDetailPage.fallbacks.notRecorded"), QStringLiteral("未记录"));
    const QString walkIn = tr(QStringLiteral("saleDetailPage.fallbacks.walkIn"), QStringLiteral("散客"));
    QString seller = firstNonEmptyText(sale, {"sale_operator_name", "operator_name"}, EmptyTexts::blankOrNull);
    if (seller.isEmpty())
        seller = notRecorded;
    QString customer = firstNonEmptyText(sale, {"customer_name"}, EmptyTexts::blankOrNull);
    if (customer.isEmpty())
        customer = walkIn;
    // `notes` leads because it is the key buildSaleRecordSeed writes; the others cover records
    // that did not pass through it.
    const QString notes =
        firstNonEmptyText(sale, {"notes", "sale_notes", "sale_note", "sale_remark", "saleRemark", "sales_notes",
                                 "sales_note",
                             "sales_remark", "outbound_notes", "outbound_note", "outbound_remark", "remark", "memo"}, EmptyTexts::blankOrNull);

    QList<Row> rows;
    const auto add = [&](const QString &key, const QString &fallback, const QString &value) {
        if (!value.trimmed().isEmpty())
            rows.append({tr(key, fallback), value.trimmed()});
    };
    add(QStringLiteral("saleDetailPage.noteLabels.extraCost"), QStringLiteral("额外成本说明"),
        firstNonEmptyText(sale, {"extra_cost_description"}, EmptyTexts::blankOrNull));
    add(QStringLiteral("saleDetailPage.noteLabels.sale"), QStringLiteral("销售备注"), notes);
    if (seller != notRecorded)
        add(QStringLiteral("saleDetailPage.operatorLabels.outbound"), QStringLiteral("销售员"), seller);
    add(QStringLiteral("saleDetailPage.fields.saleTime"), QStringLiteral("销售时间"), sale_detail_view::saleTimeOf(sale));
    // buildSaleRecordSeed names a nameless sale 散客. Comparing the text drops that row too, when
    // `tr` gives the same word, and not just the one for an empty name.
    if (customer != walkIn)
        add(QStringLiteral("saleDetailPage.operatorLabels.customer"), QStringLiteral("客户"), customer);
    return rows;
}

// A missing category is replaced by the word for category, so the line is not empty with the
// default texts. A missing model drops the " / " as well.
QString subtitle(const json::object &product, const Translate &tr)
{
    QString category = firstNonEmptyText(product, {"category_name"}, EmptyTexts::blankOrNull);
    if (category.isEmpty())
        category = tr(QStringLiteral("saleDetailPage.fields.category"), QStringLiteral("分类"));
    const QString model = firstNonEmptyText(product, {"model"}, EmptyTexts::blankOrNull);
    return model.isEmpty() ? category : category + QStringLiteral(" / ") + model;
}

QList<Row> summarySpecCells(const json::object &product, const Translate &tr)
{
    // The display name is the first cell in any case; the attributes follow in the order the
    // extraction gives them.
    QList<Row> cells{{tr(QStringLiteral("saleDetailPage.specMap.productName"), QStringLiteral("商品名称")),
                      getSaleDisplayName(product)}};
    for (const ProductSpecification &spec : extractExistingProductSpecifications(product)) {
        const QString rawKey = spec.rawKey.toLower();
        if (sale_detail_view::hiddenSpecKeys().contains(rawKey))
            continue;
        // Checked by the attribute's name in addition to the raw key above. The name cell is
        // already in place and productRows adds the model itself, so neither is repeated here.
        const QString nameKey = productSpecificationFieldKey(spec.name);
        if (nameKey == QLatin1String("product_name") || nameKey == QLatin1String("brand") || nameKey == QLatin1String("model"))
            continue;
        QString value = sale_detail_view::specValue(rawKey, spec.initialValue, tr);
        if (value.isEmpty())
            continue;
        // "85" becomes "85%", while "85%" stays as it is.
        if (productSpecificationFieldKey(spec) == QLatin1String("battery") && !value.endsWith(QLatin1Char('%')))
            value += QLatin1Char('%');
        cells.append({spec.name, value});
    }
    return cells;
}

// Brings two spellings of one moment to the same text for comparison, without parsing or time zone
// conversion. Slashes become dashes, the first T becomes a blank, and a closing Z goes together
// with its fraction: "T10:20:30.000Z" ends as "10:20:30". A fraction without a Z stays.
QString normalizeTimeValue(const QString &text)
{
    QString value = text.trimmed();
    if (value.isEmpty() || value == QLatin1String("null"))
        return {};
    value.replace(QLatin1Char('/'), QLatin1Char('-'));
    const qsizetype t = value.indexOf(QLatin1Char('T'));
    if (t >= 0)
        value[t] = QLatin1Char(' ');
    static const QRegularExpression zulu(QStringLiteral("(\\.\\d+)?Z$"));
    value.remove(zulu);
    return value.trimmed();
}

// Turns a stored time into local display text with no more precision than the input had. Text that
// cannot be parsed is shown as it came, so the user still sees something.
QString formatInboundTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("null"))
        return {};
    // Text already in display form is returned untouched, which spares it the parsing.
    static const QRegularExpression plain(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}( \\d{2}:\\d{2}(:\\d{2})?)?$"));
    if (plain.match(trimmed).hasMatch())
        return trimmed;
    QString s = trimmed;
    s.replace(QLatin1Char('/'), QLatin1Char('-'));
    QString iso = s;
    // The ISO formats get a T between day and time. `s` keeps the blank, and the patterns further
    // down accept either.
    const qsizetype blank = iso.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        iso[blank] = QLatin1Char('T');
    QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(iso, Qt::ISODate);
    if (!parsed.isValid()) {
        // The ISO formats want two-digit months and days; this accepts a bare day with single
        // digits and sets it to midnight.
        const QDate day = QDate::fromString(iso, QStringLiteral("yyyy-M-d"));
        if (!day.isValid())
            return trimmed;
        parsed = QDateTime(day, QTime(0, 0));
    }
    // Moves a time that carries a Z or an offset to the local zone. A time without one was parsed
    // as local and does not shift.
    parsed = parsed.toLocalTime();
    static const QRegularExpression hasTime(QStringLiteral("[T ]\\d{2}:\\d{2}"));
    static const QRegularExpression hasSeconds(QStringLiteral("[T ]\\d{2}:\\d{2}:\\d{2}"));
    // The parsed value has a time part even if the input had none, so the precision is read from
    // the input text: a bare day gives a day, hours and minutes give minutes, and seconds appear
    // only when they were written.
    if (!hasTime.match(s).hasMatch())
        return dayText(parsed.date());
    return hasSeconds.match(s).hasMatch() ? secondText(parsed) : minuteText(parsed);
}

QString inboundTimeText(const json::object &sale, const json::object &product)
{
    // The sale's own stock-in date goes first, then the product's dedicated date keys. The
    // creation time is a last resort, since it need not be the time of stock-in.
    QString raw = firstNonEmptyText(sale, {"inventory_date"}, EmptyTexts::blankOrNull);
    if (raw.isEmpty())
        raw = firstNonEmptyText(product,
                                {"inventory_date_formatted", "inventory_date", "inbound_time_text", "inbound_time",
                                 "stock_in_time", "stock_in_date", "entry_time", "added_at", "purchase_date"},
                                EmptyTexts::blankOrNull);
    if (raw.isEmpty()) {
        raw = firstNonEmptyText(product, {"created_at_formatted", "created_at"}, EmptyTexts::blankOrNull);
        if (raw.isEmpty())
            return {};
        // A product known only by its creation time at the moment of the sale was created by the sale itself.
        const QString saleTime = sale_detail_view::saleTimeOf(sale);
        // Both sides are normalized so that a T, a slash or a closing Z does not hide a match. The
        // empty result makes RowCollector drop the row.
        if (!saleTime.isEmpty() && normalizeTimeValue(raw) == normalizeTimeValue(saleTime))
            return {};
    }
    return formatInboundTime(raw);
}

// The order of the calls fixes both the order on screen and the winner among rows of equal
// meaning, since RowCollector keeps the first. Model and category therefore take precedence over
// attributes that mean the same.
QList<Row> productRows(const json::object &sale, const json::object &product, const json::object &supplier,
                       const Translate &tr)
{
    sale_detail_view::RowCollector rows;
    rows.add(tr(QStringLiteral("saleDetailPage.specMap.model"), QStringLiteral("型号")),
             firstNonEmptyText(product, {"model"}, EmptyTexts::blankOrNull));
    rows.add(tr(QStringLiteral("saleDetailPage.fields.category"), QStringLiteral("分类")),
             firstNonEmptyText(product, {"category_name"}, EmptyTexts::blankOrNull));
    // Attributes with these meanings are held back here because dedicated rows follow. Added now,
    // they would claim the meaning in RowCollector, and the later rows, with their own sources,
    // would be dropped.
    static const QSet<QString> laterKeys = {QStringLiteral("supplier"), QStringLiteral("inbound_time"),
                                            QStringLiteral("inbound_operator"), QStringLiteral("imei"),
                                            QStringLiteral("serial_number")};
    for (const Row &cell : summarySpecCells(product, tr)) {
        if (!laterKeys.contains(inventorySpecSemanticKey(cell.first)))
            rows.add(cell.first, cell.second);
    }
    rows.add(tr(QStringLiteral("saleDetailPage.specMap.imei"), QStringLiteral("IMEI")),
             firstNonEmptyText(product, {"imei", "device_imei", "serial_number"}, EmptyTexts::blankOrNull));
    // The sale's stock-in person is preferred to the product's. In the product map the generic
    // `operator_name` and `operator` are read as that person too.
    rows.add(tr(QStringLiteral("saleDetailPage.operatorLabels.inbound"), QStringLiteral("入库员")),
             firstNonEmptyText({firstNonEmptyText(sale, {"inventory_operator_name"}, EmptyTexts::blankOrNull),
                                firstNonEmptyText(product, {"inventory_operator_name", "operator_name", "operator"},
                                                  EmptyTexts::blankOrNull)},
                               EmptyTexts::blankOrNull));
    QString supplierName = firstNonEmptyText({firstNonEmptyText(supplier, {"name"}, EmptyTexts::blankOrNull),
                                              firstNonEmptyText(product, {"supplier_name"}, EmptyTexts::blankOrNull)},
                                             EmptyTexts::blankOrNull);
    if (supplierName.isEmpty()) {
        // The product's `supplier` may be plain text instead of a map; it is used when no supplier
        // name was found elsewhere.
        if (const json::value *raw = product.if_contains("supplier"); raw && raw->is_string())
            supplierName = QString::fromUtf8(raw->get_string().data(), static_cast<qsizetype>(raw->get_string().size())).trimmed();
    }
    rows.add(tr(QStringLiteral("saleDetailPage.operatorLabels.supplier"), QStringLiteral("供应商")), supplierName);
    rows.add(tr(QStringLiteral("入库时间"), QStringLiteral("入库时间")), inboundTimeText(sale, product));
    return rows.rows();
}

// The product's own note, kept apart from the sale notes that summaryRows reads from the sale map.
QString productNote(const json::object &product)
{
    return firstNonEmptyText(product, {"remark", "notes", "description"}, EmptyTexts::blankOrNull);
}

} // namespace sale_detail

namespace {
namespace sale_detail_view {

// Matches the end of the translation key, so the colour does not depend on the language.
// summaryPanel asks for emphasised figures alone; a newly emphasised one gets the default dark
// grey until it has a branch here.
QString figureColour(const QString &key)
{
    if (key.endsWith(QLatin1String(".salePrice")))
        return QStringLiteral("#B45309");
    if (key.endsWith(QLatin1String(".costPrice")))
        return QStringLiteral("#DC2626");
    if (key.endsWith(QLatin1String(".grossProfit")))
        return QStringLiteral("#059669");
    return QStringLiteral("#222222");
}

QWidget *summaryPanel(InventoryOperationPage &page, const sale_detail::Translate &tr, QWidget *parent)
{
    const InventoryOperationState &s = page.state();
    QVBoxLayout *rows = nullptr;
    // The card gets no title of its own, as the product name is added below as the heading.
    QWidget *panel = sale_mode_widgets::titledCard(parent, QStringLiteral("saleDetailSummary"), {}, &rows);
    auto *title = new Text(getSaleDisplayName(s.productDetail), panel);
    title->setObjectName(QStringLiteral("saleDetailTitle"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700; color: #1F2937;"));
    rows->addWidget(title);
    const QString sub = sale_detail::subtitle(s.productDetail, tr);
    if (!sub.isEmpty()) {
        auto *line = new Text(sub, panel);
        line->setObjectName(QStringLiteral("saleDetailSubtitle"));
        line->setStyleSheet(QStringLiteral("font-size: 13px; color: #8A8F99;"));
        rows->addWidget(line);
    }
    // The permission is looked up here and handed over as a flag, which keeps summaryFigures free
    // of page and session access.
    const bool canViewCost = InventoryOperationPage::hasPermission("can_view_cost");
    for (const sale_detail::Figure &figure : sale_detail::summaryFigures(s.saleRecord, s.productDetail, canViewCost, tr)) {
        const QString style = figure.emphasised
                                  ? QStringLiteral("font-size: 20px; font-weight: 700; color: %1;").arg(figureColour(figure.key))
                                  : QString();
        QWidget *row = sale_mode_widgets::labelValueRow(panel, figure.label, figure.value, labelWidth, style);
        row->setObjectName(QStringLiteral("saleDetailFigure"));
        rows->addWidget(row);
    }
    for (const sale_detail::Row &line : sale_detail::summaryRows(s.saleRecord, tr)) {
        QWidget *row = sale_mode_widgets::labelValueRow(panel, line.first, line.second, labelWidth);
        row->setObjectName(QStringLiteral("saleDetailSummaryRow"));
        rows->addWidget(row);
    }
    return panel;
}

QWidget *productCard(InventoryOperationPage &page, const sale_detail::Translate &tr, QWidget *parent)
{
    const InventoryOperationState &s = page.state();
    QVBoxLayout *rows = nullptr;
    QWidget *card = sale_mode_widgets::titledCard(parent, QStringLiteral("saleDetailProductCard"),
                                                  tr(QStringLiteral("saleDetailPage.sections.productInfo"),
                                                     QStringLiteral("商品信息")),
                                                  &rows);
    // The tap handler can run long after this function has returned; the QPointer turns null if
    // the page is destroyed first.
    QPointer<InventoryOperationPage> self(&page);
    for (const sale_detail::Row &line : sale_detail::productRows(s.saleRecord, s.productDetail, s.supplierSeed, tr)) {
        // The row is recognised by the meaning of its translated label, so a translation must
        // still map to "imei" for the row to be tappable.
        if (inventorySpecSemanticKey(line.first) != QLatin1String("imei")) {
            QWidget *row = sale_mode_widgets::labelValueRow(card, line.first, line.second, labelWidth);
            row->setObjectName(QStringLiteral("saleDetailProductRow"));
            rows->addWidget(row);
            continue;
        }
        // Created without a parent and handed to tapArea together with the card, unlike the plain
        // rows, which get the card directly.
        QWidget *content = sale_mode_widgets::labelValueRow(nullptr, line.first, line.second, labelWidth,
                                                            QStringLiteral("letter-spacing: 1px;"));
        content->setObjectName(QStringLiteral("saleDetailProductRow"));
        // A copy for the handler, since `line` ends with the loop.
        const QString imei = line.second.trimmed();
        rows->addWidget(sale_mode_widgets::tapArea(card, content, [self, imei] {
            if (!self)
                return;
            sale_mode_widgets::copyToClipboard(imei);
            AppToast::show(self, self->translate(QStringLiteral("saleDetailPage.toast.copied"), QStringLiteral("已复制 IMEI")));
        }, QStringLiteral("saleDetailImeiRow")));
    }
    const QString note = sale_detail::productNote(s.productDetail);
    if (!note.isEmpty()) {
        auto *block = new QWidget(card);
        block->setObjectName(QStringLiteral("saleDetailNoteBlock"));
        block->setAttribute(Qt::WA_StyledBackground, true);
        // The id selector limits the background and rounded corners to the block, so the labels
        // inside do not inherit them.
        block->setStyleSheet(QStringLiteral("#saleDetailNoteBlock { background: #F7F8FA; border-radius: 8px; }"));
        auto *column = new QVBoxLayout(block);
        column->setContentsMargins(10, 8, 10, 8);
        auto *label = new Text(tr(QStringLiteral("saleDetailPage.noteLabels.product"), QStringLiteral("商品备注")), block);
        label->setStyleSheet(QStringLiteral("font-size: 12px; color: #8A8F99;"));
        column->addWidget(label);
        auto *text = new Text(note, block);
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("font-size: 13px; color: #333333;"));
        column->addWidget(text);
        rows->addWidget(block);
    }
    return card;
}

QWidget *imageCard(InventoryOperationPage &page, const QStringList &images, const sale_detail::Translate &tr,
                   QWidget *parent)
{
    QVBoxLayout *rows = nullptr;
    QWidget *card = sale_mode_widgets::titledCard(
        parent, QStringLiteral("saleDetailImages"),
        tr(QStringLiteral("saleDetailPage.sections.images"), QStringLiteral("商品图片")), &rows);
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    QPointer<InventoryOperationPage> self(&page);
    for (int i = 0; i < images.size(); ++i) {
        StableProductImageOptions options;
        options.cacheWidth = 360;
        options.cacheHeight = 360;
        options.borderRadius = 8;
        options.fallbackText = QStringLiteral("图片异常");
        QWidget *picture = ProductDetailView::buildStableProductImage(page, images.at(i), options, nullptr);
        picture->setFixedSize(120, 120);
        // The handler holds its own copy of the list and the index, so the preview opens at the
        // tapped picture with the others at hand.
        QWidget *tile = sale_mode_widgets::tapArea(card, picture, [self, images, i] {
            if (self)
                startDetached(showAppImagePreview(self.data(), images, i), QStringLiteral("sale detail preview"));
        }, QStringLiteral("saleDetailImageTile"));
        tile->setFixedSize(120, 120);
        // Three tiles to a row: the fifth picture, i = 4, lands in row 1, column 1.
        grid->addWidget(tile, i / 3, i % 3);
    }
    // The unused fourth column takes the spare width, which keeps the tiles together on the left.
    grid->setColumnStretch(3, 1);
    rows->addLayout(grid);
    return card;
}

} // namespace sale_detail_view
} // namespace

QWidget *SaleDetailView::build(InventoryOperationPage &page)
{
    const InventoryOperationState &s = page.state();
    // Captures the page by reference, which holds only while this function runs. Handlers that
    // fire later must not keep `tr`; the copy handler in productCard calls translate through its
    // QPointer instead.
    const sale_detail::Translate tr = [&page](const QString &key, const QString &fallback) {
        return page.translate(key, fallback);
    };
    auto *scroll = new QScrollArea(&page);
    scroll->setObjectName(QStringLiteral("saleDetailBody"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The selectors name the scroll area and its content, so the gradient does not spread to the
    // cards.
    scroll->setStyleSheet(QStringLiteral("QScrollArea#saleDetailBody, #saleDetailContent { background: qlineargradient("
                                         "x1:0, y1:0, x2:0, y2:1, stop:0 #FFF8E1, stop:1 #FFFFFF); }"));
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("saleDetailContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(12);
    column->addWidget(sale_detail_view::summaryPanel(page, tr, content));
    column->addWidget(sale_detail_view::productCard(page, tr, content));
    // With no usable pictures the whole card is left out, so no empty frame appears.
    const QStringList images = detailImages(s.productDetail, s.failedImageUrls);
    if (!images.isEmpty())
        column->addWidget(sale_detail_view::imageCard(page, images, tr, content));
    if (!s.inlineMessage.isEmpty())
        column->addWidget(InventoryOperationPage::messageCard(s.inlineMessage, content));
    // Takes up the spare height, so that a short page keeps its cards at the top.
    column->addStretch(1);
    // Set once the content has its layout, as QScrollArea requires for the widget to show. The
    // scroll area takes ownership of it and is itself a child of the page.
    scroll->setWidget(content);
    return scroll;
}
