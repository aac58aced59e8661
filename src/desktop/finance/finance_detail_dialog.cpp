/*
 * Shows one record in a dialog and returns the action chosen in it. The coroutine derives the
 * flags and texts from the record first, builds summary, rows, photos and footer from them, opens
 * the dialog and suspends until it is finished. A footer button writes its action into a shared
 * value and accepts the dialog; the coroutine returns that value after the wait. The initial value
 * is `none`, so a dialog that ends without a footer button counts as no action. `debtView` selects
 * the fields, the badge and the buttons throughout.
 */
#include "desktop/finance/finance_detail_dialog.h"

#include "core/auth/staff_permission.h"
#include "core/scope/app_scope.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_image_preview.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "desktop/finance/finance_rules.h"
#include "desktop/finance/partner_form.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/widgets/desktop_paint.h"

#include <QGridLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
namespace finance_detail_dialog {

// Size callback for the dialog, given the window's size; the second parameter is not used. The
// height is 82 per cent of the window's, so 1000 pixels give 820.
QSize detailSize(const QSize &window, int)
{
    // Below 720 pixels the dialog leaves 48 pixels of the window free, but the std::min() below
    // still caps it at 480. A window of 500 gives 452; one of 600 gives 552 and so 480.
    const int width = window.width() < 720 ? window.width() - 48 : 480;
    return {std::min(480, width), int(window.height() * 0.82)};
}

// One label-value row; nothing for a blank value.
// A labelled value: the record's own (a name, a category, a remark) shows as it stands, a word of the client's
// (a status) through the translator.
void addRow(QGridLayout *grid, const QString &label, const QString &value, bool shops = true)
{
    // A value of nothing but spaces counts as blank too. Callers can pass each field unchecked,
    // and the skipped ones leave no gap in the grid.
    if (value.trimmed().isEmpty())
        return;
    // Read once for both cells. After the caption is added rowCount() has grown, and asking again
    // would put the value one row lower than its caption.
    const int row = grid->rowCount();
    auto *caption = new Text(label);
    caption->setFixedWidth(64);
    styleDesktopLabel(caption, QColor(0x6B7280), 12.5, 600);
    auto *text = new Text(value);
    if (shops)
        text->setShopText(value);
    text->setWordWrap(true);
    styleDesktopLabel(text, QColor(0x111827), 13.5, 600);
    grid->addWidget(caption, row, 0, Qt::AlignTop);
    grid->addWidget(text, row, 1, Qt::AlignTop);
}

// Returns a button without text; addAction() sets the translated label. `css` is placed inside the
// braces of the rule, so it has to be bare declarations, with no selector or braces of its own.
QPushButton *actionButton(const QString &label, const QString &css, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setProperty("zh", label);
    button->setFixedHeight(32);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border-radius: 8px; padding: 0 14px; font-weight: 700; %1 }")
                              .arg(css));
    return button;
}

} // namespace finance_detail_dialog
} // namespace

QCoro::Task<FinanceDetailAction> showFinanceDetailDialog(QWidget *parent, json::object record, bool debtView)
{
    using namespace finance_detail_dialog;
    using finance::firstOf;
    const bool income = finance::isIncomeRecord(record);
    const bool automatic = finance::isAutoRecord(record);
    const QString amountText = finance::moneyTextOf(record);
    // Both forms of the yen sign, U+00A5 and U+FFE5, are taken out so the summary can put its own
    // sign in front. The info row for a debt uses amountText as it came.
    QString plainAmount = amountText;
    plainAmount.remove(QChar(0x00A5)).remove(QChar(0xFFE5));
    plainAmount = plainAmount.trimmed();
    const QString category = firstOf(record, {"category_name", "category"});
    const bool paid = finance::isPaidDebt(record);
    // A ledger record gets an empty list here, which is what leaves out the photo block further
    // down.
    const QStringList photos = debtView ? finance::parseDebtImages(record.if_contains("images")) : QStringList();
    const bool mayDelete = checkDeletePermission();

    // A QPointer, because the dialog can be destroyed together with its parent while the coroutine
    // is suspended. It then turns null instead of dangling.
    QPointer<DesktopBarrierDialog> dialog = new DesktopBarrierDialog(
        parent, debtView ? QStringLiteral("欠款详细") : QStringLiteral("记账详细"), QString(), &detailSize);
    dialog->setObjectName(QStringLiteral("financeDetailDialog"));
    translateDialogClose(dialog, parent);
    // Shared between the coroutine and the button handlers, so the choice can be read after the
    // wait even when the dialog no longer exists.
    auto action = std::make_shared<FinanceDetailAction>(FinanceDetailAction::none);

    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);

    auto *summary = new QFrame(content);
    summary->setObjectName(QStringLiteral("detailSummary"));
    summary->setStyleSheet(QStringLiteral("#detailSummary { background: #F8FAFC; border-radius: 14px; }"));
    auto *summaryColumn = new QVBoxLayout(summary);
    summaryColumn->setContentsMargins(16, 14, 16, 14);
    summaryColumn->setAlignment(Qt::AlignHCenter);
    // One flag colours the badge for both kinds: a settled debt or an income is green, an open
    // debt or an expense red. The amount below follows its own rule and is dark for a debt
    // whatever its status.
    const bool green = debtView ? paid : income;
    auto *badge = new Text(debtView ? (paid ? QStringLiteral("已还清") : QStringLiteral("未还清"))
                                    : (income ? QStringLiteral("收入") : QStringLiteral("支出")),
                           summary);
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 9px; padding: 2px 10px;"
                                        " font-size: 12px; font-weight: 700;")
                             .arg(green ? QStringLiteral("#ECFDF5") : QStringLiteral("#FEF2F2"),
                                  green ? QStringLiteral("#047857") : QStringLiteral("#B91C1C")));
    auto *badgeRow = new QHBoxLayout;
    badgeRow->addStretch(1);
    badgeRow->addWidget(badge);
    if (!debtView && !category.isEmpty()) {
        auto *categoryText = new Text(summary);
        if (finance::hasStandardCategory(record))
            categoryText->setText(category);
        else
            categoryText->setShopText(category);
        styleDesktopLabel(categoryText, QColor(0x6B7280), 13, 600);
        badgeRow->addWidget(categoryText);
    }
    badgeRow->addStretch(1);
    summaryColumn->addLayout(badgeRow);
    // An amount text of "¥120.00" was cut to "120.00" above. It shows as "¥120.00" for a debt,
    // "+¥120.00" for an income and "-¥120.00" for an expense.
    auto *amount = new Text(debtView ? QStringLiteral("¥") + plainAmount
                                     : (income ? QStringLiteral("+¥") : QStringLiteral("-¥")) + plainAmount,
                            summary);
    amount->setObjectName(QStringLiteral("detailAmount"));
    amount->setAlignment(Qt::AlignCenter);
    styleDesktopLabel(amount, debtView ? QColor(0x111827) : (income ? QColor(0x16A34A) : QColor(0xDC2626)), 30, 800);
    summaryColumn->addWidget(amount);
    if (!debtView) {
        auto *source = new Text(automatic ? QStringLiteral("自动记账") : QStringLiteral("手动记账"), summary);
        source->setAlignment(Qt::AlignCenter);
        styleDesktopLabel(source, QColor(0x6B7280), 12.5, 600);
        summaryColumn->addWidget(source);
    }
    column->addWidget(summary);

    auto *info = new QFrame(content);
    info->setObjectName(QStringLiteral("detailInfo"));
    info->setStyleSheet(QStringLiteral("#detailInfo { background: white; border: 1px solid #E5E7EB;"
                                       " border-radius: 14px; }"));
    auto *infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(14, 8, 14, 8);
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(16);
    grid->setHorizontalSpacing(8);
    if (debtView) {
        addRow(grid, QStringLiteral("客户"), firstOf(record, {"customer_name", "name"}));
        addRow(grid, QStringLiteral("电话"), firstOf(record, {"phone", "mobile"}));
        addRow(grid, QStringLiteral("金额"), amountText);
        addRow(grid, QStringLiteral("状态"), paid ? QStringLiteral("已结清") : QStringLiteral("未结清"), false);
        addRow(grid, QStringLiteral("欠款原因"), firstOf(record, {"reason", "debt_reason"}));
        addRow(grid, QStringLiteral("到期日期"), firstOf(record, {"due_date", "dueDate"}));
        addRow(grid, QStringLiteral("备注"), firstOf(record, {"remark", "notes", "title"}));
        addRow(grid, QStringLiteral("时间"), firstOf(record, {"created_at", "date"}));
    } else {
        // The last argument decides the treatment of the category: a standard one is passed as the
        // client's own word, any other as the shop's text. The summary badge row makes the same
        // distinction.
        addRow(grid, QStringLiteral("分类"), category, !finance::hasStandardCategory(record));
        addRow(grid, QStringLiteral("类型"), income ? QStringLiteral("收入") : QStringLiteral("支出"), false);
        addRow(grid, QStringLiteral("来源"), automatic ? QStringLiteral("自动记账") : QStringLiteral("手动记账"), false);
        addRow(grid, QStringLiteral("日期"), firstOf(record, {"record_date", "date", "day", "created_at"}));
        addRow(grid, QStringLiteral("备注"), firstOf(record, {"remark", "notes", "title"}));
    }
    infoColumn->addLayout(grid);
    if (!photos.isEmpty()) {
        auto *caption = new Text(QStringLiteral("凭证图片"), info);
        caption->setObjectName(QStringLiteral("detailPhotosCaption"));
        styleDesktopLabel(caption, QColor(0x6B7280), 12.5, 600);
        infoColumn->addWidget(caption);
        auto *photoGrid = new QGridLayout;
        photoGrid->setSpacing(8);
        for (int i = 0; i < photos.size(); ++i) {
            AppNetworkImageOptions options;
            options.borderRadius = 8;
            options.filterQuality = Qt::FastTransformation;
            auto *thumb = new AppNetworkImage(photos.at(i), options, info);
            thumb->setObjectName(QStringLiteral("detailPhoto"));
            thumb->setFixedSize(64, 64);
            // A transparent button laid over the whole 64 by 64 thumbnail takes the click; its
            // size has to follow the thumbnail's.
            auto *tap = new QPushButton(thumb);
            tap->setFlat(true);
            tap->setGeometry(0, 0, 64, 64);
            tap->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
            // The list and the index are copied into the handler, so the preview opens at the
            // photo that was clicked with the rest of the list at hand. `info` as context ends the
            // connection when the frame goes.
            QObject::connect(tap, &QPushButton::clicked, info, [info, photos, i] {
                startDetached(showAppImagePreview(info, photos, i), QStringLiteral("debt photo preview"));
            });
            // Five photos to a row: index 7 lands in row 1, column 2.
            photoGrid->addWidget(thumb, i / 5, i % 5, Qt::AlignLeft);
        }
        // Column 5 holds no photo and takes the spare width, which keeps the thumbnails together
        // at the left.
        photoGrid->setColumnStretch(5, 1);
        infoColumn->addLayout(photoGrid);
    }
    column->addWidget(info);
    column->addStretch(1);
    scroll->setWidget(content);
    whiteScrollBody(scroll);
    dialog->bodyLayout()->addWidget(scroll, 1);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(16, 8, 16, 14);
    footer->setSpacing(8);
    footer->addStretch(1);
    // Adds one footer button, in call order from left to right. The outer lambda may capture by
    // reference because it is called only before the coroutine suspends; the click handler runs
    // later and therefore holds copies.
    auto addAction = [&](const QString &label, const QString &css, FinanceDetailAction chosen) {
        QPushButton *button = actionButton(label, css, dialog);
        // The name ends in the enum's number, so the order of FinanceDetailAction matters here:
        // "detailAction_1" is remove, "detailAction_2" toggleStatus.
        button->setObjectName(QStringLiteral("detailAction_") + QString::number(int(chosen)));
        button->setText(AppScope::literal(parent, label));
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, action, chosen] {
            *action = chosen;
            if (dialog)
                dialog->accept();
        });
        footer->addWidget(button);
    };
    const QString outlined = QStringLiteral("background: white; color: #D32F2F; border: 1px solid #FFCDD2;");
    const QString blue = QStringLiteral("background: #1976D2; color: white; border: none;");
    if (debtView) {
        if (mayDelete)
            addAction(QStringLiteral("删除"), outlined, FinanceDetailAction::remove);
        // The label names the state the debt would change to, so a paid one offers 标记未还. Toggling
        // and editing are offered without the delete right.
        addAction(paid ? QStringLiteral("标记未还") : QStringLiteral("标记还清"),
                  QStringLiteral("background: #16A34A; color: white; border: none;"), FinanceDetailAction::toggleStatus);
        addAction(QStringLiteral("编辑"), blue, FinanceDetailAction::edit);
    } else {
        // An automatic ledger record can be neither deleted nor edited from here and is left with
        // the close button alone.
        if (!automatic && mayDelete)
            addAction(QStringLiteral("删除"), outlined, FinanceDetailAction::remove);
        if (!automatic)
            addAction(QStringLiteral("编辑"), blue, FinanceDetailAction::edit);
    }
    // Close goes through the same path as the other buttons and writes `none`, the value already
    // there.
    addAction(QStringLiteral("关闭"), QStringLiteral("background: #FFEB3B; color: #333333; border: none;"),
              FinanceDetailAction::none);
    dialog->bodyLayout()->addLayout(footer);

    dialog->open();
    DialogFinished finished(dialog);
    co_await finished;
    // Null when the dialog was destroyed during the wait. `action` is still valid in that case, so
    // the return below works either way.
    if (dialog)
        dialog->deleteLater();
    co_return *action;
}
