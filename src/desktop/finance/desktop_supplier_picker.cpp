/*
 * Fills a PartnerPickerConfig with the supplier texts, endpoint, key lists and callbacks and hands
 * it to runPartnerPicker. A row chosen from the list is turned into the caller's object by
 * supplierPickerResult, a supplier added on the spot by addedSupplier. Both write the id and the
 * name under two keys each, so a caller can read either spelling whichever way the supplier was
 * chosen. The caller tag `from` is copied into the callbacks, because they run after the code that
 * sets them up.
 */
#include "desktop/finance/desktop_supplier_picker.h"

#include "core/network/response_parser.h"
#include "core/scope/app_scope.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/i18n_text.h"
#include "desktop/finance/finance_rules.h"
#include "desktop/finance/partner_form.h"
#include "desktop/finance/partner_picker_dialog.h"
#include "desktop/widgets/desktop_paint.h"

#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {
namespace desktop_supplier_picker {

// The same three keys are given to the picker as `config.idKeys`, so the two lists must change
// together.
QString idOf(const json::object &row)
{
    return finance::firstOf(row, {"id", "supplier_id", "supplierId"});
}

// An empty answer is allowed: buildRow then shows a placeholder, and supplierPickerResult passes
// the blank name on.
QString nameOf(const json::object &row)
{
    return finance::firstOf(row, {"name", "supplier_name", "supplierName"});
}

// Lays out a fixed 40 px icon tile with the name above the contact line beside it; the stretch of
// 1 gives the texts the remaining width. The labels belong to `box` and `box` to `parent`, so Qt
// deletes them together.
QWidget *buildRow(const json::object &row, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto *icon = new QLabel(box);
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: #FFF7CC; border-radius: 10px;"));
    icon->setPixmap(appIcon(QStringLiteral("suppliers"), QColor(0x92400E)).pixmap(20, 20));
    line->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString name = nameOf(row);
    auto *nameText = new Text(name.isEmpty() ? QStringLiteral("未命名供应商") : name, box);
    nameText->setObjectName(QStringLiteral("supplierPickerName"));
    // Only a name taken from the record goes through setShopText; the placeholder is the app's own
    // wording.
    if (!name.isEmpty())
        nameText->setShopText(name);
    styleDesktopLabel(nameText, QColor(0x111827), 14, 700);
    texts->addWidget(nameText);
    QStringList contact;
    // Blank parts are skipped, so the separator stands only between two real ones: phone "123" and
    // address "A" give "123 · A", the phone alone gives "123".
    for (const QString &part : {finance::firstOf(row, {"phone", "mobile"}), finance::firstOf(row, {"address"})})
        if (!part.isEmpty())
            contact << part;
    auto *contactText = new Text(contact.isEmpty() ? QStringLiteral("暂无联系方式") : contact.join(QStringLiteral(" · ")), box);
    styleDesktopLabel(contactText, QColor(0x6B7280), 12.5, 500);
    if (!contact.isEmpty())
        contactText->setShopText(contact.join(QStringLiteral(" · ")));
    texts->addWidget(contactText);
    line->addLayout(texts, 1);
    return box;
}

// What "新增并选择" chooses: the saved supplier (the reply's `data`, `supplier` or `item`, else the reply) with
// its id under both keys, the texts typed where the saved record has none, and the caller tag `from`.
json::object addedSupplier(const json::object &reply, const json::object &sent, const QString &from)
{
    const json::value *saved = finance::firstPresent(reply, {"data", "supplier", "item"});
    const json::object record = saved ? objectOrEmpty(*saved) : reply;
    // The id may stand beside the saved record instead of inside it, so the reply is asked after
    // the record: {"id": "7", "supplier": {"name": "A"}} still gives "7".
    const QString id = firstNonEmptyText(QStringList{finance::firstOf(record, {"id"}), finance::firstOf(record, {"supplier_id"}),
                                                     finance::firstOf(reply, {"id"}), finance::firstOf(reply, {"supplier_id"})},
                                         EmptyTexts::blankOrNull);
    // Starts from the whole saved record, so its other fields reach the caller too.
    json::object result = record;
    result["id"] = toJsonString(id);
    result["supplier_id"] = toJsonString(id);
    result["name"] = savedOrSent(record, sent, "name");
    result["supplier_name"] = savedOrSent(record, sent, "name");
    for (std::string_view key : {"phone", "address", "notes"})
        result[key] = savedOrSent(record, sent, key);
    if (!from.trimmed().isEmpty())
        result["from"] = toJsonString(from.trimmed());
    return result;
}

// Describes the short add form for addPartnerAndSelect. Its phone field takes digits only and its
// texts are capped at 20, 80 and 120 characters, limits that the supplier workbench's own editor
// does not set.
QCoro::Task<std::optional<json::object>> addAndSelect(QWidget *parent, QString from)
{
    PartnerAddConfig add;
    add.form.nameLabel = QStringLiteral("名称");
    add.form.nameHint = QStringLiteral("供应商名称");
    add.form.phoneHint = QStringLiteral("11 位手机号");
    add.form.phoneDigitsOnly = true;
    add.form.nameMaxLength = 20;
    add.form.addressMaxLength = 80;
    add.form.notesMaxLength = 120;
    add.nameMissing = QStringLiteral("请填写供应商名称");
    add.endpoint = QStringLiteral("/api/add-supplier.php");
    add.refreshFlag = StorageKeys::needRefreshSuppliers;
    add.failureAction = QStringLiteral("添加供应商");
    add.chosen = [from](const json::object &reply, const json::object &sent) { return addedSupplier(reply, sent, from); };
    QCoro::Task<std::optional<json::object>> adding = addPartnerAndSelect(parent, std::move(add));
    co_return co_await std::move(adding);
}

} // namespace desktop_supplier_picker
} // namespace

// Works on a copy of the row, so fields other than these keys stay as they were. For example
// {"supplierId": "5", "supplier_name": "A"} gains `id` and `supplier_id` "5" and `name` "A". A tag
// of spaces alone counts as none.
json::object supplierPickerResult(const json::object &row, const QString &from)
{
    json::object result = row;
    if (!from.trimmed().isEmpty())
        result["from"] = toJsonString(from.trimmed());
    const QString id = desktop_supplier_picker::idOf(row);
    // Without an id neither id key is written, while the two name keys below are set even when the
    // name is blank.
    if (!id.isEmpty()) {
        result["id"] = toJsonString(id);
        result["supplier_id"] = toJsonString(id);
    }
    const QString name = desktop_supplier_picker::nameOf(row);
    result["name"] = toJsonString(name);
    result["supplier_name"] = toJsonString(name);
    return result;
}

QCoro::Task<std::optional<json::object>> showDesktopSupplierPickerDialog(QWidget *parent, QString from)
{
    using namespace desktop_supplier_picker;
    PartnerPickerConfig config;
    config.objectName = QStringLiteral("desktopSupplierPicker");
    // Leaves 120 px of the window free within fixed limits: a 1000 x 700 window gives 560 x 580,
    // while a 500 x 400 one gives the minimum of 420 x 420.
    config.size = [](const QSize &window, int) {
        return QSize(std::clamp(window.width() - 120, 420, 560), std::clamp(window.height() - 120, 420, 640));
    };
    config.title = QStringLiteral("选择供应商");
    config.searchHint = QStringLiteral("搜索名称 / 手机号 / 地址");
    config.emptyText = QStringLiteral("暂无供应商");
    config.footerKey = QStringLiteral("sentence.suppliers");
    config.footerPattern = QStringLiteral("共 {count} 家供应商");
    config.loadAction = QStringLiteral("加载供应商");
    config.invalidToast = QStringLiteral("供应商数据无效");
    config.pageSize = 20;
    config.endpoint = QStringLiteral("/api/get-suppliers.php");
    config.laterPagesCache = 60000ms;
    config.listKeys = {"suppliers", "list", "items", "data"};
    config.idKeys = {"id", "supplier_id", "supplierId"};
    config.searchKeys = {"name", "supplier_name", "phone", "mobile", "address"};
    config.idOf = &idOf;
    config.nameOf = &nameOf;
    config.buildRow = &buildRow;
    config.addAndSelect = [from](QWidget *dialog) { return addAndSelect(dialog, from); };
    // The object stored and the object returned are the same one, caller tag included.
    config.result = [from](const json::object &row) {
        json::object result = supplierPickerResult(row, from);
        // The choice is kept for screens that read it later; the picker does not wait for the write.
        startDetached(AppStorage::setJson(QString(StorageKeys::selectedSupplier), result), QStringLiteral("selected supplier"));
        return result;
    };
    QCoro::Task<std::optional<json::object>> picker = runPartnerPicker(parent, std::move(config));
    co_return co_await std::move(picker);
}
