/*
 * Lets the user set a first and a last day, by two date fields or a preset chip, and returns the
 * pair only after a confirm. Fields, chips and the result share one state object, and a shared
 * closure writes it back to the two field texts after a change. Each field opens a day picker in a
 * detached coroutine, which must check that the dialog still exists when the picker returns. Both
 * fields pull the other end along, so picking a day can't leave the end before the start.
 */
#include "desktop/inventory/inventory_date_range_dialog.h"

#include "core/scope/app_scope.h"
#include "core/utils/date_text.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/widgets/desktop_date_picker.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {
namespace inventory_date_range_dialog {

// Keeps 20 px free on each side of a small window: a window 300 wide gives a dialog 260 wide.
QSize dialogSize(const QSize &window, int)
{
    return QSize(std::min(360, window.width() - 40), std::min(300, window.height() - 40));
}

struct RangeState {
    QDate start;
    QDate end;
};

} // namespace inventory_date_range_dialog
} // namespace

QCoro::Task<std::optional<InventoryDateRange>> showInventoryDateRangeDialog(QWidget *parent, InventoryDateRange initial,
                                                                            QDate today, InventoryDateRangeHooks hooks)
{
    using namespace inventory_date_range_dialog;
    if (!parent)
        co_return std::nullopt;
    // An end before the start is replaced by the start. This also covers a missing end, as an
    // invalid QDate compares lower than a valid one.
    auto state = std::make_shared<RangeState>(RangeState{initial.first, initial.second < initial.first ? initial.first : initial.second});
    // The state holds a range from the beginning, so its content can't tell a confirm from a
    // cancel; this flag does.
    auto confirmed = std::make_shared<bool>(false);
    const QDate earliest = InventoryFilterDates::earliestDay(today);
    const QDate latest = InventoryFilterDates::latestDay(today);

    auto *dialog = new DesktopBarrierDialog(parent, QStringLiteral("自定义时间"), QString(), &dialogSize);
    dialog->setObjectName(QStringLiteral("inventoryDateRangeDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(16, 12, 16, 14);
    column->setSpacing(10);
    auto *fields = new QHBoxLayout;
    auto *startField = new QPushButton(dialog->card());
    startField->setObjectName(QStringLiteral("rangeStart"));
    auto *endField = new QPushButton(dialog->card());
    endField->setObjectName(QStringLiteral("rangeEnd"));
    for (QPushButton *field : {startField, endField}) {
        field->setMinimumHeight(40);
        field->setStyleSheet(QStringLiteral("QPushButton { text-align: left; background: #F8F8F8; border-radius: 8px; padding: 2px 10px; }"));
    }
    fields->addWidget(startField, 1);
    fields->addWidget(new Text(QStringLiteral("至"), dialog->card()));
    fields->addWidget(endField, 1);
    column->addLayout(fields);

    const QString startLabel = AppScope::literal(parent, QStringLiteral("开始日期"));
    const QString endLabel = AppScope::literal(parent, QStringLiteral("结束日期"));
    // Shared so that the picker coroutines can hold it while suspended. It doesn't capture itself,
    // so no cycle has to be broken at the end.
    auto show = std::make_shared<std::function<void()>>([=] {
        startField->setText(startLabel + QLatin1Char('\n') + dayText(state->start));
        endField->setText(endLabel + QLatin1Char('\n') + dayText(state->end));
    });
    (*show)();

    // A picker given in the hooks replaces the desktop's own; it receives the same title, initial
    // day and bounds.
    auto pick = hooks.pickDay;
    if (!pick) {
        pick = [](QWidget *owner, QString title, QDate initialDay, QDate min, QDate max) {
            return showDesktopDatePicker(owner, title, initialDay, min, max);
        };
    }
    // The picker may stay open for long, and the dialog can be deleted in the meantime; the guard
    // then turns null and the coroutine stops before it touches the fields.
    QPointer<QDialog> guard(dialog);
    QObject::connect(startField, &QPushButton::clicked, dialog, [=] {
        // The coroutine takes what it needs as parameters and captures nothing. Parameters are
        // copied into its frame, while captures would live in the temporary lambda, which is gone
        // after this statement although the coroutine is still suspended.
        startDetached([](QPointer<QDialog> g, decltype(pick) picker, std::shared_ptr<RangeState> s, std::shared_ptr<std::function<void()>> refresh,
                         QString title, QDate min, QDate max) -> QCoro::Task<void> {
            const std::optional<QDate> day = co_await picker(g, title, s->start, min, max);
            if (!g || !day)
                co_return;
            s->start = *day;
            // Moving the start past the end drags the end along: 1 to 5 June with a new start of
            // 10 June becomes 10 to 10 June.
            if (s->end < s->start)
                s->end = s->start;
            (*refresh)();
        }(guard, pick, state, show, startLabel, earliest, latest), QStringLiteral("range start"));
    });
    QObject::connect(endField, &QPushButton::clicked, dialog, [=] {
        startDetached([](QPointer<QDialog> g, decltype(pick) picker, std::shared_ptr<RangeState> s, std::shared_ptr<std::function<void()>> refresh,
                         QString title, QDate min, QDate max) -> QCoro::Task<void> {
            const QDate from = s->end < s->start ? s->start : s->end;
            const std::optional<QDate> day = co_await picker(g, title, from, min, max);
            if (!g || !day)
                co_return;
            s->end = *day;
            // The mirror case: 10 to 20 June with a new end of 5 June becomes 5 to 5 June.
            if (s->end < s->start)
                s->start = s->end;
            (*refresh)();
        }(guard, pick, state, show, endLabel, earliest, latest), QStringLiteral("range end"));
    });

    auto *quick = new QHBoxLayout;
    const auto addQuick = [&](const QString &name, const QString &label, InventoryDateRange range) {
        auto *chip = new QPushButton(AppScope::literal(parent, label), dialog->card());
        chip->setObjectName(name);
        chip->setStyleSheet(QStringLiteral("QPushButton { background: #F3F4F6; border-radius: 12px; padding: 4px 12px; }"));
        // A chip fills in the two days and leaves the dialog open, so the range can still be
        // adjusted and needs the confirm button to count.
        QObject::connect(chip, &QPushButton::clicked, dialog, [=] {
            state->start = range.first;
            state->end = range.second;
            (*show)();
        });
        quick->addWidget(chip);
    };
    addQuick(QStringLiteral("range7"), QStringLiteral("近7天"), InventoryFilterDates::lastDays(today, 7));
    addQuick(QStringLiteral("range30"), QStringLiteral("近30天"), InventoryFilterDates::lastDays(today, 30));
    addQuick(QStringLiteral("rangeMonth"), QStringLiteral("本月"), InventoryFilterDates::thisMonth(today));
    quick->addStretch(1);
    column->addLayout(quick);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(AppScope::literal(parent, QStringLiteral("取消")), dialog->card());
    cancel->setObjectName(QStringLiteral("rangeCancel"));
    auto *ok = new QPushButton(AppScope::literal(parent, QStringLiteral("确定")), dialog->card());
    ok->setObjectName(QStringLiteral("rangeConfirm"));
    ok->setStyleSheet(QStringLiteral("QPushButton { background: #FFEB3B; border-radius: 8px; padding: 8px; font-weight: 700; }"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, confirmed] {
        *confirmed = true;
        dialog->accept();
    });
    buttons->addWidget(cancel, 1);
    buttons->addWidget(ok, 1);
    column->addLayout(buttons);
    dialog->bodyLayout()->addLayout(column);

    dialog->open();
    DialogFinished finished(dialog);
    co_await finished;
    // Cancelling or closing the dialog discards the edited days. The state and the flag are held
    // by this coroutine, so reading them doesn't depend on the dialog, which deletes itself.
    if (!*confirmed)
        co_return std::nullopt;
    co_return InventoryDateRange{state->start, state->end};
}
