/*
 * Sells a list of products in one request: codes are looked up in the stock, found products become
 * BatchSaleItem lines in m_items, and the priced list is posted, then cleared or cut down to the
 * lines that failed. The BatchSale functions hold the value and wording rules and touch no page
 * state. Changes to the list go through rebuildCart, which makes the cards anew, while
 * refreshFigures only rewrites totals, buttons and the overlay from m_items, m_loading and
 * m_submitting. Coroutines that use members after a wait hold a QPointer to the page and test it
 * first.
 */
#include "features/imei/presentation/batch_sale_page.h"

#include "core/localization/composed_sentence.h"
#include "core/routing/app_page_back.h"
#include "core/auth/staff_permission.h"
#include "core/localization/language_controller.h"
#include "core/network/api_client.h"
#include "core/network/category_spec_bundle.h"
#include "core/network/response_parser.h"
#include "core/product/product_display.h"
#include "core/product/search_matcher.h"
#include "core/routing/app_navigator.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/utils/date_text.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/money_text.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/app_number_field.h"
#include "core/widgets/app_scan_page.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/dialog_finished.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <stdexcept>

namespace {
namespace batch_sale_page {

// Bare declarations without a selector, so that shellCard can set them inside a rule bound to one
// object name.
const QString shellStyle = QStringLiteral("background: white; border: 1px solid #E5E7EB; border-radius: 16px;");
const QString amber = QStringLiteral("#D97706");

// A failure the page raises itself; its text reaches the toast unchanged.
struct PageError : std::runtime_error {
    // runtime_error stores bytes, so the text is kept as UTF-8 and what() has to be read back as
    // UTF-8.
    explicit PageError(const QString &text)
        : std::runtime_error(text.toStdString())
    {
    }
};

// Without a parent the label belongs to nobody until a layout that sits on a widget takes it in.
QLabel *label(const QString &text, const QString &style, QWidget *parent = nullptr)
{
    auto *out = new QLabel(text, parent);
    out->setStyleSheet(style);
    return out;
}

// The name serves both as object name and as the selector, so the border and the rounded corners
// apply to the card itself and are not inherited by the widgets inside it.
QFrame *shellCard(const QString &name)
{
    auto *card = new QFrame;
    card->setObjectName(name);
    card->setStyleSheet(QStringLiteral("#%1 { %2 }").arg(name, shellStyle));
    return card;
}

// The title with a grey right-hand text.
QWidget *panelHeader(const QString &title, const QString &right, QLabel **rightLabel = nullptr)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the title all spare width, which pushes the grey text to the right
    // edge.
    layout->addWidget(label(title, QStringLiteral("font-size: 16px; font-weight: 700; color: #111827; border: none;")), 1);
    QLabel *end = label(right, QStringLiteral("font-size: 13px; font-weight: 700; color: #6B7280; border: none;"));
    layout->addWidget(end);
    // Callers that fill the text later, such as the cart count and the summary amount, keep this
    // pointer. The label dies with its row, so a rebuilt header has to hand out a new one.
    if (rightLabel)
        *rightLabel = end;
    return row;
}

QLabel *fieldLabel(const QString &text)
{
    return label(text, QStringLiteral("font-size: 12px; color: #6B7280; border: none;"));
}

// The colour reaches the value only; the caption above it stays grey in every tile.
QWidget *metricTile(const QString &name, const QString &value, const QString &color)
{
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("batchSaleMetric"));
    tile->setMinimumHeight(52);
    tile->setStyleSheet(QStringLiteral("#batchSaleMetric { background: white; border: 1px solid #F1E3B5; border-radius: 10px; }"));
    auto *layout = new QVBoxLayout(tile);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(2);
    layout->addWidget(label(name, QStringLiteral("font-size: 11px; color: #6B7280; border: none;")));
    layout->addWidget(label(value, QStringLiteral("font-size: 13px; font-weight: 800; color: %1; border: none;").arg(color)));
    return tile;
}

QString lineEditStyle()
{
    return QStringLiteral("QLineEdit { border: 1px solid #E5E7EB; border-radius: 10px; padding: 0 10px; min-height: 40px;"
                          " font-size: 15px; font-weight: 700; background: white; }");
}

// A message inside the data wins over one at the top of the reply; the result is empty when
// neither has text.
QString shownMessage(const json::object &data, const json::object &reply)
{
    return firstNonEmptyText({firstNonEmptyText(data, {"message"}), firstNonEmptyText(reply, {"message"})});
}

// A boolean-like value: a boolean, a number other than 0, or the words "1"/"true"/"yes" and "0"/"false"/"no".
std::optional<bool> flagOf(const json::value *value)
{
    // nullopt stands for "the reply does not say", which is different from false:
    // handleSubmitResult then asks the next place for the flag.
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_bool())
        return value->get_bool();
    if (value->is_number())
        return value->to_number<double>() != 0;
    if (value->is_string())
        return yesNoWord(toQString(value->get_string()));
    // Lists and objects carry no yes or no.
    return std::nullopt;
}

// The product record of a detail reply: the first non-empty product, item or detail map under the data, then at
// the top, else the reply's single record.
json::object productRecordOf(const json::object &reply)
{
    const json::object data = ResponseParser::asMap(ResponseParser::unwrapDataMap(reply));
    // The order is the precedence: with an "item" in the data and a "product" at the top, the item
    // of the data is taken. The table holds pointers to the two maps, which both live to the end
    // of the function.
    const std::array<std::pair<const json::object *, const char *>, 6> places = {
        std::pair{&data, "product"}, std::pair{&data, "item"}, std::pair{&data, "detail"},
        std::pair{&reply, "product"}, std::pair{&reply, "item"}, std::pair{&reply, "detail"}};
    // An empty map counts as absent, so a "product" of {} does not hide a filled "detail".
    for (const auto &[source, key] : places)
        if (const json::object *found = memberObject(*source, key); found && !found->empty())
            return *found;
    // An empty object tells fetchProductDetail that there is no product, and it raises the error.
    return ResponseParser::extractSingleMap(reply).value_or(json::object{});
}

} // namespace batch_sale_page
} // namespace

// ---- value rules ------------------------------------------------------------------------------------------------

double BatchSale::toDouble(const json::value *value)
{
    // Missing and null both read as 0, so a caller cannot tell an absent price from a zero one.
    if (!value || value->is_null())
        return 0;
    if (value->is_number())
        return value->to_number<double>();
    bool ok = false;
    // The whole text has to be a number in C notation: "12.50" gives 12.5, while "abc" and "1,234"
    // give 0. QString also accepts "inf" and "nan", which the finite check turns into 0 before
    // they can spread through the sums.
    const double parsed = valueText(*value).trimmed().toDouble(&ok);
    return ok && std::isfinite(parsed) ? parsed : 0;
}

// The whole text has to be an integer that fits an int: " 3 " gives 3, while an empty text, "3.5"
// or a number too large gives 0.
int BatchSale::toInt(const QString &text)
{
    bool ok = false;
    const int parsed = text.trimmed().toInt(&ok);
    return ok ? parsed : 0;
}

// Two decimals with a point and no grouping, whatever the locale, which is why roundMoney can read
// the text back.
QString BatchSale::money(double amount)
{
    return QString::number(amount, 'f', 2);
}

// Rounding goes through the shown text, so that the number sent and the number displayed agree:
// 10.0 / 3 becomes "3.33" and then 3.33.
double BatchSale::roundMoney(double amount)
{
    return money(amount).toDouble();
}

// Gathers the images from whichever form the record uses into one list first, then cleans the
// entries in a single loop. The order of the record is kept, as the card shows the first image.
QStringList BatchSale::normalizeImages(const json::object &product)
{
    json::array list;
    const json::value *images = member(product, "images");
    // A list under "images" settles the matter even when it is empty; the single "image" field is
    // only asked when "images" is neither a list nor a filled string.
    if (images && images->is_array()) {
        list = images->get_array();
    } else if (images && images->is_string() && !valueText(*images).trimmed().isEmpty()) {
        // A string may hold a whole JSON list or just one address: text that decodes to a list is
        // spread into its entries, and anything else stays as the single image.
        const std::optional<json::value> decoded = parseJson(valueText(*images));
        if (decoded && decoded->is_array())
            list = decoded->get_array();
        else
            list.push_back(*images);
    } else if (const QString image = firstNonEmptyText(product, {"image"}, EmptyTexts::blankOrNull); !image.isEmpty()) {
        list.push_back(json::string(toJsonString(image)));
    }
    QStringList out;
    for (const json::value &element : list) {
        QString text;
        // Entries that are neither text nor an object leave the text empty and are dropped below.
        if (element.is_string())
            text = toQString(element.get_string()).trimmed();
        else if (element.is_object())
            text = firstNonEmptyText(element.get_object(), {"url", "src"}, EmptyTexts::blankOrNull);
        // Blank entries never reach the result, so a caller that finds the list non-empty can use
        // its first entry.
        if (text.isEmpty())
            continue;
        if (text.startsWith(QLatin1String("http://")))
            text.replace(0, 7, QStringLiteral("https://"));
        out << text;
    }
    return out;
}

// The rows keep the order the extractor gives them, and fromProduct joins them into the grey line
// of the card in that order.
QList<QPair<QString, QString>> BatchSale::parseSpecs(const json::object &product, const json::array &configuredSpecs)
{
    ExtractSpecOptions options;
    options.configuredSpecs = configuredSpecs;
    options.includeLegacySpecContainers = false;
    QList<QPair<QString, QString>> pairs;
    for (const ProductSpecification &row : extractProductSpecifications(product, options)) {
        // The product name already has a line of its own on the card and would appear twice.
        if (row.fieldKey == QLatin1String("product_name"))
            continue;
        const QString name = row.name.trimmed();
        QString value = row.initialValue.trimmed();
        // A battery value gets its percent sign once: "87" becomes "87%", and "87%" stays as it
        // is.
        if (row.fieldKey == QLatin1String("battery") && !value.isEmpty() && !value.endsWith(u'%'))
            value += u'%';
        // A row with only a name or only a value would leave a dangling colon in the joined text.
        if (!name.isEmpty() && !value.isEmpty())
            pairs.append({name, value});
    }
    return pairs;
}

// Splits the extra cost over the lines in proportion to their prices, in whole cents. Prices of
// 100 and 200 with an extra of 10 give 3.33 for the first line, and the last line takes what is
// left, 6.67, so the shares add up to the extra again.
QList<double> BatchSale::allocateExtraCost(const QList<double> &salePrices, double extra)
{
    // One share for each price, in the same order; submitBatchSale pairs shares and lines by
    // index.
    QList<double> shares(salePrices.size(), 0.0);
    // Written as a negation so that NaN is turned away along with zero and negative amounts. The
    // answer is then a list of zeros, not an empty list.
    if (!(extra > 0) || !std::isfinite(extra) || salePrices.isEmpty())
        return shares;
    double total = 0;
    for (const double price : salePrices)
        total += price;
    // Amounts too large to add up (infinity, or NaN from them) split evenly, as amounts that add up to 0 do.
    const bool proportional = total > 0 && std::isfinite(total);
    // The even split also avoids a division by zero when the prices add up to 0.
    const auto proportion = [&](int i) { return proportional ? salePrices[i] * extra / total : extra / salePrices.size(); };
    // Each rounded share is taken off here, so that the rounding differences gather in the last
    // line instead of getting lost.
    double remainder = extra;
    for (int i = 0; i + 1 < salePrices.size(); ++i) {
        shares[i] = roundMoney(proportion(i));
        remainder -= shares[i];
    }
    shares.last() = roundMoney(remainder);
    // Several shares rounded up can use more than there is. An extra of 0.03 over five equal
    // prices gives 0.006 a line, rounded to 0.01; four of them take 0.04 and the last line would
    // get -0.01.
    if (shares.last() >= 0)
        return shares;
    // Beyond 2^53 cents a double holds no exact cent: no cent to share, the last line only kept from below zero.
    if (!(extra * 100 < 9007199254740992.0)) {
        shares.last() = 0;
        return shares;
    }
    // Rounding every line up left the last one below zero: share whole cents instead, each line its floor and
    // the cents left over one by one from the first line.
    const qint64 cents = int64OfNumber(std::round(extra * 100)).value_or(0);
    // Cents given out so far. In the example of 0.03 over five lines every floor is 0, so all 3
    // cents are still left after the loop.
    qint64 handed = 0;
    QList<qint64> centShares(salePrices.size());
    for (int i = 0; i < salePrices.size(); ++i) {
        // The small addition catches products that fall just under a whole cent in binary: 0.29 *
        // 100 is 28.999999999999996 and would floor to 28. The lower bound of 0 keeps a negative
        // price from giving a negative share.
        centShares[i] = std::max<qint64>(0, int64OfNumber(std::floor(proportion(i) * 100 + 1e-9)).value_or(0));
        // Saturating addition stops at the limit of the type, where a plain signed overflow would
        // be undefined behaviour.
        handed = saturatingAdd(handed, centShares[i]);
    }
    // Fewer cents left over than lines, unless the amounts are far apart: whole rounds first, then the rest.
    const qint64 left = std::max<qint64>(0, cents - handed);
    const qint64 lines = salePrices.size();
    // With 3 cents left over five lines, 3 / 5 is 0 and the first three lines get one cent each.
    // With 7 left, every line gets one and the first two get another.
    for (qint64 i = 0; i < lines; ++i)
        centShares[i] = saturatingAdd(centShares[i], left / lines + (i < left % lines ? 1 : 0));
    for (int i = 0; i < salePrices.size(); ++i)
        shares[i] = double(centShares[i]) / 100;
    return shares;
}

QString BatchSale::successContent(int count, double amount, const QString &customerName)
{
    // One sentence of the client's, so the dialog reads it whole in the user's language; the customer as written.
    return composeSentence(QStringLiteral("sentence.batchSaleDone"),
                           QStringLiteral("已成功出库 {count} 件商品，总金额 ¥{amount}\n客户：{customer}\n付款方式：现金"),
                           {{.name = QStringLiteral("count"), .text = QString::number(count)},
                            {.name = QStringLiteral("amount"), .text = money(amount)},
                            {.name = QStringLiteral("customer"),
                             .text = customerName.isEmpty() ? QStringLiteral("散客") : customerName,
                             .clientWords = customerName.isEmpty()}});
}

// Only the first failure is told with name and reason; the others are just counted in a closing
// sentence. The counts and the amount come from the caller and are not checked against the list.
QString BatchSale::partialContent(int failCount, const json::array &failures, int successCount, double amount)
{
    const json::object first = failures.empty() ? json::object{} : objectOrEmpty(failures.front());
    QString name = firstNonEmptyText(first, {"product_name", "display_name", "name"}, EmptyTexts::blankOrNull);
    const bool unnamed = name.isEmpty();
    if (unnamed)
        name = unknownProductName();
    const QString fallback = QStringLiteral("出库失败，请稍后重试");
    // The server's message passes the sanitizer first; the fallback is kept in a variable because
    // the comparison further down tells the client's wording from the server's.
    const QString reason = sanitizeUserFacingMessage(firstNonEmptyText(first, {"message"}, EmptyTexts::blankOrNull),
                                                     fallback);
    // The goods and the backend's reason as they came; the client's stand-ins read in the user's language.
    const QString partial = composeSentence(
        QStringLiteral("sentence.batchSalePartial"),
        QStringLiteral("已成功出库 {count} 件，商品“{name}”失败：{reason}\n出库成功：{count} 件 / ¥{amount}\n出库失败：{failed} 件"),
        {{.name = QStringLiteral("count"), .text = QString::number(successCount)},
         {.name = QStringLiteral("name"), .text = name, .clientWords = unnamed},
         {.name = QStringLiteral("reason"), .text = reason,
          .clientWords = reason == fallback || composedSentence(reason).has_value()},
         {.name = QStringLiteral("amount"), .text = money(amount)},
         {.name = QStringLiteral("failed"), .text = QString::number(failCount)}});
    // The first failure is already in the text, so three failures close with "2 more".
    if (failures.size() <= 1)
        return partial;
    return composeSentence(QStringLiteral("sentence.batchSalePartialMore"), QStringLiteral("{partial}\n另有 {more} 件商品出库失败"),
                           {{.name = QStringLiteral("partial"), .text = partial, .clientWords = true},
                            {.name = QStringLiteral("more"), .text = QString::number(failures.size() - 1)}});
}

// One failed channel and several failed channels use different sentences. In the second form the
// first channel stands alone and the remaining ones are joined into one list, which works for two
// as well as for more.
QString BatchSale::appendUnlistWarning(const QString &text, const QStringList &failedChannels)
{
    if (failedChannels.isEmpty())
        return text;
    // The message before it is a sentence of the client's; the channels are the client's names for them.
    const ComposedSentence::Part before{.name = QStringLiteral("text"), .text = text, .clientWords = true};
    if (failedChannels.size() == 1)
        return composeSentence(QStringLiteral("sentence.unlistWarning"), QStringLiteral("{text}\n\n注意：{channel}自动下架失败，请手动下架。"),
                               {before, {.name = QStringLiteral("channel"), .text = failedChannels.first(), .clientWords = true}});
    return composeSentence(QStringLiteral("sentence.unlistWarningTwo"),
                           QStringLiteral("{text}\n\n注意：{first}、{second}自动下架失败，请手动下架。"),
                           {before,
                            {.name = QStringLiteral("first"), .text = failedChannels.value(0), .clientWords = true},
                            {.name = QStringLiteral("second"), .text = listSentence(failedChannels.mid(1), true),
                             .clientWords = true}});
}

// Turns a detail record into a cart line. Fields the record lacks become empty texts or 0;
// checking the id and the stock is left to fetchProductDetail, which does so before calling this.
BatchSaleItem BatchSaleItem::fromProduct(const json::object &product, const json::array &configuredSpecs)
{
    BatchSaleItem line;
    line.id = firstNonEmptyText(product, {"id", "product_id"}, EmptyTexts::blankOrNull);
    line.productId = line.id;
    // The keys are in order of preference: the cost price is only a last resort for a record that
    // names no selling price. A line that ends with 0 cannot be settled until a price is typed.
    const QString reference =
        firstNonEmptyText(product, {"retail_price", "suggested_price", "sale_price", "price", "cost_price"},
                          EmptyTexts::blankOrNull);
    const json::value referenceValue = toJsonString(reference);
    line.retailPrice = BatchSale::toDouble(&referenceValue);
    // unitPrice is the price of one piece and stays as loaded. salePrice is the total of the line:
    // a change of quantity sets it to unitPrice times the quantity.
    line.unitPrice = line.retailPrice;
    line.salePrice = line.retailPrice;
    line.displayName = getProductDisplayName(product);
    line.code = firstNonEmptyText(product, {"imei", "barcode", "code", "serial_number"}, EmptyTexts::blankOrNull);
    QStringList pairs;
    for (const auto &[name, value] : BatchSale::parseSpecs(product, configuredSpecs))
        pairs << name + QStringLiteral(": ") + value;
    // Name and value pairs are parted by bars, in the form "name: value | name: value".
    line.specText = pairs.join(QStringLiteral(" | "));
    line.imageUrls = BatchSale::normalizeImages(product);
    line.costPrice = BatchSale::toDouble(member(product, "cost_price"));
    line.wholesalePrice = BatchSale::toDouble(member(product, "wholesale_price"));
    // A value below 1 means that no limit is known, and the quantity checks then let the line grow
    // freely.
    line.availableStock = BatchSale::toInt(
        firstNonEmptyText(product, {"quantity", "stock_quantity", "stock"}, EmptyTexts::blankOrNull));
    // The text of the price field is stored beside the number, so that a rebuilt card shows
    // exactly what was typed and not a reformatted value.
    line.salePriceText = BatchSale::money(line.salePrice);
    return line;
}

// One line of the request. The extra cost is this line's share from allocateExtraCost, not the
// amount for the whole sale.
json::object BatchSaleItem::toSubmitPayload(double extraCost, const QString &extraCostDescription, const QString &saleDate) const
{
    json::object out;
    out["product_id"] = toJsonString(productId);
    out["product_name"] = toJsonString(displayName);
    out["display_name"] = toJsonString(displayName);
    out["quantity"] = quantity;
    // The total of the line for its whole quantity, so it must not be multiplied by the quantity
    // sent beside it.
    out["sale_price"] = BatchSale::roundMoney(salePrice);
    out["extra_cost"] = BatchSale::roundMoney(extraCost);
    // A line that bears no part of the extra cost carries no description either.
    out["extra_cost_description"] = toJsonString(extraCost > 0 ? extraCostDescription.trimmed() : QString());
    out["payment_method"] = "cash";
    // The whole sale counts as paid in cash, so nothing is left on credit.
    out["credit_amount"] = 0;
    out["sale_date"] = toJsonString(saleDate);
    return out;
}

// ---- the page ---------------------------------------------------------------------------------------------------

BatchSalePage::BatchSalePage(QVariantMap query, PickCustomer pickCustomer, QWidget *parent, ScanCode scanCode)
    : QWidget(parent)
    , m_query(std::move(query))
    , m_pickCustomer(std::move(pickCustomer))
    , m_scanCode(std::move(scanCode))
{
    // Without a scanner from the caller the app's scan page is used. The page comes in as an
    // argument, so the function holds no pointer to it.
    if (!m_scanCode) {
        m_scanCode = [](QWidget *page) { return openAppScanPage(page, AppScope::literal(page, QStringLiteral("扫码出库"))); };
    }
    setObjectName(QStringLiteral("batchSalePage"));
    // A QWidget subclass does not paint the background of its style sheet without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#batchSalePage { background: #F6F7F9; }"));
    buildFrame();
    // Has to follow buildFrame: an account that is not staff has nothing to wait for, so this call
    // can reach rebuildCart before it returns.
    startDetached(refreshPermissions(), QStringLiteral("batch sale permissions"));
    // Texts follow the language of the window's scope, which the page reaches once it is placed.
    new AppScopeBinding(this, [this] { retranslate(); });
}

BatchSalePage::~BatchSalePage() = default;

QString BatchSalePage::lit(const QString &chinese) const
{
    return AppScope::literal(this, chinese);
}

// Takes the Chinese source text and translates it here, so callers must not translate it first.
void BatchSalePage::toast(const QString &text)
{
    AppToast::show(this, lit(text));
}

// An account without a store of its own gets an id derived from the user: user 42 gives
// "store_user_42". The result is empty when neither is known, and both product lookups refuse to
// run then.
QString BatchSalePage::storeId() const
{
    if (const QString store = AppStorage::storeId().trimmed(); !store.isEmpty())
        return store;
    if (const QString user = AppStorage::userId().trimmed(); !user.isEmpty())
        return QStringLiteral("store_user_") + user;
    return {};
}

int BatchSalePage::totalQuantity() const
{
    int total = 0;
    for (const BatchSaleItem &line : m_items)
        total += line.quantity;
    return total;
}

// salePrice already covers the quantity of its line, so the quantities play no part here.
double BatchSalePage::totalAmount() const
{
    double total = 0;
    for (const BatchSaleItem &line : m_items)
        total += line.salePrice;
    return total;
}

// Decides whether the settle button is enabled. A cleared price field counts as 0 and disables it,
// as do a running lookup and a missing permission.
bool BatchSalePage::canSubmit() const
{
    if (m_items.isEmpty() || m_submitting || m_loading || !m_canSell)
        return false;
    for (const BatchSaleItem &line : m_items)
        if (line.quantity <= 0 || line.salePrice <= 0)
            return false;
    return true;
}

// The same conditions as canSubmit in words, except for the loading and submitting states, which
// pass by themselves and need no message.
QStringList BatchSalePage::collectSubmitIssues() const
{
    QStringList issues;
    if (m_items.isEmpty())
        issues << QStringLiteral("请先扫码添加商品");
    if (!m_canSell)
        issues << QStringLiteral("当前账号没有销售出库权限");
    for (const BatchSaleItem &line : m_items) {
        if (line.quantity <= 0 || line.salePrice <= 0) {
            issues << composeSentence(QStringLiteral("sentence.batchSaleLineInvalid"),
                                      QStringLiteral("商品“{name}”的数量或价格无效，请检查后再结算"),
                                      {{.name = QStringLiteral("name"), .text = line.displayName}});
            // One faulty line is enough to stop the sale, so only the first is named and the
            // dialog stays short.
            break;
        }
    }
    return issues;
}

// Builds the whole frame anew in the current language. The cart survives because it lives in
// m_items; the two extra cost inputs exist only as widgets and have to be carried over by hand.
void BatchSalePage::retranslate()
{
    const QString extraCost = m_extraCost ? m_extraCost->text() : QString();
    const QString description = m_extraCostDescription ? m_extraCostDescription->text() : QString();
    // A widget can hold only one layout, so the old one has to go before buildFrame sets the next.
    delete layout();
    // Open dialogs are children of the page too, but they are windows: they stay, because a
    // coroutine may still be waiting for their result.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            delete child;
    buildFrame();
    // Comes after buildFrame, since the pointers refer to the new inputs only from then on.
    m_extraCost->setText(extraCost);
    m_extraCostDescription->setText(description);
}

void BatchSalePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A page gets a show event each time it comes back into view, while its arguments may be used
    // only once.
    if (!m_started) {
        m_started = true;
        // Queued, so that the work starts after the show event has been handled. With the page as
        // context, the call is dropped if the page is destroyed first.
        QMetaObject::invokeMethod(this, [this] { startDetached(consumeInitialQuery(), QStringLiteral("batch sale arguments")); },
                                  Qt::QueuedConnection);
    }
}

// Works out what this account may do and redraws the cart with it. An owner's account takes the
// same path without the request.
QCoro::Task<void> BatchSalePage::refreshPermissions()
{
    QPointer<BatchSalePage> self(this);
    if (AppStorage::isStaff()) {
        try {
            // A failed refresh is passed over: the rights are then worked out from the user data
            // already stored.
            co_await refreshStaffPermissionsIfNeeded(true);
        } catch (...) {
        }
    }
    if (!self)
        co_return;
    m_canViewCost = resolveStaffPermission(AppStorage::userInfo(), "can_view_cost");
    m_canSell = checkSellPermission();
    // The whole cart and not just the figures, because the cost tile of each card depends on the
    // right to view costs.
    rebuildCart();
}

// Handles the arguments one after the other, the product id before the code. They cannot run
// together, as handleCode returns at once while a lookup is loading.
QCoro::Task<void> BatchSalePage::consumeInitialQuery()
{
    QPointer<BatchSalePage> self(this);
    // Returns the first usable value among the spellings of an argument; the text "null" in any
    // letter case counts as missing.
    const auto argument = [this](std::initializer_list<const char *> keys) {
        for (const char *key : keys) {
            const QString value = m_query.value(QString::fromLatin1(key)).toString().trimmed();
            if (!value.isEmpty() && value.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0)
                return value;
        }
        return QString();
    };
    const QString productId = argument({"productId", "product_id", "id"});
    const QString code = argument({"code", "barcode", "imei"});
    if (!productId.isEmpty())
        co_await addProductById(productId);
    if (self && !code.isEmpty())
        co_await handleCode(code);
    // Either lookup may have outlived the page, and everything below uses its members.
    if (!self)
        co_return;
    // The argument does not open the camera; it only tells the user which button does.
    if (m_query.value(QStringLiteral("autoScan")).toString() == QLatin1String("1"))
        toast(QStringLiteral("请点击“扫码加商品”后再开启相机"));
    m_ready = true;
    Q_EMIT changed();
}

// Flag and text change together, and the refresh shows or hides the overlay and switches the
// buttons to match. Every true needs its false, also on failure, or the page stays covered.
void BatchSalePage::setLoading(bool loading)
{
    m_loading = loading;
    m_loadingText = loading ? QStringLiteral("正在查询商品...") : QString();
    refreshFigures();
}

QCoro::Task<void> BatchSalePage::scanAndAddProduct()
{
    // Also guards calls that do not come from the button, which is disabled in these states.
    if (m_loading || m_submitting)
        co_return;
    QPointer<BatchSalePage> self(this);
    // A copy in the coroutine's own frame: the function object, and whatever it captured, has to
    // outlive the wait even if the page is destroyed meanwhile.
    const ScanCode scan = m_scanCode;
    const std::optional<QString> result = co_await scan(this);
    // No result and a blank result both end quietly here, without the toast that handleCode shows
    // for unusable content.
    if (!self || !result || result->trimmed().isEmpty())
        co_return;
    co_await handleCode(*result);
}

// The way from a code to a cart line: search, choose among the matches, load the detail, merge.
// The text is taken by value because the coroutine keeps using it after its caller's argument may
// be gone.
QCoro::Task<void> BatchSalePage::handleCode(QString raw)
{
    const QString code = SearchMatcher::normalizeScannedResult(raw).trimmed();
    if (code.isEmpty()) {
        toast(QStringLiteral("扫码内容无效"));
        co_return;
    }
    // A code that arrives during a running lookup is dropped, not queued.
    if (m_loading)
        co_return;
    QPointer<BatchSalePage> self(this);
    // The outcome is only noted inside the try block and shown after it, since C++ allows no
    // co_await inside a catch handler.
    QString failure;
    bool notFound = false;
    try {
        setLoading(true);
        json::array matches;
        std::exception_ptr lookupError;
        try {
            matches = co_await findProductsByCode(code);
        } catch (...) {
            // Held back so that the loading state ends first; the rethrow below then hands the
            // error to the outer handler, which words it.
            lookupError = std::current_exception();
        }
        // Runs on success and failure alike, and before the chooser opens, so that the overlay
        // does not lie over the page while the user picks.
        if (self)
            setLoading(false);
        if (lookupError)
            std::rethrow_exception(lookupError);
        if (!self)
            co_return;
        notFound = matches.empty();
        if (!notFound) {
            // nullopt means that the chooser was closed without a choice, which ends the flow
            // without a message.
            const std::optional<json::object> chosen = co_await chooseMatchedProduct(std::move(matches));
            if (!self || !chosen)
                co_return;
            const QString id = firstNonEmptyText(*chosen, {"id", "product_id"}, EmptyTexts::blankOrNull);
            if (id.isEmpty())
                throw batch_sale_page::PageError(QStringLiteral("商品信息无效"));
            // The second lookup gets its own loading phase, because the chooser in between may
            // stay open for any length of time.
            setLoading(true);
            std::optional<BatchSaleItem> line;
            std::exception_ptr detailError;
            try {
                line = co_await fetchProductDetail(id);
            } catch (...) {
                detailError = std::current_exception();
            }
            if (self)
                setLoading(false);
            if (detailError)
                std::rethrow_exception(detailError);
            if (self && line)
                mergeItem(std::move(*line));
        }
    } catch (...) {
        failure = userFacingErrorMessage(std::current_exception(), QStringLiteral("查询商品失败"));
    }
    // With the page gone there is nowhere to show a failure, so it is dropped.
    if (!self)
        co_return;
    if (!failure.isEmpty())
        toast(failure);
    else if (notFound)
        co_await showNotFoundDialog(code);
}

// Returns the products that match a code, with exact hits before loose ones. Throws when the store
// is unknown or the request fails; an empty list means that nothing was found.
QCoro::Task<json::array> BatchSalePage::findProductsByCode(QString code)
{
    const QString store = storeId();
    if (store.isEmpty())
        throw batch_sale_page::PageError(QStringLiteral("门店信息缺失，请重新登录"));
    ApiGetOptions options;
    options.owner = this;
    options.query["store_id"] = toJsonString(store);
    // The server searches by keyword, so its answer may hold products that merely resemble the
    // code. The comparison below sorts them out.
    options.query["search"] = toJsonString(SearchMatcher::buildServerSearchKeyword(code));
    options.query["page"] = 1;
    options.query["limit"] = 20;
    options.dedupe = false;
    const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-inventory.php"),
                                                                  std::move(options));
    const json::array list = ResponseParser::extractList(reply, {"products", "inventory", "list", "items", "records", "data"});
    json::array all;
    json::array exact;
    for (const json::value &element : list) {
        const json::object product = ResponseParser::asMap(element);
        // Entries that are not maps come out empty and could be neither shown nor chosen.
        if (product.empty())
            continue;
        // Only the first filled of the four fields is compared: a product that has an IMEI is
        // matched by it and not by its barcode.
        if (firstNonEmptyText(product, {"imei", "barcode", "code", "serial_number"}, EmptyTexts::blankOrNull) == code)
            exact.push_back(product);
        all.push_back(product);
    }
    // Five products found with one exact hit give just that one, so no chooser appears. Without an
    // exact hit all five are offered.
    co_return exact.empty() ? all : exact;
}

// Gives nullopt when the sheet is closed without a choice. The caller has made sure that there is
// at least one match.
QCoro::Task<std::optional<json::object>> BatchSalePage::chooseMatchedProduct(json::array matches)
{
    // A single match is taken without asking, whether it was exact or not.
    if (matches.size() == 1)
        co_return ResponseParser::asMap(matches.front());
    // The chooser: the first six matches, one row each; a row closes the sheet with its product.
    QPointer<QDialog> sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("batchSaleChooser"));
    // The sheet deletes itself once closed, so the choice must not be stored in it.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto *layout = new QVBoxLayout(sheet);
    auto *handle = new QFrame;
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: #D1D5DB; border-radius: 2px;"));
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    // Shared between the row handlers and this coroutine, so the value outlives the sheet that
    // sets it.
    auto chosen = std::make_shared<std::optional<json::object>>();
    const int shown = std::min<int>(6, int(matches.size()));
    for (int i = 0; i < shown; ++i) {
        const json::object product = ResponseParser::asMap(matches[std::size_t(i)]);
        const QString code = firstNonEmptyText(product, {"imei", "barcode", "code"}, EmptyTexts::blankOrNull);
        auto *row = new QPushButton(getProductDisplayName(product) + (code.isEmpty() ? QString() : QStringLiteral("\n") + code));
        row->setObjectName(QStringLiteral("batchSaleChoice"));
        row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px; border: none;"
                                          " border-bottom: 1px solid #F1F2F4; background: white; }"));
        // Each handler holds its own copy of the product. The choice is written before accept,
        // because closing the sheet is what lets the waiting coroutine go on and read it.
        connect(row, &QPushButton::clicked, sheet, [sheet, chosen, product] {
            *chosen = product;
            sheet->accept();
        });
        layout->addWidget(row);
    }
    // As wide as the page, but never wider than 520.
    sheet->resize(std::min(width(), 520), sheet->sizeHint().height());
    // open() returns at once, so the coroutine waits without the nested event loop that exec()
    // would start.
    sheet->open();
    DialogFinished finished(sheet);
    co_await finished;
    co_return *chosen;
}

// Offers to stock in a code that nothing matched and carries the code over to that page.
QCoro::Task<void> BatchSalePage::showNotFoundDialog(QString code)
{
    QPointer<BatchSalePage> self(this);
    AppConfirmDialogOptions options;
    options.title = QStringLiteral("未找到商品");
    options.message = composeSentence(QStringLiteral("sentence.batchSaleNotFound"),
                                      QStringLiteral("没有找到编码为 {code} 的商品，是否去入库？"),
                                      {{.name = QStringLiteral("code"), .text = code}});
    options.confirmText = QStringLiteral("去入库");
    const bool go = co_await showAppConfirmDialog(this, std::move(options));
    if (!self || !go)
        co_return;
    // The page may sit outside any navigator, in which case the answer has no effect.
    if (AppNavigator *navigator = AppNavigator::of(this)) {
        // Percent encoding keeps a code with reserved characters in one piece: "A&B" becomes
        // "A%26B", where a bare "&" would begin another parameter.
        const QString route = QStringLiteral("/pages/inventory-entry/inventory-entry?barcode=")
                              + QString::fromLatin1(QUrl::toPercentEncoding(code));
        // Detached, so that this flow ends now instead of lasting as long as the pushed page.
        startDetached(navigator->push(route), QStringLiteral("batch sale stock-in"));
    }
}

// Loads a product and returns it as a cart line, or throws with a text for the user when the store
// is unknown, the record has no id or the item cannot be sold.
QCoro::Task<BatchSaleItem> BatchSalePage::fetchProductDetail(QString productId)
{
    const QString store = storeId();
    if (store.isEmpty())
        throw batch_sale_page::PageError(QStringLiteral("门店信息缺失，请重新登录"));
    // Held from here: the attribute read below comes after a wait, when `this` may be gone.
    const ApiReadOwner owner = ApiReadOwner::of(this);
    ApiGetOptions options;
    options.owner = owner;
    options.query["product_id"] = toJsonString(productId);
    options.query["store_id"] = toJsonString(store);
    options.dedupe = false;
    const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-inventory-detail.php"),
                                                                  std::move(options));
    const json::object record = batch_sale_page::productRecordOf(reply);
    // The id is needed later to merge repeated scans and to match the failures of a reply to their
    // lines.
    if (record.empty() || firstNonEmptyText(record, {"id", "product_id"}, EmptyTexts::blankOrNull).isEmpty())
        throw batch_sale_page::PageError(QStringLiteral("商品信息无效"));
    // Text that is not an integer reads as 0 and so counts as out of stock below.
    const int stock = BatchSale::toInt(
        firstNonEmptyText(record, {"quantity", "stock_quantity", "stock"}, EmptyTexts::blankOrNull));
    // Lower-cased, so that "In_Stock" and "in_stock" compare equal.
    const QString status = firstNonEmptyText(record, {"status"}, EmptyTexts::blankOrNull).toLower();
    // The shop's stock records say "in_stock" or "available" for an item on hand.
    const bool onHand = status.isEmpty() || status == QLatin1String("in_stock") || status == QLatin1String("available");
    // Both conditions have to hold: a status of "sold" is refused even with a quantity of 1, and
    // an item without a status is refused when its quantity is 0.
    if (!onHand || stock < 1)
        throw batch_sale_page::PageError(QStringLiteral("该商品已售出或库存不足，无法出库"));
    json::array configured;
    const QString categoryId = firstNonEmptyText(record, {"category_id"}, EmptyTexts::blankOrNull);
    const QString parentId = firstNonEmptyText(record, {"parent_category_id", "main_category_id"},
                                               EmptyTexts::blankOrNull);
    // The category's specification rows only enrich the grey text of the card, so neither a
    // missing category nor a failed request stops the product from being added.
    if (!categoryId.isEmpty()) {
        try {
            // Uses the owner taken before the first wait, not the page itself, which may be gone
            // by now.
            const CategorySpecBundle bundle = co_await CategorySpecBundleLoader::fetch(categoryId, parentId, store, true, owner);
            json::array parent(bundle.parentSpecs.begin(), bundle.parentSpecs.end());
            json::array own(bundle.specs.begin(), bundle.specs.end());
            configured = mergeConfiguredProductSpecifications(parent, own);
        } catch (...) {
            configured = {};
        }
    }
    co_return BatchSaleItem::fromProduct(record, configured);
}

// The entry for a known product id: it skips search and chooser but shares the detail check and
// the merge with handleCode.
QCoro::Task<void> BatchSalePage::addProductById(QString productId)
{
    productId = productId.trimmed();
    if (productId.isEmpty() || m_loading)
        co_return;
    QPointer<BatchSalePage> self(this);
    setLoading(true);
    std::optional<BatchSaleItem> line;
    QString failure;
    try {
        line = co_await fetchProductDetail(productId);
    } catch (...) {
        failure = userFacingErrorMessage(std::current_exception(), QStringLiteral("查询商品失败"));
    }
    if (!self)
        co_return;
    // Comes before the merge and the toast, so that the overlay is gone when they show their
    // result.
    setLoading(false);
    // The line is empty exactly when the fetch threw, so the failure text is set whenever it is
    // needed.
    if (line)
        mergeItem(std::move(*line));
    else
        toast(failure);
}

// Keeps one line for each product id. A second scan raises the quantity of the existing line and
// discards the newly loaded data, so a typed price survives.
void BatchSalePage::mergeItem(BatchSaleItem line)
{
    for (BatchSaleItem &existing : m_items) {
        if (existing.id != line.id)
            continue;
        // With a stock of 2, the first scan adds the line, the second raises it to 2 and the third
        // only gets the toast. A stock below 1 means that no limit is known.
        if (existing.availableStock < 1 || existing.quantity < existing.availableStock) {
            ++existing.quantity;
            // A unit price of 50 gives 100.00 at quantity 2. A price the user typed is the total
            // for the line and stays untouched by the quantity.
            if (!existing.priceEdited) {
                existing.salePrice = BatchSale::roundMoney(existing.unitPrice * existing.quantity);
                existing.salePriceText = BatchSale::money(existing.salePrice);
            }
            toast(QStringLiteral("商品已在清单中，数量已增加"));
            rebuildCart();
        } else {
            toast(QStringLiteral("已达到库存上限"));
        }
        return;
    }
    // The newest product comes first, where the user sees it right after the scan.
    m_items.prepend(std::move(line));
    rebuildCart();
}

// Serves the minus and plus buttons, which pass -1 and 1. A refused change leaves the line as it
// was.
void BatchSalePage::changeQuantity(int index, int delta)
{
    if (index < 0 || index >= m_items.size())
        return;
    BatchSaleItem &line = m_items[index];
    const int next = line.quantity + delta;
    // Minus at a quantity of 1 does nothing; a line leaves the cart only through its delete
    // button.
    if (next <= 0)
        return;
    // A stock of 0 sets no limit, as in mergeItem.
    if (line.availableStock > 0 && next > line.availableStock) {
        toast(QStringLiteral("已达到库存上限"));
        return;
    }
    line.quantity = next;
    // Works from the unit price instead of scaling the old total, so rounding errors do not add up
    // over many clicks.
    if (!line.priceEdited) {
        line.salePrice = BatchSale::roundMoney(line.unitPrice * next);
        line.salePriceText = BatchSale::money(line.salePrice);
    }
    rebuildCart();
}

void BatchSalePage::setItemSalePrice(int index, const QString &text)
{
    if (index < 0 || index >= m_items.size())
        return;
    BatchSaleItem &line = m_items[index];
    const json::value typed = toJsonString(text);
    // Text that is no number yet, such as an empty field, counts as 0 and keeps the settle button
    // disabled until a price is there.
    line.salePrice = BatchSale::roundMoney(BatchSale::toDouble(&typed));
    // Set for the rest of the line's life: from now on quantity changes leave the price alone.
    line.priceEdited = true;
    line.salePriceText = text;
    // Not rebuildCart, because that would replace the very field the user is typing in.
    refreshFigures();
}

void BatchSalePage::removeItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_items.removeAt(index);
    // The cards have their index built into their handlers, so every card behind the removed one
    // needs a new one.
    rebuildCart();
}

QCoro::Task<void> BatchSalePage::selectCustomer()
{
    if (!m_pickCustomer)
        co_return;
    QPointer<BatchSalePage> self(this);
    // Copied for the same reason as the scanner: the picker has to live until its coroutine ends.
    const PickCustomer pick = m_pickCustomer;
    const std::optional<json::object> picked = co_await pick(this);
    // Closing the picker or returning an empty record keeps the customer chosen before.
    if (!self || !picked || picked->empty())
        co_return;
    m_customer = *picked;
    refreshFigures();
}

// Names who makes the sale: the staff member when one is logged in, else the owner.
// submitBatchSale copies these fields to the top level of the request.
json::object BatchSalePage::operatorPayload() const
{
    const json::object user = AppStorage::userInfo().value_or(json::object{});
    json::object out;
    if (AppStorage::isStaff()) {
        const json::object staff = AppStorage::staffInfo().value_or(json::object{});
        // The staff record is asked first, then the user record, then the separately stored id;
        // the result stays empty when none of them has one.
        QString id = firstNonEmptyText({firstNonEmptyText(staff, {"staff_id", "staffId", "id"}, EmptyTexts::blankOrNull),
                                        firstNonEmptyText(user, {"staff_id", "staffId"}, EmptyTexts::blankOrNull),
                                        AppStorage::getString(StorageKeys::staffId).value_or(QString())},
                                       EmptyTexts::blankOrNull);
        QString name =
            firstNonEmptyText({firstNonEmptyText(staff, {"name", "nickname", "username"}, EmptyTexts::blankOrNull),
                               firstNonEmptyText(user, {"staff_name", "nickname", "name"}, EmptyTexts::blankOrNull),
                               QStringLiteral("员工")},
                              EmptyTexts::blankOrNull);
        out["operator_id"] = toJsonString(id);
        out["operator_name"] = toJsonString(name);
        out["operator_type"] = "staff";
    } else {
        // The phone number is the last choice, used only when the account has no name of any kind.
        QString name = firstNonEmptyText(user, {"nickname", "name", "username", "phone"}, EmptyTexts::blankOrNull);
        out["operator_id"] = toJsonString(AppStorage::userId());
        out["operator_name"] = toJsonString(name.isEmpty() ? QStringLiteral("店主") : name);
        out["operator_type"] = "owner";
    }
    return out;
}

QCoro::Task<void> BatchSalePage::showInfoDialog(QString title, QString text)
{
    // The alert takes the button text first and the title last.
    co_await showAppAlertDialog(this, QStringLiteral("知道了"), text, title);
}

// Sends the cart as one sale and shows the outcome. m_submitting is set before the first wait on
// the network and cleared only after the result dialogs are closed, so a second click cannot send
// the same cart again.
QCoro::Task<void> BatchSalePage::submitBatchSale()
{
    if (m_submitting)
        co_return;
    // Checked here again, because the state of the button does not protect against other callers.
    const QStringList issues = collectSubmitIssues();
    if (!issues.isEmpty()) {
        // Each issue in the user's language, one a line.
        QStringList shown;
        for (const QString &issue : issues)
            shown << lit(issue);
        const auto issueList = shown.join(u'\n');
        co_await showInfoDialog(QStringLiteral("提示"), issueList);
        co_return;
    }
    QPointer<BatchSalePage> self(this);
    m_submitting = true;
    refreshFigures();
    QString failure;
    try {
        QList<double> prices;
        for (const BatchSaleItem &line : m_items)
            prices << line.salePrice;
        const json::value extraText = toJsonString(m_extraCost->text());
        // Worked out over the whole cart before any line is written, since each share depends on
        // the sum of all prices.
        const QList<double> shares = BatchSale::allocateExtraCost(prices, BatchSale::toDouble(&extraText));
        // Read once for the whole batch, so that a sale made around midnight does not spread over
        // two days.
        const QDate today = QDate::currentDate();
        const QString saleDate = dayText(today);
        json::array lines;
        for (int i = 0; i < m_items.size(); ++i)
            lines.push_back(m_items[i].toSubmitPayload(shares[i], m_extraCostDescription->text(), saleDate));
        ApiPostOptions options;
        options.skipContext = true;
        json::object &body = options.body;
        body["store_id"] = toJsonString(storeId());
        const QString customerId = firstNonEmptyText(m_customer, {"id"}, EmptyTexts::blankOrNull);
        // A sale without a chosen customer sends null and not an empty text; the name then falls
        // back to the walk-in wording.
        body["customer_id"] = customerId.isEmpty() ? json::value(nullptr) : json::value(toJsonString(customerId));
        const QString customerName = firstNonEmptyText(m_customer, {"name"}, EmptyTexts::blankOrNull);
        body["customer_name"] = toJsonString(customerName.isEmpty() ? QStringLiteral("散客") : customerName);
        body["customer_phone"] = toJsonString(firstNonEmptyText(m_customer, {"phone"}, EmptyTexts::blankOrNull));
        body["customer_address"] = toJsonString(firstNonEmptyText(m_customer, {"address"}, EmptyTexts::blankOrNull));
        body["payment_method"] = "cash";
        for (const auto &entry : operatorPayload())
            body[entry.key()] = entry.value();
        body["items"] = std::move(lines);
        const json::object reply = co_await ApiClient::instance().post(QStringLiteral("/api/add-sale-batch.php"),
                                                                       std::move(options));
        if (!self)
            co_return;
        // Inside the try block, so an exception while the reply is handled also ends in the
        // failure dialog and does not leave the page locked.
        co_await handleSubmitResult(reply);
    } catch (...) {
        failure = userFacingErrorMessage(std::current_exception(), QStringLiteral("出库失败"));
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        co_await showInfoDialog(QStringLiteral("出库失败"), failure);
    if (!self)
        co_return;
    // Reached after success and failure alike; only a destroyed page skips it, and then there is
    // nothing left to unlock.
    m_submitting = false;
    refreshFigures();
    Q_EMIT submitFinished();
}

// Sorts a reply into full success, no success or partial success and brings the cart in line:
// cleared, left as it is, or cut down to the failed lines.
QCoro::Task<void> BatchSalePage::handleSubmitResult(json::object reply)
{
    QPointer<BatchSalePage> self(this);
    const json::object data = ResponseParser::asMap(ResponseParser::unwrapDataMap(reply));
    // Looks for all spellings in the data first and only then at the top of the reply.
    const auto field = [&](std::initializer_list<std::string_view> keys) {
        return firstNonEmptyText({firstNonEmptyText(data, keys, EmptyTexts::blankOrNull),
                                  firstNonEmptyText(reply, keys, EmptyTexts::blankOrNull)},
                                 EmptyTexts::blankOrNull);
    };
    // The first key that holds a list decides, even if the list is empty: an empty "failures" in
    // the data keeps "errors" from being read. Entries that are not maps are left out.
    const auto namedList = [&](std::initializer_list<std::string_view> keys) {
        json::array out;
        for (const json::object *source : std::array<const json::object *, 2>{&data, &reply}) {
            for (const std::string_view key : keys) {
                if (const json::array *list = memberArray(*source, key)) {
                    for (const json::value &element : *list)
                        if (json::object map = ResponseParser::asMap(element); !map.empty())
                            out.push_back(std::move(map));
                    return out;
                }
            }
        }
        return out;
    };
    const int successCount = BatchSale::toInt(field({"success_count"}));
    const int failCount = BatchSale::toInt(field({"fail_count"}));
    const json::array failures = namedList({"failures", "failed", "errors"});
    const json::array results = namedList({"results", "items"});
    // Counts lines, not pieces, and is taken before the cart is changed below.
    const int lineCount = int(m_items.size());
    const QString amountText = field({"success_amount"});
    // Without an amount from the server the sum of the cart stands in, which has to be read before
    // the cart is cleared.
    const double amount = amountText.isEmpty() ? totalAmount() : amountText.toDouble();

    // A reply without counts is judged by its success flag alone, the one at the top before the
    // one in the data.
    if (successCount <= 0 && failCount <= 0) {
        std::optional<bool> flag = batch_sale_page::flagOf(member(reply, "success"));
        if (!flag)
            flag = batch_sale_page::flagOf(member(data, "success"));
        // No flag in either place counts as failure, so an unclear reply does not clear the cart.
        if (!flag.value_or(false)) {
            const auto failureText = sanitizeUserFacingMessage(batch_sale_page::shownMessage(data, reply),
                                                                                      QStringLiteral("出库失败，请稍后重试"));
            co_await showInfoDialog(QStringLiteral("出库失败"), failureText);
            co_return;
        }
    }
    QStringList failedChannels;
    // True when something was sold, or when the reply reports no failure at all. A batch in which
    // every line failed changes no stock and skips this step.
    if (successCount > 0 || (failCount == 0 && failures.empty())) {
        try {
            // The sale is already booked on the server, so trouble with local flags must not turn
            // it into a failure.
            co_await markRefreshFlags();
        } catch (...) {
        }
        failedChannels = co_await autoUnlistSoldResults(results);
        if (!self)
            co_return;
    }
    // With three lines, a success count of 3 is a full success, and so is a reply with a true flag
    // but no counts and no failures. A count of 2 goes on to the partial case.
    if ((successCount >= lineCount && lineCount > 0) || (successCount == 0 && failCount == 0 && failures.empty())) {
        // Composed before the reset below, which clears the customer named in the text.
        const QString text = BatchSale::appendUnlistWarning(
            BatchSale::successContent(successCount > 0 ? successCount : lineCount, amount,
                                      firstNonEmptyText(m_customer, {"name"}, EmptyTexts::blankOrNull)),
            failedChannels);
        // The cart is emptied before the dialog opens, so the sold goods are gone from the page
        // while the user reads.
        resetAfterSubmit();
        co_await showInfoDialog(QStringLiteral("批量出库成功"), text);
        co_return;
    }
    // Nothing was sold: the cart stays complete and can be sent again after a correction.
    if (successCount <= 0) {
        const json::object first = failures.empty() ? json::object{} : objectOrEmpty(failures.front());
        // The reason of the first failed line says more than the general message, so it comes
        // first.
        const QString message = firstNonEmptyText({firstNonEmptyText(first, {"message"}, EmptyTexts::blankOrNull),
                                                   firstNonEmptyText(data, {"message"}, EmptyTexts::blankOrNull),
                                                   firstNonEmptyText(reply, {"message"}, EmptyTexts::blankOrNull)});
        const auto failureMessage = sanitizeUserFacingMessage(message, QStringLiteral("出库失败，请稍后重试"));
        co_await showInfoDialog(QStringLiteral("出库失败"), failureMessage);
        co_return;
    }
    // Only the lines that failed stay in the cart, so the next settlement does not contain the
    // goods already sold.
    QSet<QString> failedIds;
    for (const json::value &failure : failures)
        if (const QString id = firstNonEmptyText(objectOrEmpty(failure), {"product_id", "id"}, EmptyTexts::blankOrNull);
            !id.isEmpty())
            failedIds.insert(id);
    // A reply that names no failed product gives nothing to go by, and the cart then stays as it
    // is.
    if (!failedIds.isEmpty()) {
        m_items.removeIf([&failedIds](const BatchSaleItem &line) { return !failedIds.contains(line.productId); });
        rebuildCart();
    }
    const auto outcomeMessage = BatchSale::appendUnlistWarning(BatchSale::partialContent(failCount, failures, successCount, amount),
                                                           failedChannels);
    co_await showInfoDialog(QStringLiteral("部分出库成功"),
                            outcomeMessage);
}

// Takes each sold product off the two sales channels and returns the names of the channels where
// that failed at least once. It uses no member of the page, and one failed request does not stop
// the remaining ones.
QCoro::Task<QStringList> BatchSalePage::autoUnlistSoldResults(json::array results)
{
    QStringList failed;
    const QString userId = AppStorage::userId().trimmed();
    for (const json::value &element : results) {
        const json::object result = objectOrEmpty(element);
        // Goods of which pieces are still left keep their listing.
        if (firstNonEmptyText(result, {"new_status"}, EmptyTexts::blankOrNull) != QLatin1String("sold"))
            continue;
        const QString productId = firstNonEmptyText(result, {"product_id", "id"}, EmptyTexts::blankOrNull);
        if (productId.isEmpty())
            continue;
        bool shopFailed = false;
        try {
            ApiPostOptions options;
            options.skipContext = true;
            options.body["id"] = toJsonString(productId);
            options.body["is_listed"] = 0;
            co_await ApiClient::instance().post(QStringLiteral("/api/update-product-list-status.php"),
                                                std::move(options));
        } catch (...) {
            shopFailed = true;
        }
        // Each channel is named once, however many products failed there, so the warning never
        // lists more than two.
        if (shopFailed && !failed.contains(QStringLiteral("小店")))
            failed << QStringLiteral("小店");
        // The second channel is addressed by user and product together and is skipped when no user
        // id is known.
        if (userId.isEmpty())
            continue;
        bool circleFailed = false;
        try {
            ApiPostOptions options;
            options.skipContext = true;
            options.body["user_id"] = toJsonString(userId);
            options.body["product_id"] = toJsonString(productId);
            co_await ApiClient::instance().post(QStringLiteral("/api/unpublish-from-tonghangquan.php"),
                                                std::move(options));
        } catch (...) {
            circleFailed = true;
        }
        if (circleFailed && !failed.contains(QStringLiteral("同行圈")))
            failed << QStringLiteral("同行圈");
    }
    co_return failed;
}

// Tells other pages through stored flags that their data is out of date, then drops the cached
// replies. An error in one of the writes ends the function before the caches are cleared; the
// caller goes on regardless.
QCoro::Task<void> BatchSalePage::markRefreshFlags()
{
    co_await AppStorage::setBool(StorageKeys::needRefreshInventory, true);
    co_await AppStorage::setBool(StorageKeys::needRefreshProducts, true);
    co_await AppStorage::setBool(StorageKeys::needRefreshHome, true);
    const auto updatedAt = QString::number(QDateTime::currentMSecsSinceEpoch());
    co_await AppStorage::setString(QStringLiteral("lastInventoryUpdateTime"), updatedAt);
    static const std::array<const char *, 4> cachedReads = {"/api/get-inventory.php", "/api/get-inventory-detail.php",
                                                            "/api/get-dashboard-stats.php", "/api/get-shop-products.php"};
    // Without this a page that reloads could be served stock figures from before the sale.
    for (const char *endpoint : cachedReads)
        ApiClient::instance().clearCache(QString::fromLatin1(endpoint));
}

void BatchSalePage::resetAfterSubmit()
{
    m_items.clear();
    m_customer = {};
    // The extra cost belongs to the finished sale and must not be charged again with the next one.
    m_extraCost->clear();
    m_extraCostDescription->clear();
    rebuildCart();
}

// ---- the screen -------------------------------------------------------------------------------------------------

void BatchSalePage::buildFrame()
{
    using namespace batch_sale_page;
    // Needs a page without a layout, as in the constructor or after retranslate has removed the
    // old one.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (m_title && m_title->parentWidget() != this) {
        // The page frame's bar has taken the title: it stays there and only reads again.
        m_title->setText(lit(QStringLiteral("批量出库")));
    } else {
        m_title = label(lit(QStringLiteral("批量出库")), QStringLiteral("font-size: 17px; font-weight: 700; color: #111827;"));
        m_title->setAlignment(Qt::AlignCenter);
        m_title->setFixedHeight(48);
        outer->addWidget(m_title);
        // Marks the label as the title, so that the surrounding page frame can move it into its
        // own bar.
        AppPageBack::markTitle(m_title);
    }

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_scrollBody = new QWidget;
    m_scrollBody->setObjectName(QStringLiteral("batchSaleBody"));
    m_scrollBody->setStyleSheet(QStringLiteral("#batchSaleBody { background: #F6F7F9; }"));
    auto *column = new QVBoxLayout(m_scrollBody);
    // The wide bottom margin lets the last card scroll clear of the bar, which covers the lowest
    // 72 pixels.
    column->setContentsMargins(14, 8, 14, 118);
    column->setSpacing(12);

    m_cartCard = shellCard(QStringLiteral("batchSaleCart"));
    // The layout stays for the life of the frame; rebuildCart only exchanges what is in it.
    m_cartLayout = new QVBoxLayout(m_cartCard);
    m_cartLayout->setContentsMargins(14, 14, 14, 14);
    m_cartLayout->setSpacing(10);
    column->addWidget(m_cartCard);

    auto *scanCard = shellCard(QStringLiteral("batchSaleScanCard"));
    auto *scanLayout = new QVBoxLayout(scanCard);
    scanLayout->setContentsMargins(14, 14, 14, 14);
    m_scan = new QPushButton(appIcon(QStringLiteral("qr_code")), lit(QStringLiteral("扫码加商品")));
    m_scan->setObjectName(QStringLiteral("batchSaleScan"));
    m_scan->setFixedHeight(48);
    m_scan->setStyleSheet(QStringLiteral("QPushButton { background: #FFD60A; border: none; border-radius: 12px; font-size: 15px;"
                                         " font-weight: 700; color: #111827; } QPushButton:disabled { background: #FFF1A8; }"));
    connect(m_scan, &QPushButton::clicked, this, [this] { startDetached(scanAndAddProduct(), QStringLiteral("batch sale scan")); });
    scanLayout->addWidget(m_scan);
    column->addWidget(scanCard);

    auto *summaryCard = shellCard(QStringLiteral("batchSaleSummary"));
    auto *summary = new QVBoxLayout(summaryCard);
    summary->setContentsMargins(14, 14, 14, 14);
    summary->setSpacing(8);
    summary->addWidget(panelHeader(lit(QStringLiteral("结算信息")), {}, &m_summaryAmount));
    summary->addWidget(fieldLabel(lit(QStringLiteral("客户"))));
    m_customerButton = new QPushButton;
    m_customerButton->setObjectName(QStringLiteral("batchSaleCustomer"));
    m_customerButton->setIcon(appIcon(QStringLiteral("chevron_down")));
    // The right-to-left direction puts the arrow icon on the right of the customer's name.
    m_customerButton->setLayoutDirection(Qt::RightToLeft);
    m_customerButton->setFixedHeight(42);
    m_customerButton->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #E5E7EB; border-radius: 10px; padding: 0 10px;"
                                                   " font-size: 15px; font-weight: 700; text-align: right; background: white; }"));
    connect(m_customerButton, &QPushButton::clicked, this, [this] { startDetached(selectCustomer(), QStringLiteral("batch sale customer")); });
    summary->addWidget(m_customerButton);
    m_summaryInputs = new QWidget;
    auto *inputs = new QGridLayout(m_summaryInputs);
    inputs->setContentsMargins(0, 0, 0, 0);
    inputs->setHorizontalSpacing(10);
    inputs->setVerticalSpacing(4);
    m_extraCost = new QLineEdit;
    m_extraCost->setObjectName(QStringLiteral("batchSaleExtraCost"));
    m_extraCost->setPlaceholderText(lit(QStringLiteral("请输入附加费用")));
    AppNumberField::makeMoney(m_extraCost);
    m_extraCost->setStyleSheet(lineEditStyle());
    m_extraCostDescription = new QLineEdit;
    m_extraCostDescription->setObjectName(QStringLiteral("batchSaleExtraCostDescription"));
    m_extraCostDescription->setPlaceholderText(lit(QStringLiteral("请输入费用说明")));
    m_extraCostDescription->setStyleSheet(lineEditStyle());
    // Caption and input alternate, one pair for each field. resizeEvent works out the new cells
    // from this order, so a further field has to be added in the same way.
    inputs->addWidget(fieldLabel(lit(QStringLiteral("附加费用"))), 0, 0);
    inputs->addWidget(m_extraCost, 1, 0);
    inputs->addWidget(fieldLabel(lit(QStringLiteral("费用说明"))), 0, 1);
    inputs->addWidget(m_extraCostDescription, 1, 1);
    summary->addWidget(m_summaryInputs);
    column->addWidget(summaryCard);
    column->addStretch();
    scroll->setWidget(m_scrollBody);
    outer->addWidget(scroll, 1);

    // The bottom bar floats over the list's free end.
    m_bottomBar = new QFrame(this);
    m_bottomBar->setObjectName(QStringLiteral("batchSaleBar"));
    m_bottomBar->setStyleSheet(QStringLiteral("#batchSaleBar { background: rgba(255,255,255,0.97); border-top: 1px solid #E5E7EB; }"));
    auto *bar = new QHBoxLayout(m_bottomBar);
    bar->setContentsMargins(16, 10, 16, 10);
    auto *figures = new QVBoxLayout;
    figures->setSpacing(2);
    m_barCount = label({}, QStringLiteral("font-size: 12px; color: #6B7280;"));
    m_barAmount = label({}, QStringLiteral("font-size: 22px; font-weight: 800; color: %1;").arg(amber));
    figures->addWidget(m_barCount);
    figures->addWidget(m_barAmount);
    bar->addLayout(figures, 1);
    m_settle = new QPushButton;
    m_settle->setObjectName(QStringLiteral("batchSaleSettle"));
    m_settle->setFixedSize(132, 48);
    m_settle->setStyleSheet(QStringLiteral("QPushButton { background: #FFD60A; border: none; border-radius: 24px; font-size: 16px;"
                                           " font-weight: 800; color: #111827; }"
                                           " QPushButton:disabled { background: #FFF1A8; color: #A8A29E; }"));
    connect(m_settle, &QPushButton::clicked, this, [this] { startDetached(submitBatchSale(), QStringLiteral("batch sale submit")); });
    bar->addWidget(m_settle);

    // Not part of the layout but laid over the whole page by resizeEvent; while visible it takes
    // the clicks meant for the controls beneath.
    m_overlay = new QWidget(this);
    m_overlay->setObjectName(QStringLiteral("batchSaleOverlay"));
    m_overlay->setStyleSheet(QStringLiteral("#batchSaleOverlay { background: rgba(0,0,0,0.18); }"));
    auto *overlayLayout = new QVBoxLayout(m_overlay);
    auto *box = new QFrame;
    box->setFixedWidth(132);
    box->setStyleSheet(QStringLiteral("background: rgba(17,24,39,0.88); border-radius: 12px;"));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(12, 16, 12, 16);
    boxLayout->setSpacing(12);
    auto *spinner = new QLabel;
    spinner->setPixmap(appIcon(QStringLiteral("sync"), Qt::white).pixmap(28, 28));
    spinner->setAlignment(Qt::AlignCenter);
    boxLayout->addWidget(spinner);
    m_overlayText = label({}, QStringLiteral("color: white; font-size: 13px;"));
    m_overlayText->setObjectName(QStringLiteral("batchSaleOverlayText"));
    m_overlayText->setAlignment(Qt::AlignCenter);
    m_overlayText->setWordWrap(true);
    boxLayout->addWidget(m_overlayText);
    overlayLayout->addWidget(box, 0, Qt::AlignCenter);
    m_overlay->hide();
    // Built after the page was shown (a change of language), widgets outside the layout start hidden.
    m_bottomBar->show();

    // The bar and the overlay have no layout to place them, and no resize event need follow, so
    // they are placed now. The null pointer marks a call without a real event.
    resizeEvent(nullptr);
    // Comes last because it writes into the labels and buttons created above.
    rebuildCart();
}

void BatchSalePage::resizeEvent(QResizeEvent *event)
{
    if (event)
        QWidget::resizeEvent(event);
    // A resize can arrive before the frame exists.
    if (!m_bottomBar)
        return;
    // The bar keeps a height of 72 at the lower edge, whatever the size of the page.
    m_bottomBar->setGeometry(0, height() - 72, width(), 72);
    m_bottomBar->raise();
    m_overlay->setGeometry(rect());
    // Raised after the bar, so that the overlay covers the settle button too.
    m_overlay->raise();
    // The extra cost inputs stand side by side from 360 wide, else one above the other.
    if (auto *grid = qobject_cast<QGridLayout *>(m_summaryInputs->layout())) {
        // Before the first layout pass the widget may have no width, so it is derived from the
        // page: 56 is twice the column margin of 14 plus twice the card margin of 14. A page 416
        // wide gives exactly 360.
        const bool sideBySide = m_summaryInputs->width() >= 360 || (m_summaryInputs->width() == 0 && width() - 56 >= 360);
        QList<QWidget *> cells;
        // Collected first, because removing a widget shifts the indexes of the ones behind it.
        for (int i = 0; i < grid->count(); ++i)
            cells << grid->itemAt(i)->widget();
        for (QWidget *cell : cells)
            grid->removeWidget(cell);
        // The third cell, i = 2, is the caption of the second field: field 1, part 0. Side by side
        // it goes to row 0, column 1; stacked it goes to row 2, column 0.
        for (int i = 0; i < cells.size(); ++i) {
            const int field = i / 2;
            const int part = i % 2;
            if (sideBySide)
                grid->addWidget(cells[i], part, field);
            else
                grid->addWidget(cells[i], field * 2 + part, 0);
        }
        grid->setVerticalSpacing(sideBySide ? 4 : 6);
    }
    // Only the tiles move: rebuilding the lines would take the focus and the cursor from a price being typed.
    const int perRow = metricsPerRow();
    if (m_cartCard) {
        for (QWidget *metrics : m_cartCard->findChildren<QWidget *>(QStringLiteral("batchSaleMetrics")))
            arrangeMetrics(metrics, perRow);
    }
}

int BatchSalePage::metricsPerRow() const
{
    // Takes off the side margins between the scroll body and the tiles: 28 for the column, 24 for
    // the line card and 28 for the cart card. A body 410 wide leaves 330 and gets three tiles a
    // row, one of 409 gets two.
    const int available = std::max(0, m_scrollBody ? m_scrollBody->width() - 28 - 24 - 28 : 0);
    return available >= 330 ? 3 : 2;
}

void BatchSalePage::arrangeMetrics(QWidget *metrics, int perRow)
{
    auto *grid = qobject_cast<QGridLayout *>(metrics->layout());
    // The last arrangement is remembered on the widget, so a resize that changes nothing costs
    // nothing. A new widget has no such property, which reads as 0 and never equals 2 or 3.
    if (!grid || metrics->property("perRow").toInt() == perRow)
        return;
    metrics->setProperty("perRow", perRow);
    QList<QWidget *> tiles;
    // takeAt hands over the layout item but not the tile: the item has to be deleted here, while
    // the tile stays with its parent and is placed again.
    while (QLayoutItem *item = grid->takeAt(0)) {
        if (QWidget *tile = item->widget())
            tiles << tile;
        delete item;
    }
    // On the way from three columns to two, the third has to lose its stretch, or it would go on
    // taking up a share of the width while empty.
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, c < perRow ? 1 : 0);
    // Four tiles at three a row put the last one in row 1, column 0.
    for (int i = 0; i < tiles.size(); ++i)
        grid->addWidget(tiles[i], i / perRow, i % perRow);
}

// Builds the card of one line. The handlers hold the index and not the line, so a card is valid
// only until the list changes its order or length; each such change is followed by rebuildCart.
QWidget *BatchSalePage::productCard(int index, const BatchSaleItem &line)
{
    using namespace batch_sale_page;
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("batchSaleLine"));
    card->setStyleSheet(QStringLiteral("#batchSaleLine { background: #FFFBEA; border: 1px solid #F5E3A3; border-radius: 14px; }"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    if (!line.imageUrls.isEmpty()) {
        AppNetworkImageOptions options;
        options.fit = AppImageFit::cover;
        options.borderRadius = 10;
        // Three times the display size of 60, which keeps the picture sharp on dense screens.
        options.cacheWidth = 180;
        options.cacheHeight = 180;
        options.cacheNamespace = QStringLiteral("batch_sale");
        options.fadeInDurationMs = 150;
        auto *image = new AppNetworkImage(line.imageUrls.first(), options);
        image->setFixedSize(60, 60);
        auto *placeholder = new QLabel;
        placeholder->setAlignment(Qt::AlignCenter);
        placeholder->setStyleSheet(QStringLiteral("background: #E5E7EB; border-radius: 10px;"));
        placeholder->setPixmap(appIcon(QStringLiteral("inventory"), QColor(0x9C, 0xA3, 0xAF)).pixmap(26, 26));
        // Stands in when the picture cannot be shown.
        image->setFallback(placeholder);
        top->addWidget(image, 0, Qt::AlignTop);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *name = label(line.displayName, QStringLiteral("font-size: 15px; font-weight: 700; color: #111827; border: none;"));
    name->setWordWrap(true);
    name->setObjectName(QStringLiteral("batchSaleLineName"));
    texts->addWidget(name);
    if (!line.specText.isEmpty()) {
        auto *specs = label(line.specText, QStringLiteral("font-size: 12px; color: #6B7280; border: none;"));
        specs->setWordWrap(true);
        texts->addWidget(specs);
    }
    if (!line.code.isEmpty())
        texts->addWidget(label(lit(composeSentence(QStringLiteral("sentence.batchSaleLineCode"), QStringLiteral("编码：{code}"),
                                                   {{.name = QStringLiteral("code"), .text = line.code}})),
                               QStringLiteral("font-size: 12px; color: #6B7280; border: none;")));
    top->addLayout(texts, 1);
    auto *remove = new QPushButton(lit(QStringLiteral("删除")));
    remove->setObjectName(QStringLiteral("batchSaleRemove"));
    remove->setFlat(true);
    remove->setStyleSheet(QStringLiteral("QPushButton { color: #DC2626; border: none; font-weight: 700; background: transparent; }"));
    connect(remove, &QPushButton::clicked, this, [this, index] { removeItem(index); });
    top->addWidget(remove, 0, Qt::AlignTop);
    layout->addLayout(top);

    // The metric tiles, 3 a row from 330 wide, else 2.
    QList<QWidget *> tiles;
    tiles << metricTile(lit(QStringLiteral("库存")), AppScope::counted(this, line.availableStock, QStringLiteral(" 件")),
                        QStringLiteral("#374151"));
    // Cost prices appear only for accounts allowed to see them; refreshPermissions rebuilds the
    // cards once the answer is known.
    if (m_canViewCost)
        tiles << metricTile(lit(QStringLiteral("进货价")), yuanText(BatchSale::money(line.costPrice)), QStringLiteral("#EA580C"));
    // A wholesale price of 0 means that the record names none, so the tile is left out.
    if (line.wholesalePrice > 0)
        tiles << metricTile(lit(QStringLiteral("批发价")), yuanText(BatchSale::money(line.wholesalePrice)),
                            QStringLiteral("#7C3AED"));
    tiles << metricTile(lit(QStringLiteral("零售价")), yuanText(BatchSale::money(line.retailPrice)), QStringLiteral("#2563EB"));
    auto *metrics = new QWidget;
    metrics->setObjectName(QStringLiteral("batchSaleMetrics"));
    auto *grid = new QGridLayout(metrics);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    // The positions given here are provisional: arrangeMetrics takes the tiles out again in this
    // order and spreads them over the columns.
    for (QWidget *tile : std::as_const(tiles))
        grid->addWidget(tile);
    arrangeMetrics(metrics, metricsPerRow());
    layout->addWidget(metrics);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(10);
    auto *quantityColumn = new QVBoxLayout;
    quantityColumn->addWidget(fieldLabel(lit(QStringLiteral("数量"))));
    auto *stepper = new QFrame;
    stepper->setObjectName(QStringLiteral("batchSaleStepper"));
    stepper->setFixedSize(124, 42);
    stepper->setStyleSheet(QStringLiteral("#batchSaleStepper { border: 1px solid #E5E7EB; border-radius: 10px; background: white; }"));
    auto *stepLayout = new QHBoxLayout(stepper);
    stepLayout->setContentsMargins(0, 0, 0, 0);
    stepLayout->setSpacing(0);
    // Both buttons differ only in sign, name and step; the limits are checked in changeQuantity
    // and not here.
    const auto stepButton = [&](const QString &text, const QString &objectName, int delta) {
        auto *button = new QPushButton(text);
        button->setObjectName(objectName);
        button->setFixedSize(40, 40);
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; font-size: 22px; font-weight: 700;"
                                             " background: transparent; }").arg(amber));
        connect(button, &QPushButton::clicked, this, [this, index, delta] { changeQuantity(index, delta); });
        return button;
    };
    stepLayout->addWidget(stepButton(QStringLiteral("-"), QStringLiteral("batchSaleMinus"), -1));
    auto *quantity = label(QString::number(line.quantity), QStringLiteral("font-size: 15px; font-weight: 800; border: none;"));
    quantity->setObjectName(QStringLiteral("batchSaleQuantity"));
    quantity->setAlignment(Qt::AlignCenter);
    stepLayout->addWidget(quantity, 1);
    stepLayout->addWidget(stepButton(QStringLiteral("+"), QStringLiteral("batchSalePlus"), 1));
    quantityColumn->addWidget(stepper);
    bottom->addLayout(quantityColumn);
    auto *priceColumn = new QVBoxLayout;
    priceColumn->addWidget(fieldLabel(lit(QStringLiteral("销售价"))));
    // Shows the stored text instead of the formatted number, so that input such as "12." comes
    // back unchanged after a rebuild.
    auto *price = new QLineEdit(line.salePriceText);
    price->setObjectName(QStringLiteral("sale-price-%1-%2").arg(line.id).arg(index));
    price->setPlaceholderText(lit(QStringLiteral("请输入销售价")));
    AppNumberField::makeMoney(price);
    price->setStyleSheet(lineEditStyle());
    // textEdited is emitted for the user's typing only, so filling the field from code does not
    // mark the price as edited.
    connect(price, &QLineEdit::textEdited, this, [this, index](const QString &text) { setItemSalePrice(index, text); });
    priceColumn->addWidget(price);
    bottom->addLayout(priceColumn, 1);
    layout->addLayout(bottom);
    return card;
}

// Replaces the header and all cards from m_items. It also replaces the price fields and with them
// the focus, so it is meant for changes to the lines and not for typing.
void BatchSalePage::rebuildCart()
{
    using namespace batch_sale_page;
    if (!m_cartLayout)
        return;
    while (QLayoutItem *item = m_cartLayout->takeAt(0)) {
        // Deleted later and not at once, because the click that led here may come from a button
        // inside the card, which has to survive its own signal.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // The old count label goes with the old header, so the pointer is set anew before
    // refreshFigures writes to it.
    m_cartLayout->addWidget(panelHeader(lit(QStringLiteral("出库清单")), {}, &m_cartCount));
    m_cartCount->setObjectName(QStringLiteral("batchSaleCartCount"));
    if (m_items.isEmpty()) {
        auto *empty = new QWidget;
        auto *emptyLayout = new QVBoxLayout(empty);
        auto *icon = new QLabel;
        icon->setPixmap(appIcon(QStringLiteral("document"), QColor(0xC0, 0xC4, 0xCC)).pixmap(40, 40));
        icon->setAlignment(Qt::AlignCenter);
        emptyLayout->addWidget(icon);
        auto *title = label(lit(QStringLiteral("还没有商品")), QStringLiteral("font-size: 15px; font-weight: 700; color: #374151; border: none;"));
        title->setAlignment(Qt::AlignCenter);
        emptyLayout->addWidget(title);
        auto *hint = label(lit(QStringLiteral("先扫码把要出库的商品加入清单")), QStringLiteral("font-size: 12px; color: #9CA3AF; border: none;"));
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        emptyLayout->addWidget(hint);
        m_cartLayout->addWidget(empty);
    } else {
        for (int i = 0; i < m_items.size(); ++i)
            m_cartLayout->addWidget(productCard(i, m_items[i]));
    }
    refreshFigures();
}

// Brings everything that depends on the state up to date without creating widgets, so it can run
// on every keystroke in a price field.
void BatchSalePage::refreshFigures()
{
    // Before the frame is built there is nothing to write to.
    if (!m_settle)
        return;
    const QString quantityText = AppScope::counted(this, totalQuantity(), QStringLiteral(" 件"));
    const QString amountText = yuanText(BatchSale::money(totalAmount()));
    if (m_cartCount)
        m_cartCount->setText(quantityText);
    m_summaryAmount->setText(amountText);
    const QString customerName = firstNonEmptyText(m_customer, {"name"}, EmptyTexts::blankOrNull);
    m_customerButton->setText(customerName.isEmpty() ? lit(QStringLiteral("散客")) : customerName);
    m_barCount->setText(AppScope::t(this, QStringLiteral("sentence.batchSaleListCount"), QStringLiteral("当前清单 · {count}"),
                                    {{QStringLiteral("count"), quantityText}}));
    m_barAmount->setText(amountText);
    m_settle->setText(lit(m_submitting ? QStringLiteral("结算中...") : QStringLiteral("一键结算")));
    // Worked out anew on each refresh, so the button follows the cart, the permission and the
    // running work without being set elsewhere.
    m_settle->setEnabled(canSubmit());
    m_scan->setEnabled(!m_loading && !m_submitting);
    m_overlay->setVisible(m_loading || m_submitting);
    // Submitting wins over loading, and the general wording covers a loading state without a text.
    m_overlayText->setText(lit(m_submitting ? QStringLiteral("正在出库...")
                                            : m_loadingText.isEmpty() ? QStringLiteral("加载中") : m_loadingText));
    if (m_overlay->isVisible())
        m_overlay->raise();
    // Emitted on every refresh, even if no figure has changed, so a listener should read the state
    // and not count the signals.
    Q_EMIT changed();
}
