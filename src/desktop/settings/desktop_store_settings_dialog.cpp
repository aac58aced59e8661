/*
 * Builds and runs a form dialog whose state lives in one record, m_form, with the line edits as
 * its view. readFields() copies the edits into the record and showForm() writes the record back,
 * so code that changes the record reads first and shows last. The constructor fills the form from
 * the cache, load() then brings in the backend record, and save() sends the result. Either place
 * action ends in applyPlace(), which changes only the form until a save. The dialog can be deleted
 * while a coroutine is suspended, so the member coroutines hold a QPointer and test it after an
 * await before touching members.
 */
#include "desktop/settings/desktop_store_settings_dialog.h"

#include "core/product/community_city_helper.h"
#include "core/routing/app_navigator.h"
#include "core/scope/app_scope.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "desktop/widgets/desktop_buttons.h"
#include "desktop/widgets/desktop_form_fields.h"
#include "features/store/data/device_location_service.h"
#include "features/store/data/store_profile_service.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {
namespace desktop_store_settings_dialog {

// The card keeps at least a 40 px total margin across and 36 px down, and stops growing at 620 x
// 640. A 1280 x 720 window gives 620 x 640; a 600 x 500 window gives 560 x 464.
QSize cardSize(const QSize &window, int)
{
    return QSize(qMin(620, window.width() - 40), qMin(640, window.height() - 36));
}

// The picker's route: the page pops with the chosen place as a map, or with nothing.
QCoro::Task<std::optional<AddressResult>> pushPicker(QWidget *context, QString query, std::optional<GeoPoint> start)
{
    AppNavigator *navigator = AppNavigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    QVariantMap arguments{{QStringLiteral("query"), query}};
    // The coordinates are sent as a pair or not at all, so the picker route can tell an unknown
    // start from a real one.
    if (start) {
        arguments.insert(QStringLiteral("latitude"), start->latitude);
        arguments.insert(QStringLiteral("longitude"), start->longitude);
    }
    const QVariant result = co_await navigator->push(QStringLiteral("/pkg-tools/store/location-picker"), arguments);
    const QVariantMap map = result.toMap();
    // A route closed without a choice yields an invalid QVariant, which converts to an empty map;
    // that is reported as no place.
    if (map.isEmpty())
        co_return std::nullopt;
    AddressResult place;
    place.name = map.value(QStringLiteral("name")).toString();
    place.address = map.value(QStringLiteral("address")).toString();
    place.city = map.value(QStringLiteral("city")).toString();
    // The distance stays unset when the key is absent, so a missing distance is not mistaken for 0
    // metres.
    if (map.contains(QStringLiteral("distanceMeters")))
        place.distanceMeters = map.value(QStringLiteral("distanceMeters")).toDouble();
    place.point = GeoPoint{map.value(QStringLiteral("latitude")).toDouble(), map.value(QStringLiteral("longitude")).toDouble()};
    co_return place;
}

} // namespace desktop_store_settings_dialog
} // namespace

DesktopStoreSettingsDialog::DesktopStoreSettingsDialog(QWidget *parent, DesktopStoreSettingsHooks hooks)
    : DesktopBarrierDialog(parent, AppScope::literal(parent, QStringLiteral("门店设置")),
                           AppScope::literal(parent, QStringLiteral("名称、地址、联系方式")),
                           desktop_store_settings_dialog::cardSize)
    , m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("desktopStoreSettingsDialog"));
    auto *body = new QWidget(card());
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(24, 18, 24, 8);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    int row = 0;
    // Adds one field and advances the shared row counter by three: label, edit, then an 8 px
    // spacer row. The name field therefore takes rows 0 to 2 and the address field rows 3 to 5.
    // With a trailing button the edit keeps to column 0 and the button takes column 1; otherwise
    // the edit spans both columns.
    const auto field = [&](const char *name, const QString &label, const QString &hint, bool required, QWidget *trailing) {
        auto *edit = new QLineEdit(body);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMinimumHeight(40);
        desktopFieldDecoration(edit, tr(hint));
        grid->addWidget(desktopFieldLabel(label, required, body), row++, 0, 1, 2);
        if (trailing) {
            grid->addWidget(edit, row, 0);
            grid->addWidget(trailing, row++, 1);
        } else {
            grid->addWidget(edit, row++, 0, 1, 2);
        }
        grid->setRowMinimumHeight(row++, 8);
        return edit;
    };
    auto *pick = new DesktopSecondaryButton(QStringLiteral("位置"), {}, body);
    pick->setObjectName(QStringLiteral("storeSettingsPickPlace"));
    auto *current = new DesktopSecondaryButton(QStringLiteral("当前位置"), {}, body);
    current->setObjectName(QStringLiteral("storeSettingsCurrentPlace"));
    // Widens the shorter button to the longer one's size hint, so both edits with a trailing
    // button end at the same place.
    pick->setMinimumWidth(current->sizeHint().width());
    m_name = field("storeSettingsName", QStringLiteral("门店名称"), QStringLiteral("请输入门店名称"), true, nullptr);
    m_address = field("storeSettingsAddress", QStringLiteral("门店地址"), QStringLiteral("请输入门店地址"), true, pick);
    m_city = field("storeSettingsCity", QStringLiteral("门店市分"), QStringLiteral("请选择门店市分"), false, nullptr);
    m_location = field("storeSettingsLocation", QStringLiteral("门店定位"), QStringLiteral("点击右侧图标获取定位"), false, current);
    // The location text is set by code only, through showForm(); the user changes it by choosing a
    // place.
    m_location->setReadOnly(true);
    m_phone = field("storeSettingsPhone", QStringLiteral("客服电话"), QStringLiteral("请输入客服电话"), false, nullptr);
    // Typing is limited to at most 11 digits; an empty phone number also matches the pattern.
    m_phone->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,11}")), m_phone));
    m_notice = new Text(body);
    m_notice->setObjectName(QStringLiteral("storeSettingsNotice"));
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("color: #92400E; font-size: 12px;"));
    m_notice->hide();
    grid->addWidget(m_notice, row++, 0, 1, 2);
    grid->setRowStretch(row++, 1);
    grid->setColumnStretch(0, 1);
    bodyLayout()->addWidget(body, 1);

    auto *footer = new QWidget(card());
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(24, 8, 24, 20);
    footerRow->addStretch();
    m_save = new DesktopPrimaryButton(QStringLiteral("保存设置"), {}, footer);
    m_save->setObjectName(QStringLiteral("storeSettingsSave"));
    footerRow->addWidget(m_save);
    bodyLayout()->addWidget(footer);

    QPointer<DesktopStoreSettingsDialog> self(this);
    // textEdited fires for user edits only, not for setText(), so showForm() does not start this
    // city extraction.
    connect(m_address, &QLineEdit::textEdited, this, [this](const QString &text) {
        // A typed address with a city in it moves the city along, as on the store page.
        const QString extracted = extractCommunityCityFromAddress(text, true);
        if (!extracted.isEmpty()) {
            m_form.city = StoreProfile::nextStoreCity(m_city->text(), extracted);
            m_city->setText(m_form.city);
        }
    });
    connect(pick, &QPushButton::clicked, this, [self] {
        if (self)
            startDetached(self->pickPlace(), QStringLiteral("store settings place"));
    });
    connect(current, &QPushButton::clicked, this, [self] {
        if (self)
            startDetached(self->useCurrentPlace(), QStringLiteral("store settings current place"));
    });
    connect(m_save, &QPushButton::clicked, this, [self] {
        if (self)
            startDetached(self->save(), QStringLiteral("store settings save"));
    });

    // The user id is resolved once and kept for the dialog's lifetime, so the cache read here,
    // load() and save() all work on the same user. The cached record goes into m_form before
    // showForm() puts it on screen.
    m_userId = StoreProfileService::resolvedUserId();
    StoreProfileService::applyCachedStore(m_form, m_userId);
    showForm();
}

DesktopStoreSettingsDialog::~DesktopStoreSettingsDialog() = default;

// Hides QObject::tr() within this class: the text is looked up through AppScope from the parent
// widget, or from the dialog itself when it has no parent. The cast gives both branches of the
// conditional one pointer type.
QString DesktopStoreSettingsDialog::tr(const QString &chinese) const
{
    return AppScope::literal(parentWidget() ? static_cast<const QObject *>(parentWidget()) : this, chinese);
}

// Takes over the five visible texts, with the city trimmed and formatted. Latitude and longitude
// have no edit of their own and stay as they are in m_form.
void DesktopStoreSettingsDialog::readFields()
{
    m_form.name = m_name->text();
    m_form.address = m_address->text();
    m_form.city = formatCommunityCityName(m_city->text().trimmed());
    m_form.phone = m_phone->text();
    m_form.location = m_location->text();
}

// Overwrites every edit with m_form, so text not yet taken over by readFields() is lost.
void DesktopStoreSettingsDialog::showForm()
{
    m_name->setText(m_form.name);
    m_address->setText(m_form.address);
    m_city->setText(m_form.city);
    m_location->setText(m_form.location);
    m_phone->setText(m_form.phone);
}

void DesktopStoreSettingsDialog::setBusy(bool saving)
{
    m_saving = saving;
    // A save under way is never cut short: no press outside, Escape or close button ends the dialog.
    setSaving(saving);
    m_save->setEnabled(!saving);
}

QCoro::Task<void> DesktopStoreSettingsDialog::load()
{
    QPointer<DesktopStoreSettingsDialog> self(this);
    // Without a user id there is no record to fetch: the cached form stays on screen and
    // loadFinished is not emitted.
    if (m_userId.isEmpty())
        co_return;
    m_loading = true;
    QString notice;
    try {
        const ApiReadOwner owner(this);
        const boost::json::object store = co_await StoreProfileService::fetchStoreRecord(m_userId, owner);
        if (!self)
            co_return;
        // The user may have typed while the request ran. The edits are read back here, before the
        // record is applied, so that m_form starts from what is on screen and not from the older
        // cached values.
        readFields();
        if (!store.empty()) {
            // The last argument tells whether the form already has a location text, judged from
            // the field just read back.
            StoreProfile::applyStoreMap(m_form, store, !m_form.location.trimmed().isEmpty());
            co_await StoreProfileService::saveCache(m_form, m_userId);
        } else {
            notice = QStringLiteral("未读取到门店信息，已保留本地内容");
        }
    } catch (...) {
        if (!self)
            co_return;
        readFields();
        const QString reason = userFacingErrorMessage(std::current_exception(), tr(QStringLiteral("门店信息加载失败，请重试")));
        // With usable content in the form the notice first says that local data is shown and then
        // gives the reason; with an empty form the reason stands alone.
        notice = m_form.hasMeaningfulContent() ? tr(QStringLiteral("数据更新失败，当前显示本地内容。")) + reason // joined-text: ok
                                               : reason; // (two whole sentences, each read through its row)
    }
    if (!self)
        co_return;
    // The lookup by IP is a last resort, made only when cache, backend and user have all left the
    // city blank.
    if (m_form.city.trimmed().isEmpty()) {
        const ApiReadOwner owner(this);
        const QString city = co_await StoreProfileService::defaultCityByIp(owner);
        if (!self)
            co_return;
        // The city is tested again because the address handler writes m_form.city directly and may
        // have set one during the lookup. A city found that way wins over the IP guess.
        if (!city.isEmpty() && m_form.city.trimmed().isEmpty())
            m_form.city = city;
    }
    showForm();
    m_notice->setText(notice);
    m_notice->setVisible(!notice.isEmpty());
    m_loading = false;
    Q_EMIT loadFinished();
}

QCoro::Task<void> DesktopStoreSettingsDialog::save()
{
    QPointer<DesktopStoreSettingsDialog> self(this);
    // A second call while a save is running ends here, before it reads the fields or shows a
    // message.
    if (m_saving)
        co_return;
    readFields();
    if (m_userId.isEmpty()) {
        AppToast::show(this, tr(QStringLiteral("请先登录")), 2000);
        co_return;
    }
    // saveProblem() returns the message to show, and an empty string means that the form may be
    // sent. This runs before setBusy(), so a rejected form leaves the dialog usable and closable.
    if (const QString problem = StoreProfileService::saveProblem(m_form); !problem.isEmpty()) {
        AppToast::show(this, tr(problem), 2000);
        co_return;
    }
    setBusy(true);
    try {
        const StoreProfileForm saved = co_await StoreProfileService::save(m_form, m_userId);
        if (!self)
            co_return;
        // The form returned by the service replaces the local one, so the fields later show what
        // it returned and not what was typed.
        m_form = saved;
        m_saved = true;
    } catch (...) {
        if (self)
            AppToast::show(this, userFacingActionErrorMessage(std::current_exception(), QStringLiteral("保存")), 2000);
    }
    if (!self)
        co_return;
    // The lock has to be lifted before the dialog can be closed, after a failed save as well.
    // saveFinished follows in both cases, so listeners ask wasSaved() for the outcome.
    setBusy(false);
    Q_EMIT saveFinished();
    if (!m_saved)
        co_return;
    showForm();
    AppToast::show(this, tr(QStringLiteral("保存成功")), 2000);
    // The timer has the dialog as its context and is dropped if the dialog is deleted first. The
    // visibility test skips accept() when the user has already closed it within the delay, 900 ms
    // by default.
    QTimer::singleShot(m_hooks.closeDelayMs, this, [self] {
        if (self && self->isVisible())
            self->accept();
    });
}

QCoro::Task<void> DesktopStoreSettingsDialog::pickPlace()
{
    QPointer<DesktopStoreSettingsDialog> self(this);
    // m_locating is shared with useCurrentPlace(), so only one of the two location requests runs
    // at a time.
    if (m_locating)
        co_return;
    // Reading the fields first lets the picker search for the address as typed, even if it was
    // never saved.
    readFields();
    std::optional<GeoPoint> start;
    // Both coordinates are needed for a start point; with only one of them the picker opens
    // without any.
    if (m_form.latitude && m_form.longitude)
        start = GeoPoint{*m_form.latitude, *m_form.longitude};
    m_locating = true;
    std::optional<AddressResult> place;
    try {
        DeviceLocationService service;
        place = co_await service.pickLocation(start);
        // The picker is the fallback for a service that returns no place. If the service throws,
        // control goes to the catch block and no picker opens.
        if (self && !place) {
            const QString query = m_form.address.trimmed();
            if (m_hooks.pickPlace) {
                place = co_await m_hooks.pickPlace(this, query, start);
            } else {
                // The picker is a page of the window below: step aside while it is open, and come back however
                // it ends (a place, its back control, or a failure).
                QWidget *window = parentWidget();
                hide();
                // The guard also runs when the push throws, and before the catch block below, so
                // the dialog is visible again by the time the error toast appears. It goes through
                // the QPointer because the dialog may be gone by then.
                const auto comeBack = qScopeGuard([self] {
                    if (self)
                        self->show();
                });
                place = co_await desktop_store_settings_dialog::pushPicker(window, query, start);
            }
        }
    } catch (...) {
        if (self)
            AppToast::show(this, tr(QStringLiteral("定位选择器打开失败，请稍后重试")), 2000);
    }
    if (!self)
        co_return;
    // Reached after a place, a cancel and a caught error alike, so the buttons work again in each
    // case.
    m_locating = false;
    if (!place)
        co_return;
    const ApiReadOwner owner(this);
    const AddressResult completed = co_await StoreProfileService::completePlace(*place, owner);
    // A place picked by hand replaces the address even if one was typed.
    if (self)
        applyPlace(completed, true);
}

QCoro::Task<void> DesktopStoreSettingsDialog::useCurrentPlace()
{
    QPointer<DesktopStoreSettingsDialog> self(this);
    if (m_locating)
        co_return;
    m_locating = true;
    std::optional<AddressResult> place;
    try {
        DeviceLocationService service;
        const ApiReadOwner owner(this);
        place = co_await service.chooseLocation(owner);
    } catch (const LocationServiceException &error) {
        if (self)
            AppToast::show(this, tr(error.message()), 2000);
    } catch (...) {
        if (self)
            AppToast::show(this, tr(QStringLiteral("定位失败，请检查网络")), 2000);
    }
    if (!self)
        co_return;
    m_locating = false;
    if (place) {
        readFields();
        // The device position fills the address only when that field is blank; a typed address is
        // kept, while the coordinates and location text are replaced. The fields are read just
        // before, so the test sees the present text.
        applyPlace(*place, m_form.address.trimmed().isEmpty());
    }
}

void DesktopStoreSettingsDialog::applyPlace(const AddressResult &place, bool fillAddress)
{
    // Takes in pending edits, such as a name or phone number just typed, which showForm() at the
    // end would otherwise overwrite with older values.
    readFields();
    if (fillAddress) {
        const QString display = StoreProfile::locationDisplay(place);
        // A place without any display text leaves the existing address alone.
        if (!display.trimmed().isEmpty())
            m_form.address = display;
    }
    m_form.latitude = place.point.latitude;
    m_form.longitude = place.point.longitude;
    // The location text carries the coordinates, so the save sends the place just chosen.
    m_form.location = DeviceLocationService::coordinateText(place.point);
    // The city comes from the place itself, then from the place's address, then from the form's
    // address, which may have been filled a few steps above. If none of them yields a city, the
    // previous one stays.
    QString city = formatCommunityCityName(place.city.trimmed());
    if (city.isEmpty())
        city = extractCommunityCityFromAddress(place.address.isEmpty() ? m_form.address : place.address, true);
    if (!city.isEmpty())
        m_form.city = city;
    showForm();
    Q_EMIT placeApplied();
}

QCoro::Task<std::optional<bool>> showDesktopStoreSettingsDialog(QWidget *parent)
{
    DesktopStoreSettingsHooks hooks;
    co_return co_await showDesktopStoreSettingsDialog(parent, hooks);
}

QCoro::Task<std::optional<bool>> showDesktopStoreSettingsDialog(QWidget *parent, DesktopStoreSettingsHooks hooks)
{
    QPointer<DesktopStoreSettingsDialog> dialog = new DesktopStoreSettingsDialog(parent, std::move(hooks));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself on close: its answer is kept outside it.
    auto saved = std::make_shared<bool>(false);
    QObject::connect(dialog, &DesktopStoreSettingsDialog::saveFinished, dialog, [saved, dialog] {
        *saved = *saved || (dialog && dialog->wasSaved());
    });
    // Created before open(), so it is already in place whenever the dialog finishes.
    DialogFinished finished(dialog.data());
    dialog->open();
    // Started after open() and not awaited: the cached values are on screen while the backend
    // answers, and closing the dialog does not wait for the load.
    startDetached(dialog->load(), QStringLiteral("store settings load"));
    co_await finished;
    if (*saved)
        co_return true;
    co_return std::nullopt;
}
