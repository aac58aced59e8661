#include "desktop/finance/desktop_supplier_picker.h"

#include "core/auth/auth_context_resolver.h"
#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/scope/app_scope.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "desktop/finance/finance_rules.h"
#include "desktop/finance/partner_form.h"
#include "desktop/finance/partner_picker_dialog.h"
#include "desktop/widgets/desktop_paint.h"

#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {
namespace desktop_supplier_picker {

QString idOf(const json::object &row)
{
    return finance::firstOf(row, {"id", "supplier_id", "supplierId"});
}

QString nameOf(const json::object &row)
{
    return finance::firstOf(row, {"name", "supplier_name", "supplierName"});
}

QCoro::Task<json::object> fetchPage(QString storeId, int page)
{
    ApiGetOptions options;
    options.query = json::object{{"store_id", toJsonString(storeId)}, {"status", "active"}, {"page", page}, {"limit", 20}};
    options.cacheTtl = page == 1 ? 0ms : 60000ms;
    co_return co_await ApiClient::instance().get(QStringLiteral("/api/get-suppliers.php"), options);
}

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
    styleDesktopLabel(nameText, QColor(0x111827), 14, 700);
    texts->addWidget(nameText);
    QStringList contact;
    for (const QString &part : {finance::firstOf(row, {"phone", "mobile"}), finance::firstOf(row, {"address"})})
        if (!part.isEmpty())
            contact << part;
    auto *contactText = new Text(contact.isEmpty() ? QStringLiteral("暂无联系方式") : contact.join(QStringLiteral(" · ")), box);
    styleDesktopLabel(contactText, QColor(0x6B7280), 12.5, 500);
    texts->addWidget(contactText);
    line->addLayout(texts, 1);
    return box;
}

QCoro::Task<std::optional<json::object>> addAndSelect(QWidget *parent, QString from)
{
    PartnerFormSpec spec;
    spec.nameLabel = QStringLiteral("名称");
    spec.nameHint = QStringLiteral("供应商名称");
    spec.phoneHint = QStringLiteral("11 位手机号");
    spec.phoneDigitsOnly = true;
    spec.nameMaxLength = 20;
    spec.addressMaxLength = 80;
    spec.notesMaxLength = 120;
    const PartnerForm form = buildPartnerForm(spec, parent);
    QPointer<QWidget> context(parent);
    auto validate = [form, context]() { return checkPartnerForm(form, context, QStringLiteral("请填写供应商名称")); };
    std::function<QCoro::Task<std::optional<json::object>>()> submit =
        [form, context, from]() -> QCoro::Task<std::optional<json::object>> {
        const QString name = form.name->text().trimmed();
        const QString phone = form.phone->text().trimmed();
        const QString address = form.address->text().trimmed();
        const QString notes = form.notes->toPlainText().trimmed();
        try {
            AuthResolveOptions resolve;
            resolve.requireStoreId = true;
            const ResolvedAuthContext auth = co_await AuthContextResolver::resolve(resolve);
            if (auth.userId.isEmpty() || auth.storeId.isEmpty()) {
                AppToast::show(context, AppScope::literal(context, QStringLiteral("请先登录")));
                co_return std::nullopt;
            }
            ApiPostOptions options;
            options.body = json::object{{"store_id", toJsonString(auth.storeId)}, {"name", toJsonString(name)},
                                        {"phone", toJsonString(phone)},      {"address", toJsonString(address)},
                                        {"notes", toJsonString(notes)}};
            const json::object reply = co_await ApiClient::instance().post(QStringLiteral("/api/add-supplier.php"), options);
            QCoro::Task<void> flag = AppStorage::setBool(QString(StorageKeys::needRefreshSuppliers), true);
            co_await std::move(flag);
            const json::value *saved = finance::firstPresent(reply, {"data", "supplier", "item"});
            const json::object record = saved ? objectOrEmpty(*saved) : reply;
            const QString id = firstNonEmptyText(QStringList{finance::firstOf(record, {"id"}),
                                                             finance::firstOf(record, {"supplier_id"}),
                                                             finance::firstOf(reply, {"id"}),
                                                             finance::firstOf(reply, {"supplier_id"})},
                                                 EmptyTexts::blankOrNull);
            json::object result = record;
            result["id"] = toJsonString(id);
            result["supplier_id"] = toJsonString(id);
            auto either = [&record](std::string_view key, const QString &typed) {
                const QString stored = finance::firstOf(record, {key});
                return toJsonString(stored.isEmpty() ? typed : stored);
            };
            result["name"] = either("name", name);
            result["supplier_name"] = either("name", name);
            result["phone"] = either("phone", phone);
            result["address"] = either("address", address);
            result["notes"] = either("notes", notes);
            if (!from.trimmed().isEmpty())
                result["from"] = toJsonString(from.trimmed());
            co_return result;
        } catch (...) {
            if (context)
                AppToast::show(context, userFacingActionErrorMessage(std::current_exception(), QStringLiteral("添加供应商")));
        }
        co_return std::nullopt;
    };
    DesktopFormDialogOptions options;
    options.confirmLabel = QStringLiteral("保存并选择");
    options.maxWidth = 520;
    options.maxHeight = 560;
    options.barrierDismissible = true;
    QCoro::Task<std::optional<json::object>> dialog = showKeepOpenFormDialog<json::object>(
        parent, AppScope::literal(parent, QStringLiteral("新增并选择")), form.body, validate, submit, options);
    co_return co_await std::move(dialog);
}

} // namespace desktop_supplier_picker
} // namespace

json::object supplierPickerResult(const json::object &row, const QString &from)
{
    json::object result = row;
    if (!from.trimmed().isEmpty())
        result["from"] = toJsonString(from.trimmed());
    const QString id = desktop_supplier_picker::idOf(row);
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
    config.size = [](const QSize &window, int) {
        return QSize(std::clamp(window.width() - 120, 420, 560), std::clamp(window.height() - 120, 420, 640));
    };
    config.title = QStringLiteral("选择供应商");
    config.searchHint = QStringLiteral("搜索名称 / 手机号 / 地址");
    config.emptyText = QStringLiteral("暂无供应商");
    config.footerPattern = QStringLiteral("共 %1 家供应商");
    config.loadAction = QStringLiteral("加载供应商");
    config.invalidToast = QStringLiteral("供应商数据无效");
    config.pageSize = 20;
    config.listKeys = {"suppliers", "list", "items", "data"};
    config.idKeys = {"id", "supplier_id", "supplierId"};
    config.fetchPage = &fetchPage;
    config.haystackValues = [](const json::object &row) {
        json::array values;
        for (std::string_view key : {"name", "supplier_name", "phone", "mobile", "address"}) {
            const json::value *value = row.if_contains(key);
            values.push_back(value ? *value : json::value());
        }
        return values;
    };
    config.idOf = &idOf;
    config.nameOf = &nameOf;
    config.buildRow = &buildRow;
    config.addAndSelect = [from](QWidget *dialog) { return addAndSelect(dialog, from); };
    config.result = [from](const json::object &row) {
        json::object result = supplierPickerResult(row, from);
        // The choice is kept for screens that read it later; the picker does not wait for the write.
        startDetached(AppStorage::setJson(QString(StorageKeys::selectedSupplier), result), QStringLiteral("selected supplier"));
        return result;
    };
    QCoro::Task<std::optional<json::object>> picker = runPartnerPicker(parent, std::move(config));
    co_return co_await std::move(picker);
}
