/*
 * Builds the add and edit form for a partner, checks it, turns it into a request body, and shows a
 * stored partner in a detail dialog. The form travels as a plain struct of widget pointers:
 * buildPartnerForm creates them, fillPartnerForm loads stored values, and checkPartnerForm and
 * partnerFormBody read the text straight from the live widgets. The struct owns nothing, so the
 * widgets must still exist whenever one of these functions is called. The detail dialog changes no
 * data; it only reports which button ended it.
 */
#include "desktop/finance/partner_form.h"

#include "core/scope/app_scope.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_input_formatters.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/finance/finance_rules.h"
#include "desktop/widgets/desktop_paint.h"
#include "desktop/widgets/desktop_form_fields.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// The body is created without a parent, so the caller must place it in a dialog or layout, or
// delete it. `translate` is used only during this call. Hints are translated here, while labels
// are handed on as they are.
PartnerForm buildPartnerForm(const PartnerFormSpec &spec, const QWidget *translate)
{
    PartnerForm form;
    form.body = new QWidget;
    auto *column = new QVBoxLayout(form.body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto tr = [translate](const QString &zh) { return AppScope::literal(translate, zh); };
    auto addLine = [&](const QString &label, bool required, const QString &hint, const QString &name) {
        return addDesktopFormLine(column, label, required, tr(hint), name);
    };
    form.name = addLine(spec.nameLabel, true, spec.nameHint, QStringLiteral("partnerFormName"));
    // With a limit of 0 the field keeps Qt's own default. A limit set here also shortens text that
    // fillPartnerForm puts in later, not just typing.
    if (spec.nameMaxLength > 0)
        form.name->setMaxLength(spec.nameMaxLength);
    form.phone = addLine(QStringLiteral("手机号"), true, spec.phoneHint, QStringLiteral("partnerFormPhone"));
    if (spec.phoneDigitsOnly) {
        form.phone->setValidator(AppInputFormatters::phone(form.phone));
        form.phone->setMaxLength(11);
    }
    form.address = addLine(QStringLiteral("地址"), false, QStringLiteral("地址（可选）"), QStringLiteral("partnerFormAddress"));
    if (spec.addressMaxLength > 0)
        form.address->setMaxLength(spec.addressMaxLength);
    column->addWidget(desktopFieldLabel(QStringLiteral("备注"), false, form.body));
    form.notes = new QPlainTextEdit(form.body);
    form.notes->setObjectName(QStringLiteral("partnerFormNotes"));
    form.notes->setPlaceholderText(tr(QStringLiteral("备注信息")));
    form.notes->setStyleSheet(desktopFieldStyleSheet(QStringLiteral("QPlainTextEdit")));
    form.notes->setFixedHeight(72);
    // QPlainTextEdit has no maximum length, so the limit is applied after each change. The cut
    // takes the end of the text, even when the extra characters went into the middle: with a limit
    // of 100, pasting 120 characters keeps the first 100. setPlainText fires textChanged again,
    // but the nested call finds the size equal to the limit and stops there. It also resets the
    // cursor to the start, hence the move to the end.
    if (spec.notesMaxLength > 0) {
        QPlainTextEdit *notes = form.notes;
        const int limit = spec.notesMaxLength;
        QObject::connect(notes, &QPlainTextEdit::textChanged, notes, [notes, limit] {
            if (notes->toPlainText().size() > limit) {
                notes->setPlainText(notes->toPlainText().left(limit));
                notes->moveCursor(QTextCursor::End);
            }
        });
    }
    column->addWidget(form.notes);
    return form;
}

// Replaces whatever the fields hold. The limits chosen in buildPartnerForm apply here too, so a
// longer stored value appears shortened and would be saved that way.
void fillPartnerForm(const PartnerForm &form, const QString &name, const QString &phone, const QString &address,
                     const QString &notes)
{
    form.name->setText(name);
    form.phone->setText(phone);
    form.address->setText(address);
    form.notes->setPlainText(notes);
}

// `context` is a QPointer because the widget may be destroyed while the account is being resolved.
// In that case the toast is left out, but the answer is still none.
QCoro::Task<std::optional<ResolvedAuthContext>> partnerSaveAccount(QPointer<QWidget> context)
{
    AuthResolveOptions resolve;
    resolve.requireStoreId = true;
    ResolvedAuthContext account = co_await AuthContextResolver::resolve(resolve);
    if (account.userId.isEmpty() || account.storeId.isEmpty()) {
        if (context)
            AppToast::show(context, AppScope::literal(context, QStringLiteral("请先登录")));
        co_return std::nullopt;
    }
    co_return account;
}

// Call it while the form's widgets are alive, which after a co_await has to be checked anew.
// Address and notes are members of the body even when blank.
json::object partnerFormBody(const PartnerForm &form, const ResolvedAuthContext &account, PartnerBodyShape shape)
{
    json::object body{{"store_id", toJsonString(account.storeId)}};
    if (shape.userId)
        body["user_id"] = toJsonString(account.userId);
    body["name"] = toJsonString(form.name->text().trimmed());
    body["phone"] = toJsonString(form.phone->text().trimmed());
    body["address"] = toJsonString(form.address->text().trimmed());
    if (shape.blankEmail)
        body["email"] = "";
    body["notes"] = toJsonString(form.notes->toPlainText().trimmed());
    return body;
}

// Accepting the event without passing it on keeps the base class from acting on the press and
// stops it from travelling to the parent widget.
void KeepOpenWhileSavingFormDialog::mousePressEvent(QMouseEvent *event)
{
    if (isBusy()) {
        event->accept();
        return;
    }
    DesktopFormDialog::mousePressEvent(event);
}

// Call it after the scroll area has been given its widget; before that, only the area itself is
// styled.
void whiteScrollBody(QScrollArea *scroll)
{
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: white; }"));
    if (QWidget *content = scroll->widget()) {
        // The white rule selects by object name so that child widgets don't inherit it, which is
        // why a nameless body gets a name first. The rule is appended, so any style sheet already
        // set must consist of complete rules with selectors.
        content->setObjectName(content->objectName().isEmpty() ? QStringLiteral("scrollBody") : content->objectName());
        content->setStyleSheet(content->styleSheet() +
                               QStringLiteral("#%1 { background: white; }").arg(content->objectName()));
    }
}

void translateDialogClose(QWidget *dialog, const QWidget *scope)
{
    if (auto *close = dialog->findChild<QPushButton *>(QStringLiteral("desktopDialogClose")))
        close->setToolTip(AppScope::literal(scope, QStringLiteral("关闭")));
}

// ---- detail dialog ------------------------------------------------------------------------------------------------

QCoro::Task<PartnerDetailAction> showPartnerDetailDialog(QWidget *parent, PartnerDetailSpec spec)
{
    const int maxWidth = spec.maxWidth;
    const int narrowBelow = spec.narrowBelow;
    const double heightShare = spec.heightShare;
    // The sizing function holds copies of the numbers, not a reference to `spec`. With the
    // defaults, a window 500 wide and 610 high gives 452 by 500, while one 700 wide gives 652,
    // capped to 480.
    QPointer<DesktopBarrierDialog> dialog = new DesktopBarrierDialog(
        parent, spec.title, QString(), [maxWidth, narrowBelow, heightShare](const QSize &window, int) {
            const int width = window.width() < narrowBelow ? window.width() - 48 : maxWidth;
            return QSize(std::min(maxWidth, width), int(window.height() * heightShare));
        });
    dialog->setObjectName(spec.objectName);
    translateDialogClose(dialog, parent);
    // Starts as none, so closing by any route other than a button needs no handling. It is shared
    // with the button handlers.
    auto action = std::make_shared<PartnerDetailAction>(PartnerDetailAction::none);

    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);

    auto *summary = new QFrame(content);
    summary->setObjectName(QStringLiteral("partnerSummary"));
    summary->setStyleSheet(QStringLiteral("#partnerSummary { background: #F8FAFC; border-radius: 14px; }"));
    auto *summaryRow = new QHBoxLayout(summary);
    summaryRow->setContentsMargins(14, 12, 14, 12);
    summaryRow->setSpacing(12);
    auto *icon = new QLabel(summary);
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: #FEF3C7; border-radius: 10px;"));
    icon->setPixmap(appIcon(spec.icon, QColor(0xB45309)).pixmap(22, 22));
    summaryRow->addWidget(icon);
    auto *names = new QVBoxLayout;
    auto *name = new Text(summary);
    if (spec.name.isEmpty())
        name->setText(spec.unnamed);
    else
        name->setShopText(spec.name);
    name->setObjectName(QStringLiteral("partnerDetailName"));
    styleDesktopLabel(name, QColor(0x111827), 18, 800);
    names->addWidget(name);
    if (!spec.subtitle.trimmed().isEmpty()) {
        auto *subtitle = new Text(summary);
        subtitle->setShopText(spec.subtitle);
        styleDesktopLabel(subtitle, QColor(0x6B7280), 13, 500);
        names->addWidget(subtitle);
    }
    summaryRow->addLayout(names, 1);
    column->addWidget(summary);

    auto *info = new QFrame(content);
    info->setObjectName(QStringLiteral("partnerInfo"));
    info->setStyleSheet(QStringLiteral("#partnerInfo { background: white; border: 1px solid #E5E7EB;"
                                       " border-radius: 14px; }"));
    auto *grid = new QGridLayout(info);
    grid->setContentsMargins(14, 10, 14, 10);
    grid->setVerticalSpacing(12);
    for (const auto &[label, value] : spec.rows) {
        if (value.trimmed().isEmpty())
            continue;
        // An empty QGridLayout already reports one row, so the first pair lands in row 1, the next
        // in row 2. Asking the grid instead of counting pairs leaves no gap for skipped values.
        const int row = grid->rowCount();
        auto *caption = new Text(label, info);
        // At least the column's width; a longer caption widens the column rather than being cut.
        caption->setMinimumWidth(spec.labelWidth);
        styleDesktopLabel(caption, QColor(0x6B7280), 12.5, 600);
        auto *text = new Text(info);
        text->setShopText(value.trimmed());
        text->setWordWrap(true);
        styleDesktopLabel(text, QColor(0x111827), 13.5, 600);
        grid->addWidget(caption, row, 0, Qt::AlignTop);
        grid->addWidget(text, row, 1, Qt::AlignTop);
    }
    grid->setColumnStretch(1, 1);
    column->addWidget(info);
    if (spec.extra)
        column->addWidget(spec.extra);
    column->addStretch(1);
    scroll->setWidget(content);
    whiteScrollBody(scroll);
    dialog->bodyLayout()->addWidget(scroll, 1);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(16, 8, 16, 14);
    footer->setSpacing(8);
    footer->addStretch(1);
    auto addButton = [&](const QString &label, const QString &css, PartnerDetailAction chosen, const QString &id) {
        auto *button = new QPushButton(AppScope::literal(parent, label), dialog);
        button->setObjectName(id);
        button->setFixedHeight(32);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { border-radius: 8px; padding: 0 14px; font-weight: 700; %1 }")
                                  .arg(css));
        // The choice is stored before accept(), because finishing the dialog lets the waiting
        // coroutine go on to read it. All buttons accept, so the dialog's result code doesn't tell
        // them apart.
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, action, chosen] {
            *action = chosen;
            if (dialog)
                dialog->accept();
        });
        footer->addWidget(button);
    };
    if (spec.showDelete)
        addButton(QStringLiteral("删除"), QStringLiteral("background: white; color: #D32F2F; border: 1px solid #FFCDD2;"),
                  PartnerDetailAction::remove, QStringLiteral("partnerDetailDelete"));
    addButton(QStringLiteral("编辑"), QStringLiteral("background: #1976D2; color: white; border: none;"),
              PartnerDetailAction::edit, QStringLiteral("partnerDetailEdit"));
    addButton(QStringLiteral("关闭"), QStringLiteral("background: #FFEB3B; color: #333333; border: none;"),
              PartnerDetailAction::none, QStringLiteral("partnerDetailClose"));
    dialog->bodyLayout()->addLayout(footer);

    // open() returns at once without a nested event loop; the coroutine is suspended at the
    // co_await until the dialog ends.
    dialog->open();
    DialogFinished finished(dialog);
    co_await finished;
    // The dialog may have been destroyed along with its parent during the wait. deleteLater leaves
    // the deletion to the event loop, since this code may be running inside the dialog's own
    // signal.
    if (dialog)
        dialog->deleteLater();
    co_return *action;
}

// Stops at the first problem, so at most one toast appears. The phone is passed untrimmed because
// isValidMobile trims it, matching what partnerFormBody sends; 12345678901 fails on its second
// digit. Address and notes are not checked.
bool checkPartnerForm(const PartnerForm &form, QWidget *context, const QString &nameMissing)
{
    if (form.name->text().trimmed().isEmpty()) {
        AppToast::show(context, AppScope::literal(context, nameMissing));
        return false;
    }
    if (!finance::isValidMobile(form.phone->text())) {
        AppToast::show(context, AppScope::literal(context, QStringLiteral("手机号格式不正确")));
        return false;
    }
    return true;
}
