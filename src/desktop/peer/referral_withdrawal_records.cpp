/*
 * Fetches a user's withdrawal requests and shows them as cards in a dialog. The panel's state is a
 * loading flag, an optional error text and the records of the last good load; load() writes them
 * and render() turns them into widgets, so a change of state has to be followed by render(). The
 * constructor builds the widgets, renders once and starts the first load, and the refresh and
 * retry buttons start later ones. Error bar and body are decided apart, so a failed reload leaves
 * the earlier cards in place under the message.
 */
#include "desktop/peer/referral_withdrawal_records.h"

#include "core/network/api_client.h"
#include "core/scope/app_scope.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "desktop/peer/referral_card_dialog.h"
#include "desktop/peer/referral_rules.h"
#include "desktop/widgets/desktop_buttons.h"
#include "desktop/widgets/desktop_spinner.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
namespace referral_withdrawal_records {

Text *styledText(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new Text(text, parent);
    label->setStyleSheet(style);
    return label;
}

// One record: the amount, the times and the remark on the left, the status chip on the right.
QWidget *recordCard(const json::object &record, QWidget *parent)
{
    auto *card = new QWidget(parent);
    card->setObjectName(QStringLiteral("withdrawalRecord"));
    // Has Qt draw the style sheet's box for a plain QWidget. The rule selects by object name, so
    // the border and radius stay on the card and are not passed to the labels inside it.
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#withdrawalRecord { background: #F9FAFB; border: 1px solid #E5E7EB;"
                                       " border-radius: 12px; }"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    auto *left = new QVBoxLayout;
    left->setSpacing(4);
    QString amount = firstNonEmptyText(record, {"amount"}, EmptyTexts::blankOrNull);
    if (amount.isEmpty())
        amount = QStringLiteral("0");
    Text *amountText = styledText(QStringLiteral("¥") + amount, QStringLiteral("font-size: 18px; font-weight: 800; color: #111827;"), card);
    amountText->setObjectName(QStringLiteral("withdrawalAmount"));
    left->addWidget(amountText);
    const QString apply = firstNonEmptyText(record, {"apply_time"}, EmptyTexts::blankOrNull);
    Text *applyText = styledText(AppScope::t(parent, QStringLiteral("sentence.appliedAt"), QStringLiteral("申请时间 {time}"),
                                             {{QStringLiteral("time"), apply.isEmpty() ? QStringLiteral("-") : apply}}),
                                 QStringLiteral("font-size: 12px; color: #6B7280;"), card);
    applyText->setObjectName(QStringLiteral("withdrawalApplyTime"));
    left->addWidget(applyText);
    const QString complete = firstNonEmptyText(record, {"complete_time"}, EmptyTexts::blankOrNull);
    if (!complete.isEmpty())
        left->addWidget(styledText(AppScope::t(parent, QStringLiteral("sentence.completedAt"), QStringLiteral("完成时间 {time}"),
                                               {{QStringLiteral("time"), complete}}),
                                   QStringLiteral("font-size: 12px; color: #6B7280;"), card));
    const QString remark = firstNonEmptyText(record, {"remark"}, EmptyTexts::blankOrNull);
    if (!remark.isEmpty()) {
        Text *remarkText = styledText(remark, QStringLiteral("font-size: 12px; color: #9CA3AF;"), card);
        remarkText->setShopText(remark);
        remarkText->setWordWrap(true);
        left->addWidget(remarkText);
    }
    // The left column takes all spare width, which keeps the chip at its own size against the
    // right edge.
    row->addLayout(left, 1);
    const QString status = firstNonEmptyText(record, {"status"}, EmptyTexts::blankOrNull);
    // A status the client knows reads in its own words, in the user's language; one it does not know shows as the
    // backend wrote it.
    const QString statusText = referral::withdrawalStatusText(status);
    // True when withdrawalStatusText() hands back the very text it was given. An unknown "on_hold"
    // that returns as "on_hold" is marked as shop text below; a status that returns in other words
    // is not, and neither is an empty one.
    const bool statusIsTheBackends = !status.isEmpty() && statusText == status;
    Text *chip = styledText(statusText,
                            QStringLiteral("font-size: 12px; font-weight: 700; color: %1; background: %2;"
                                           " border-radius: 11px; padding: 3px 10px;")
                                .arg(referral::withdrawalStatusColor(status).name(),
                                     referral::withdrawalStatusBackground(status).name()),
                            card);
    chip->setObjectName(QStringLiteral("withdrawalStatus"));
    if (statusIsTheBackends)
        chip->setShopText(statusText);
    row->addWidget(chip, 0, Qt::AlignVCenter);
    return card;
}

// Built outside the coroutine (GCC 12 rejects braced records with literal keys in a coroutine body).
json::object recordsQuery(const QString &userId)
{
    // The caller has already turned away an empty user id. The user type is read from storage at
    // each call, so a reload after a change of account sends the current one.
    return json::object{{"user_id", toJsonString(userId)}, {"user_type", AppStorage::isStaff() ? "staff" : "user"}};
}

} // namespace referral_withdrawal_records
} // namespace

// The order matters: render() uses the notice, the retry button, the stacked pages and the list
// layout without null checks, so it can run only after all of them exist. m_loading starts out
// true, so this first render already shows the spinner instead of a flash of the empty page.
ReferralWithdrawalRecordsPanel::ReferralWithdrawalRecordsPanel(std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
{
    using namespace referral_withdrawal_records;
    setObjectName(QStringLiteral("withdrawalRecordsPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->addWidget(styledText(QStringLiteral("提现记录"), QStringLiteral("font-size: 17px; font-weight: 800; color: #111827;"), this), 1);
    m_refresh = new DesktopSecondaryButton(QStringLiteral("刷新"), appIcon(QStringLiteral("sync"), QColor(0x37, 0x41, 0x51)), this);
    m_refresh->setObjectName(QStringLiteral("withdrawalRefresh"));
    // m_loading is true from construction until the first load ends, so an early click on refresh
    // starts no second request.
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        if (!m_loading)
            startDetached(load(), QStringLiteral("withdrawal records"));
    });
    header->addWidget(m_refresh);
    auto *close = new QPushButton(appIcon(QStringLiteral("close"), QColor(0x6B, 0x72, 0x80)), QString(), this);
    close->setObjectName(QStringLiteral("withdrawalClose"));
    close->setFlat(true);
    close->setFixedSize(32, 32);
    close->setCursor(Qt::PointingHandCursor);
    // The callback is copied into the connection and may be empty, in which case the button does
    // nothing.
    connect(close, &QPushButton::clicked, this, [onClose] {
        if (onClose)
            onClose();
    });
    header->addWidget(close);
    column->addLayout(header);
    auto *divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #E5E7EB;"));
    column->addWidget(divider);

    // The bar is built without text; render() fills it and shows it just while m_error holds a
    // value.
    m_notice = new QWidget(this);
    m_notice->setObjectName(QStringLiteral("withdrawalNotice"));
    m_notice->setAttribute(Qt::WA_StyledBackground);
    m_notice->setStyleSheet(QStringLiteral("#withdrawalNotice { background: #FFFBEB; border-radius: 10px; }"));
    auto *noticeRow = new QHBoxLayout(m_notice);
    noticeRow->setContentsMargins(12, 8, 8, 8);
    m_noticeText = styledText(QString(), QStringLiteral("font-size: 13px; color: #92400E;"), m_notice);
    m_noticeText->setObjectName(QStringLiteral("withdrawalError"));
    m_noticeText->setWordWrap(true);
    noticeRow->addWidget(m_noticeText, 1);
    m_retry = new QPushButton(m_notice);
    m_retry->setObjectName(QStringLiteral("withdrawalRetry"));
    m_retry->setFlat(true);
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->setStyleSheet(QStringLiteral("QPushButton { color: #B45309; font-weight: 700; border: none; }"
                                          "QPushButton:disabled { color: #D1D5DB; }"));
    connect(m_retry, &QPushButton::clicked, this, [this] { startDetached(load(), QStringLiteral("withdrawal records")); });
    noticeRow->addWidget(m_retry);
    column->addWidget(m_notice);

    auto *bodyHost = new QWidget(this);
    // render() picks a page by its index, so the order of the addWidget() calls below is fixed: 0
    // is the spinner, 1 the empty text, 2 the scrolling list.
    m_body = new QStackedLayout(bodyHost);
    auto *spinnerPage = new QWidget(bodyHost);
    auto *spinnerBox = new QVBoxLayout(spinnerPage);
    spinnerBox->addWidget(new DesktopSpinner(28, 3, QColor(0xF5, 0x9E, 0x0B), spinnerPage), 0, Qt::AlignCenter);
    auto *emptyPage = new QWidget(bodyHost);
    auto *emptyBox = new QVBoxLayout(emptyPage);
    Text *empty = styledText(QStringLiteral("暂无提现记录"), QStringLiteral("font-size: 14px; color: #9CA3AF;"), emptyPage);
    empty->setObjectName(QStringLiteral("withdrawalEmpty"));
    emptyBox->addWidget(empty, 0, Qt::AlignCenter);
    auto *scroll = new QScrollArea(bodyHost);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // Created without a parent because setWidget() hands it to the scroll area. Its layout has to
    // be in place before that call, or the scroll area would not show the content.
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 4, 0);
    m_listLayout->setSpacing(10);
    scroll->setWidget(m_list);
    m_body->addWidget(spinnerPage);
    m_body->addWidget(emptyPage);
    m_body->addWidget(scroll);
    column->addWidget(bodyHost, 1);

    render();
    startDetached(load(), QStringLiteral("withdrawal records"));
}

// Safe to repeat: it derives the whole view from m_loading, m_error and m_records. The first two
// cases return early and do not touch the cards on the list page; they merely turn to another
// page.
void ReferralWithdrawalRecordsPanel::render()
{
    using namespace referral_withdrawal_records;
    m_notice->setVisible(m_error.has_value());
    m_noticeText->setText(m_error.value_or(QString()));
    m_retry->setText(AppScope::literal(this, QStringLiteral("重试")));
    m_retry->setEnabled(!m_loading);
    // The spinner page is for a load with nothing to show yet. During a refresh with, say, three
    // records, the cards stay visible and just the retry button is disabled.
    if (m_loading && m_records.empty()) {
        m_body->setCurrentIndex(0);
        return;
    }
    if (m_records.empty()) {
        m_body->setCurrentIndex(1);
        return;
    }
    // takeAt() gives up ownership, so each layout item is deleted here. The cards themselves go
    // later, through the event loop; until then they are hidden and lose their object name, so a
    // lookup by name finds the new cards and not the outgoing ones. The closing stretch is an item
    // without a widget.
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->setObjectName(QString());
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (const json::value &record : m_records)
        m_listLayout->addWidget(recordCard(record.as_object(), m_list));
    // Takes up the height left over, so a few cards sit at the top instead of spreading out.
    m_listLayout->addStretch(1);
    m_body->setCurrentIndex(2);
}

QCoro::Task<void> ReferralWithdrawalRecordsPanel::load()
{
    // The panel can be destroyed while the request is out. This pointer then turns null, which is
    // how the code after the wait learns that its members are gone.
    QPointer<ReferralWithdrawalRecordsPanel> self(this);
    const QString userId = AppStorage::userId();
    // Without a user id no request is sent. Nothing in this branch waits, so the error, the render
    // and the signal all happen before load() returns. Records from an earlier load are kept.
    if (userId.isEmpty()) {
        m_loading = false;
        m_error = QStringLiteral("未登录，请先登录");
        render();
        Q_EMIT loadFinished();
        co_return;
    }
    // Flag and error change before render(), so the old message disappears and the retry button is
    // disabled while the request runs.
    m_loading = true;
    m_error.reset();
    render();
    ApiGetOptions options;
    options.owner = this;
    options.dedupe = false;
    options.query = referral_withdrawal_records::recordsQuery(userId);
    // The failure is carried out of the handler so that the check on self comes before any member
    // is written, whether the request succeeded or not. Rows gather in a local array, so an
    // exception half-way through them leaves m_records as it was.
    std::exception_ptr failure;
    json::array records;
    try {
        const json::object reply =
            co_await ApiClient::instance().get(QStringLiteral("/api/referral/get-withdrawal-records.php"), options);
        for (json::value &row : referral::extractWithdrawalRecords(reply))
            records.push_back(referral::normalizeWithdrawalRecord(std::move(row.as_object())));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Cleared before render(), which would otherwise keep the spinner up and the retry button
    // disabled.
    m_loading = false;
    // A failure sets the message and leaves m_records alone; after a failed first load that means
    // the empty page below the notice. A success replaces the records as a whole, and an empty
    // reply also leads to the empty page.
    if (failure)
        m_error = userFacingErrorMessage(failure, QStringLiteral("提现记录加载失败，请稍后重试"));
    else
        m_records = std::move(records);
    render();
    Q_EMIT loadFinished();
}

QCoro::Task<void> showReferralWithdrawalRecordsDialog(QWidget *parent)
{
    // Without a parent no dialog is made and the task completes at once.
    if (!parent)
        co_return;
    auto *dialog = new ReferralCardDialog(parent, QSize(720, 640), QMargins(40, 36, 40, 36), true);
    dialog->setObjectName(QStringLiteral("withdrawalRecordsDialog"));
    // The close callback is stored inside a panel that lives in the dialog itself, so it holds
    // this weak pointer instead of a plain one and does nothing once the dialog is gone.
    QPointer<ReferralCardDialog> guard(dialog);
    dialog->cardLayout()->addWidget(new ReferralWithdrawalRecordsPanel([guard] {
        if (guard)
            guard->reject();
    }, dialog->card()));
    DialogFinished finished(dialog);
    dialog->open();
    co_await finished;
}
