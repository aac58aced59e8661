/*
 * Configures the shared partner picker for customers: how rows are fetched, sorted, drawn and
 * turned into a result, and how a new customer is added and chosen at once. Records may name the
 * same fact under different keys, so the readers here try several in turn, and both ways of
 * choosing end in a record with "id" and "customer_id" set alike when an id is known. The add form
 * can also be filled from the clipboard.
 */
#include "desktop/finance/desktop_customer_picker.h"

#include "core/localization/composed_sentence.h"
#include "core/network/response_parser.h"
#include "core/scope/app_scope.h"
#include "core/storage/app_storage_keys.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "desktop/finance/finance_rules.h"
#include "desktop/finance/partner_form.h"
#include "desktop/finance/partner_picker_dialog.h"
#include "desktop/widgets/desktop_paint.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace std::chrono_literals;

namespace {
namespace desktop_customer_picker {

QString idOf(const json::object &row)
{
    return finance::firstOf(row, {"id", "customer_id", "customerId"});
}

QString nameOf(const json::object &row)
{
    return finance::firstOf(row, {"name", "customer_name"});
}

// Text that is not a whole number counts as zero: "12" gives 12, while "12次" or a missing key
// gives 0. Such customers sort last and get no badge.
int purchaseCountOf(const json::object &row)
{
    const QString text = finance::firstOf(row, {"purchase_count", "purchaseCount", "buy_count"});
    bool ok = false;
    const int count = text.toInt(&ok);
    return ok ? count : 0;
}

// A label of the customer's own text as it stands, or of the client's stand-in (translated) when there is none.
Text *shopTextOr(const QString &text, const QString &standIn, QWidget *parent)
{
    auto *label = new Text(parent);
    if (text.isEmpty())
        label->setText(standIn);
    else
        label->setShopText(text);
    return label;
}

QWidget *buildRow(const json::object &row, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    const QString name = nameOf(row);
    auto *avatar = shopTextOr(name.isEmpty() ? QString() : name.right(1), QStringLiteral("客"), box);
    avatar->setFixedSize(40, 40);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(QStringLiteral("background: #FFF7CC; color: #92400E; border-radius: 20px; font-size: 16px;"
                                         " font-weight: 800;"));
    line->addWidget(avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    auto *nameText = shopTextOr(name, QStringLiteral("未命名客户"), box);
    nameText->setObjectName(QStringLiteral("customerPickerName"));
    styleDesktopLabel(nameText, QColor(0x111827), 14, 700);
    nameRow->addWidget(nameText);
    const int count = purchaseCountOf(row);
    if (count > 0) {
        // Composed, so the badge reads in the language of the moment and again after a switch.
        auto *badge = new Text(countSentence(QStringLiteral("sentence.purchases"), QStringLiteral("购{count}"), count), box);
        badge->setStyleSheet(QStringLiteral("background: #FEF3C7; color: #B45309; border-radius: 8px; padding: 1px 6px;"
                                            " font-size: 11px; font-weight: 700;"));
        nameRow->addWidget(badge);
    }
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    const QString phone = finance::firstOf(row, {"phone", "mobile"});
    auto *phoneText = shopTextOr(phone, QStringLiteral("未填写手机号"), box);
    styleDesktopLabel(phoneText, QColor(0x4B5563), 12.5, 500);
    texts->addWidget(phoneText);
    const QString address = finance::firstOf(row, {"address"});
    if (!address.isEmpty()) {
        auto *addressText = shopTextOr(address, QString(), box);
        styleDesktopLabel(addressText, QColor(0x9CA3AF), 12, 500);
        texts->addWidget(addressText);
    }
    line->addLayout(texts, 1);
    return box;
}

// What "新增并选择" chooses: the saved customer (its id from the reply when the record has none), with the
// texts typed where the saved record has none.
json::object addedCustomer(const json::object &reply, const json::object &sent)
{
    // The saved customer may be nested under one of these keys. If none holds a record, the empty
    // object lets the typed values fill in below.
    static const ResponseParser::Keys keys = {"customer", "item", "detail", "data"};
    const json::object record = ResponseParser::extractSingleMap(reply, keys).value_or(json::object());
    // The id inside the record goes first, then one beside it in the reply; blank texts and "null"
    // are skipped.
    const QString id = firstNonEmptyText(
        QStringList{idOf(record), finance::firstOf(reply, {"id", "customer_id"})}, EmptyTexts::blankOrNull);
    json::object result = record;
    // Without a usable id neither key is written, so no blank id is made up here.
    if (!id.isEmpty()) {
        result["id"] = toJsonString(id);
        result["customer_id"] = toJsonString(id);
    }
    for (std::string_view key : {"name", "phone", "address", "notes"})
        result[key] = savedOrSent(record, sent, key);
    result["email"] = toJsonString(finance::firstOf(record, {"email"}));
    // A record that names no status is treated as active.
    const QString status = finance::firstOf(record, {"status"});
    result["status"] = toJsonString(status.isEmpty() ? QStringLiteral("active") : status);
    return result;
}

// Sets up the add form for customers and returns the new one, or nothing when none was added.
QCoro::Task<std::optional<json::object>> addAndSelect(QWidget *parent)
{
    PartnerAddConfig add;
    add.form.nameLabel = QStringLiteral("姓名");
    add.form.nameHint = QStringLiteral("客户姓名");
    add.form.phoneHint = QStringLiteral("11 位手机号");
    add.form.phoneDigitsOnly = true;
    add.nameMissing = QStringLiteral("请填写姓名");
    add.endpoint = QStringLiteral("/api/add-customer.php");
    add.body.blankEmail = true;
    add.blankImages = true;
    add.refreshFlag = StorageKeys::needRefreshCustomers;
    add.failureAction = QStringLiteral("保存客户");
    // Builds the paste button for the form. The handler keeps its own copy of the form's field
    // pointers, and with the button as context the connection ends when the button is destroyed.
    add.extraActions = [parent](const PartnerForm &form) {
        auto *paste = new QPushButton(AppScope::literal(parent, QStringLiteral("粘贴识别")));
        paste->setObjectName(QStringLiteral("customerPickerPaste"));
        paste->setStyleSheet(QStringLiteral("QPushButton { color: #92400E; border: none; font-weight: 700; }"));
        QObject::connect(paste, &QPushButton::clicked, paste, [form, paste] { pasteContact(form, paste); });
        return QList<QWidget *>{paste};
    };
    add.chosen = &addedCustomer;
    QCoro::Task<std::optional<json::object>> adding = addPartnerAndSelect(parent, std::move(add));
    co_return co_await std::move(adding);
}

} // namespace desktop_customer_picker
} // namespace

// Fills the form from the clipboard. Only recognised parts are written, so a pasted phone number
// alone leaves a name typed earlier in place.
void pasteContact(const PartnerForm &form, QWidget *context)
{
    const QString text = QGuiApplication::clipboard()->text().trimmed();
    if (text.isEmpty()) {
        AppToast::show(context, AppScope::literal(context, QStringLiteral("剪贴板为空")));
        return;
    }
    const finance::Contact contact = finance::parseCustomerContact(text);
    // An address by itself is not enough: without a name or a phone number the form stays
    // untouched.
    if (contact.name.isEmpty() && contact.phone.isEmpty()) {
        AppToast::show(context, AppScope::literal(context, QStringLiteral("未识别到有效客户信息")));
        return;
    }
    if (!contact.name.isEmpty())
        form.name->setText(contact.name);
    if (!contact.phone.isEmpty())
        form.phone->setText(contact.phone);
    if (!contact.address.isEmpty())
        form.address->setText(contact.address);
    AppToast::show(context, AppScope::literal(context, QStringLiteral("已识别粘贴内容")));
}

// Keeps all fields of the row and writes the main ones under fixed keys, so the receiver need not
// know the variants. A row with only "customerId" gains "id" and "customer_id"; missing values
// become empty texts.
json::object customerPickerResult(const json::object &row)
{
    json::object result = row;
    const QString id = desktop_customer_picker::idOf(row);
    const QString name = desktop_customer_picker::nameOf(row);
    result["id"] = toJsonString(id);
    result["customer_id"] = toJsonString(id);
    result["name"] = toJsonString(name);
    result["customer_name"] = toJsonString(name);
    result["phone"] = toJsonString(finance::firstOf(row, {"phone", "mobile"}));
    result["address"] = toJsonString(finance::firstOf(row, {"address"}));
    return result;
}

// Most purchases first. The sort is stable, so equal counts keep the server's order: A 3, B 5, C 3
// becomes B, A, C. An entry that is not an object counts as zero.
void sortCustomersByPurchaseCount(json::array &rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const json::value &a, const json::value &b) {
        return desktop_customer_picker::purchaseCountOf(objectOrEmpty(a)) >
               desktop_customer_picker::purchaseCountOf(objectOrEmpty(b));
    });
}

QCoro::Task<std::optional<json::object>> showDesktopCustomerPickerDialog(QWidget *parent)
{
    using namespace desktop_customer_picker;
    PartnerPickerConfig config;
    config.objectName = QStringLiteral("desktopCustomerPicker");
    // Small windows keep a margin, larger ones get a fixed size: 600 x 700 gives 552 x 620, 1200 x
    // 900 gives 640 x 640.
    config.size = [](const QSize &window, int) {
        return QSize(window.width() < 720 ? window.width() - 48 : 640, window.height() < 760 ? window.height() - 80 : 640);
    };
    config.title = QStringLiteral("选择客户");
    config.searchHint = QStringLiteral("搜索客户姓名 / 手机号");
    config.emptyText = QStringLiteral("暂无客户");
    config.footerKey = QStringLiteral("sentence.customers");
    config.footerPattern = QStringLiteral("共 {count} 位客户");
    config.loadAction = QStringLiteral("加载客户");
    config.invalidToast = QStringLiteral("客户数据无效");
    config.pageSize = 20;
    config.endpoint = QStringLiteral("/api/get-customers.php");
    config.laterPagesCache = 8000ms;
    // The first page is always fresh, never one already on its way.
    config.shareFirstPage = false;
    config.listKeys = {"customers", "list", "items", "data"};
    config.idKeys = {"id", "customer_id", "customerId"};
    // The same count feeds this order and the badge in the row, so the two agree.
    config.sort = &sortCustomersByPurchaseCount;
    config.searchKeys = {"name", "customer_name", "phone", "mobile"};
    config.idOf = &idOf;
    config.nameOf = &nameOf;
    config.buildRow = &buildRow;
    config.addAndSelect = &addAndSelect;
    config.result = &customerPickerResult;
    QCoro::Task<std::optional<json::object>> picker = runPartnerPicker(parent, std::move(config));
    co_return co_await std::move(picker);
}
