/*
 * Builds the debt form, uploads its photos and posts the record, as an update when the initial
 * debt carries an id and as an addition otherwise. Two flags, uploading and saving, steer the
 * dialog: the save check, the photo buttons and the outside-press rule all read them, and
 * refresh() carries a change to the widgets. Picking and saving run as detached coroutines that
 * hold the dialog only through a QPointer and test it again after each wait, since the dialog can
 * be destroyed meanwhile. The caller awaits the dialog's end and learns only whether a save
 * happened.
 */
#include "desktop/finance/debt_editor_dialog.h"

#include "core/localization/composed_sentence.h"
#include "core/auth/auth_context_resolver.h"
#include "core/images/file_dialog_image_picker.h"
#include "core/network/api_client.h"
#include "core/network/image_upload_client.h"
#include "core/scope/app_scope.h"
#include "core/utils/async_concurrency.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_input_formatters.h"
#include "core/widgets/app_number_field.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "desktop/finance/finance_rules.h"
#include "desktop/finance/partner_form.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/widgets/desktop_paint.h"
#include "desktop/widgets/desktop_spinner.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {
namespace debt_editor_dialog {

// Leaves a margin around the editor in small windows and caps it in large ones: a 1000 x 700
// window gives 520 x 652, a 500 x 900 one gives 444 x 720.
QSize editorSize(const QSize &window, int)
{
    return {std::min(520, window.width() - 56), std::min(720, window.height() - 48)};
}

// Takes the pointers if_contains() returns, so a null pointer stands for a missing key. JSON null,
// blank text and the literal text "null" are passed over as well; the first remaining text wins,
// trimmed.
QString firstNonEmptyUrl(const QList<const json::value *> &values)
{
    for (const json::value *value : values) {
        const QString text = value && !value->is_null() ? valueText(*value).trimmed() : QString();
        if (!text.isEmpty() && text != QLatin1String("null"))
            return text;
    }
    return {};
}

// The dialog itself. Its two coroutines are static and take a QPointer instead of using `this`,
// because a member coroutine would go on with a dangling pointer if the dialog were destroyed
// while it waited.
class Editor : public DesktopBarrierDialog
{
public:
    // Static because the base class needs the title before this object is constructed. An initial
    // debt without an id still counts as an addition.
    static QString titleOf(const DebtEditorSetup &setup)
    {
        const bool editing = setup.initial && !finance::debtIdOf(*setup.initial).isEmpty();
        return editing ? QStringLiteral("编辑欠款记录") : QStringLiteral("添加欠款记录");
    }

    Editor(QWidget *parent, DebtEditorSetup setup)
        : DesktopBarrierDialog(parent, titleOf(setup), QString(), &editorSize)
        , m_pickImages(std::move(setup.pickImages))
    {
        setObjectName(QStringLiteral("debtEditor"));
        translateDialogClose(this, parent);
        // Without an initial debt the empty object makes every lookup below come back empty, so
        // adding and editing share one path.
        const json::object initial = setup.initial.value_or(json::object());
        m_id = finance::debtIdOf(initial);
        QString amount = finance::firstOf(initial, {"amount", "final_amount", "money"});
        amount.remove(QChar(0x00A5)).remove(QChar(0xFFE5)).remove(QLatin1Char(','));
        m_photos = finance::parseDebtImages(initial.if_contains("images"));

        auto *scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *content = new QWidget(scroll);
        m_column = new QVBoxLayout(content);
        m_column->setContentsMargins(20, 12, 20, 12);
        m_column->setSpacing(10);

        m_name = new QLineEdit(finance::firstOf(initial, {"name", "customer_name"}));
        m_name->setObjectName(QStringLiteral("debtEditorName"));
        m_name->setMaxLength(20);
        fieldCard(QStringLiteral("欠款人姓名"), m_name, true);
        m_phone = new QLineEdit(finance::firstOf(initial, {"phone", "mobile"}));
        m_phone->setObjectName(QStringLiteral("debtEditorPhone"));
        m_phone->setValidator(AppInputFormatters::phone(m_phone));
        m_phone->setMaxLength(11);
        fieldCard(QStringLiteral("欠款人手机号"), m_phone, true);
        m_amount = new QLineEdit(amount.trimmed());
        m_amount->setObjectName(QStringLiteral("debtEditorAmount"));
        AppNumberField::makeMoney(m_amount);
        m_amount->setStyleSheet(QStringLiteral("QLineEdit { font-size: 20px; font-weight: 800; }"));
        auto *amountRow = new QWidget;
        auto *amountLayout = new QHBoxLayout(amountRow);
        amountLayout->setContentsMargins(0, 0, 0, 0);
        auto *yen = new QLabel(QStringLiteral("¥"), amountRow);
        styleDesktopLabel(yen, QColor(0x111827), 18, 700);
        amountLayout->addWidget(yen);
        amountLayout->addWidget(m_amount, 1);
        fieldCard(QStringLiteral("欠款金额"), amountRow, true);
        m_reason = new QPlainTextEdit(finance::firstOf(initial, {"reason", "debt_reason"}));
        m_reason->setObjectName(QStringLiteral("debtEditorReason"));
        m_reason->setFixedHeight(64);
        fieldCard(QStringLiteral("欠款原因"), m_reason);
        m_notes = new QPlainTextEdit(finance::firstOf(initial, {"notes", "remark"}));
        m_notes->setObjectName(QStringLiteral("debtEditorNotes"));
        m_notes->setFixedHeight(64);
        fieldCard(QStringLiteral("备注"), m_notes);

        auto *captionRow = new QHBoxLayout;
        auto *caption = new Text(QStringLiteral("相关图片"), content);
        styleDesktopLabel(caption, QColor(0x111827), 13, 700);
        auto *limit = new Text(QStringLiteral("最多6张"), content);
        styleDesktopLabel(limit, QColor(0x9CA3AF), 12, 500);
        captionRow->addWidget(caption);
        captionRow->addWidget(limit);
        captionRow->addStretch(1);
        m_column->addLayout(captionRow);
        m_photoBox = new QWidget(content);
        m_photoBox->setObjectName(QStringLiteral("debtEditorPhotos"));
        m_photoGrid = new QGridLayout(m_photoBox);
        m_photoGrid->setContentsMargins(0, 6, 0, 0);
        m_photoGrid->setSpacing(10);
        m_column->addWidget(m_photoBox);
        m_column->addStretch(1);
        scroll->setWidget(content);
        whiteScrollBody(scroll);
        bodyLayout()->addWidget(scroll, 1);

        m_save = new QPushButton(this);
        m_save->setObjectName(QStringLiteral("debtEditorSave"));
        m_save->setFixedHeight(48);
        m_save->setCursor(Qt::PointingHandCursor);
        auto *footer = new QHBoxLayout;
        footer->setContentsMargins(20, 8, 20, 16);
        footer->addWidget(m_save);
        bodyLayout()->addLayout(footer);

        // Only these three fields take part in canSave(). Reason and notes are optional, so typing
        // there needs no refresh.
        for (QLineEdit *field : {m_name, m_phone, m_amount})
            connect(field, &QLineEdit::textChanged, this, [this] { refresh(); });
        connect(m_save, &QPushButton::clicked, this, [this] { startDetached(submit(QPointer<Editor>(this))); });
        // The tiles must exist before refresh(), which looks up their buttons to enable or disable
        // them.
        rebuildPhotos();
        refresh();
    }

    QString tr(const QString &zh) const { return AppScope::literal(parentWidget(), zh); }
    // The id decides the mode for good: it is set in the constructor and selects both the request
    // body and the endpoint in submit().
    bool isEditing() const { return !m_id.isEmpty(); }

    // Wraps a field in a labelled card and appends it to the form. The field is reparented to the
    // card, so a widget made without a parent, such as the amount row, gets its owner here.
    // `required` only adds the red star; the actual check is in canSave().
    void fieldCard(const QString &label, QWidget *field, bool required = false)
    {
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("debtFieldCard"));
        card->setStyleSheet(QStringLiteral("#debtFieldCard { background: #F8FAFC; border: 1px solid #E5E7EB;"
                                           " border-radius: 12px; } QLineEdit, QPlainTextEdit { border: none;"
                                           " background: transparent; font-size: 14px; }"));
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(12, 10, 12, 10);
        column->setSpacing(6);
        TextSpan span;
        span.children << TextSpan{.text = label, .color = QColor(0x111827), .weight = 700};
        if (required)
            span.children << TextSpan{.text = QStringLiteral(" *"), .color = QColor(0xDC2626), .weight = 700};
        auto *labelText = new Text(span, card);
        labelText->setStyleSheet(QStringLiteral("font-size: 13px;"));
        column->addWidget(labelText);
        field->setParent(card);
        column->addWidget(field);
        m_column->addWidget(card);
    }

    // The one rule for saving: nothing uploading or being saved, a name that is not blank, a valid
    // mobile number and an amount that parses and is above zero. "0" and "" both fail, the first
    // by value and the second by parsing.
    bool canSave() const
    {
        bool ok = false;
        const double amount = m_amount->text().trimmed().toDouble(&ok);
        return !m_uploading && !m_saving && !m_name->text().trimmed().isEmpty() &&
               finance::isValidMobile(m_phone->text()) && ok && amount > 0;
    }

    // Passes the two flags on to the dialog frame. It runs at the end of refresh(), so whoever
    // changes a flag must call refresh() afterwards.
    void setBusy()
    {
        // A press outside while photos upload or the save runs would drop what the backend still books.
        setBarrierDismissible(!m_uploading);
        setSaving(m_saving);
    }

    // Brings the widgets in line with the fields and flags. The texts are translated anew each
    // time, so they follow the language in force at that moment.
    void refresh()
    {
        m_name->setPlaceholderText(tr(QStringLiteral("请输入欠款人姓名")));
        m_phone->setPlaceholderText(tr(QStringLiteral("请输入手机号")));
        m_amount->setPlaceholderText(tr(QStringLiteral("请输入欠款金额")));
        m_reason->setPlaceholderText(tr(QStringLiteral("请填写欠款原因")));
        m_notes->setPlaceholderText(tr(QStringLiteral("请填写备注")));
        const bool enabled = canSave();
        m_save->setEnabled(enabled);
        m_save->setText(tr(m_saving ? QStringLiteral("保存中...") : QStringLiteral("保存")));
        m_save->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 24px; font-size: 16px;"
                                             " font-weight: 600; background: %1; color: %2; }")
                                  .arg(enabled ? QStringLiteral("#FFEB3B") : QStringLiteral("#EEEEEE"),
                                       enabled ? QStringLiteral("#333333") : QStringLiteral("#999999")));
        // The search is recursive, so it reaches the remove buttons inside the photos as well as
        // the add tile. New buttons start enabled, which is why a call to rebuildPhotos() is
        // followed by refresh().
        for (QPushButton *button : m_photoBox->findChildren<QPushButton *>())
            button->setEnabled(!m_uploading && !m_saving);
        setBusy();
    }

    // Builds all tiles anew from m_photos. Each remove button carries the index of its photo, and
    // removing one shifts those behind it, so old tiles cannot be kept.
    void rebuildPhotos()
    {
        // takeAt() gives up ownership of the layout item, and the item does not own its widget, so
        // both are deleted here.
        while (QLayoutItem *item = m_photoGrid->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // Declared outside the loop because the add tile takes the next cell. Rows hold five: with
        // three photos it lands in row 0, column 3; with five, in row 1, column 0.
        int index = 0;
        for (; index < m_photos.size(); ++index) {
            AppNetworkImageOptions options;
            options.borderRadius = 10;
            auto *photo = new AppNetworkImage(m_photos.at(index), options, m_photoBox);
            photo->setObjectName(QStringLiteral("debtEditorPhoto"));
            photo->setFixedSize(72, 72);
            auto *remove = new QPushButton(photo);
            remove->setObjectName(QStringLiteral("debtEditorRemovePhoto"));
            remove->setIcon(appIcon(QStringLiteral("close"), Qt::white));
            remove->setGeometry(50, 0, 22, 22);
            remove->setStyleSheet(QStringLiteral("QPushButton { background: rgba(17,24,39,200); border-radius: 11px;"
                                                 " border: none; }"));
            connect(remove, &QPushButton::clicked, this, [this, index] {
                if (index < m_photos.size())
                    m_photos.removeAt(index);
                rebuildPhotos();
                refresh();
            });
            m_photoGrid->addWidget(photo, index / 5, index % 5);
        }
        // At six photos the add tile is left out, so the limit shows as a missing button.
        if (m_photos.size() < 6) {
            auto *add = new QPushButton(m_photoBox);
            add->setObjectName(QStringLiteral("debtEditorAddPhoto"));
            add->setFixedSize(72, 72);
            add->setCursor(Qt::PointingHandCursor);
            add->setStyleSheet(QStringLiteral("QPushButton { background: #F3F4F6; border: 1px solid #E5E7EB;"
                                              " border-radius: 10px; color: #6B7280; font-size: 11px; }"));
            // The look depends on m_uploading at build time. The flag must therefore be set or
            // cleared before the rebuild, or the spinner would not match it.
            if (m_uploading) {
                auto *spinner = new DesktopSpinner(20, 2, QColor(0xD97706), add);
                spinner->setGeometry(26, 26, 20, 20);
            } else {
                add->setIcon(appIcon(QStringLiteral("gallery"), QColor(0x6B7280)));
                add->setText(tr(QStringLiteral("上传")));
            }
            connect(add, &QPushButton::clicked, this, [this] { startDetached(pickImages(QPointer<Editor>(this))); });
            m_photoGrid->addWidget(add, index / 5, index % 5);
        }
        // The empty sixth column takes the spare width and keeps the tiles together on the left.
        m_photoGrid->setColumnStretch(5, 1);
    }

    // Picks photos, uploads them and appends their addresses to m_photos. Nothing reaches the debt
    // record yet; submit() sends the list later.
    static QCoro::Task<void> pickImages(QPointer<Editor> self)
    {
        if (!self || self->m_uploading || self->m_saving)
            co_return;
        // The picker is told how many photos still fit: with four present it may return two.
        const int room = 6 - int(self->m_photos.size());
        if (room <= 0)
            co_return;
        try {
            // Copied into the coroutine frame, so the function object outlives the wait even if
            // the dialog and its member are destroyed.
            std::function<QCoro::Task<QList<AppPickedImage>>(QWidget *, int)> pick = self->m_pickImages;
            if (!pick)
                pick = [](QWidget *parent, int limit) {
                    return AppImageUploadPipeline::pickMultiImages(std::make_shared<FileDialogImagePicker>(parent),
                                                                   limit);
                };
            QCoro::Task<QList<AppPickedImage>> pending = pick(self, room);
            const QList<AppPickedImage> picked = co_await std::move(pending);
            // The dialog may have gone while the picker was open. An empty pick ends here without
            // a message, with the flags untouched.
            if (!self || picked.isEmpty())
                co_return;
            // From here until the flag is cleared, saving is blocked, the photo buttons are
            // disabled and a press outside does not close the dialog.
            self->m_uploading = true;
            self->rebuildPhotos();
            self->refresh();
            std::function<QCoro::Task<QString>(const AppPickedImage &, int)> upload =
                [](const AppPickedImage &image, int) { return uploadDebtPhoto(image); };
            // Yields an outcome for each photo instead of throwing at the first failure, so one
            // refused photo does not cost the others.
            const QList<AsyncTaskOutcome<QString>> outcomes =
                co_await runWithConcurrencySettled<AppPickedImage, QString>(picked, upload);
            if (!self)
                co_return;
            QStringList added;
            int failed = 0;
            // A blank address counts as failed, too. Of three picked photos with one refused, two
            // are added and the user reads "已上传2张，失败1张".
            for (const AsyncTaskOutcome<QString> &outcome : outcomes) {
                if (outcome.succeeded() && outcome.value && !outcome.value->trimmed().isEmpty())
                    added << outcome.value->trimmed();
                else
                    ++failed;
            }
            // Cuts the list to six again, in case the picker returned more than it was allowed.
            self->m_photos = (self->m_photos + added).mid(0, 6);
            self->m_uploading = false;
            self->rebuildPhotos();
            self->refresh();
            const QString message =
                debtUploadMessage(int(added.size()), failed, [&self](const QString &zh) { return self->tr(zh); });
            if (!message.isEmpty())
                AppToast::show(self, message);
        } catch (...) {
            // Reached when picking itself or the steps around the uploads throw. The flag has to
            // be cleared here as well, or the editor would stay blocked.
            if (!self)
                co_return;
            self->m_uploading = false;
            self->rebuildPhotos();
            self->refresh();
            AppToast::show(self, userFacingActionErrorMessage(std::current_exception(), QStringLiteral("选择图片")));
        }
    }

    // Saves the record and closes the dialog on success. On failure the dialog stays open with
    // everything typed, so the user can try again.
    static QCoro::Task<void> submit(QPointer<Editor> self)
    {
        // canSave() is false while a save runs, so a second click that gets through ends here and
        // sends nothing.
        if (!self || !self->canSave())
            co_return;
        const QString name = self->m_name->text().trimmed();
        const QString phone = self->m_phone->text().trimmed();
        // Rounds to cents: 12.346 becomes 1234.6, then 1235, then 12.35.
        const double amount = std::round(self->m_amount->text().trimmed().toDouble() * 100.0) / 100.0;
        // Everything the save sends is read here, as checked: the account check below can be a round trip.
        const QString reason = self->m_reason->toPlainText().trimmed();
        const QString notes = self->m_notes->toPlainText().trimmed();
        const QStringList photos = self->m_photos;
        // Set before the first wait, so no second save can start during the account check.
        self->m_saving = true;
        self->refresh();
        // Both outcomes are carried out of the try block, so the check for a destroyed dialog
        // comes once, ahead of any use of the widgets.
        std::exception_ptr failure;
        bool signedOut = false;
        try {
            AuthResolveOptions resolve;
            resolve.requireStoreId = true;
            const ResolvedAuthContext context = co_await AuthContextResolver::resolve(resolve);
            // If the dialog went away during the account check, nothing is posted.
            if (!self)
                co_return;
            if (context.userId.isEmpty()) {
                signedOut = true;
            } else {
                json::object body;
                body["store_id"] = toJsonString(context.storeId);
                // Only an update names a record; the endpoint below is chosen by the same test.
                if (self->isEditing())
                    body["id"] = toJsonString(self->m_id);
                body["name"] = toJsonString(name);
                body["phone"] = toJsonString(phone);
                // Whole amounts go out as JSON integers, others as numbers with at most two
                // decimals: 1200 is stored as an integer, 1200.5 as a double.
                if (std::round(amount) == amount)
                    body["amount"] = std::int64_t(amount);
                else
                    body["amount"] = QString::number(amount, 'f', 2).toDouble();
                body["reason"] = toJsonString(reason);
                body["notes"] = toJsonString(notes);
                json::array images;
                for (const QString &url : photos)
                    images.push_back(toJsonString(url));
                body["images"] = std::move(images);
                ApiPostOptions options;
                options.body = std::move(body);
                const QString endpoint = self->isEditing() ? QStringLiteral("/api/update-debt.php")
                                                           : QStringLiteral("/api/add-debt-simple.php");
                co_await ApiClient::instance().post(endpoint, options);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (!failure && !signedOut) {
            // Accepted is the code showDebtEditorDialog() turns into true.
            self->done(QDialog::Accepted);
            co_return;
        }
        // The flag is cleared before refresh(), which then enables the button and restores its
        // caption.
        self->m_saving = false;
        self->refresh();
        AppToast::show(self, signedOut ? self->tr(QStringLiteral("请先登录"))
                                       : userFacingActionErrorMessage(failure, QStringLiteral("保存")));
    }

private:
    std::function<QCoro::Task<QList<AppPickedImage>>(QWidget *, int)> m_pickImages;
    // Empty while adding.
    QString m_id;
    // Uploaded addresses in the order shown, which is also the order sent; at most six after a
    // pick.
    QStringList m_photos;
    bool m_uploading = false;
    bool m_saving = false;
    QVBoxLayout *m_column = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_amount = nullptr;
    QPlainTextEdit *m_reason = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QWidget *m_photoBox = nullptr;
    QGridLayout *m_photoGrid = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace debt_editor_dialog
} // namespace

// Chooses the sentence by the two counts: 3 and 0 report success, 2 and 1 name both numbers, 0 and
// 2 ask for a retry, and 0 and 0 give an empty text, for which the caller shows no toast.
QString debtUploadMessage(int added, int failed, const std::function<QString(const QString &)> &tr)
{
    // Without a translator the Chinese text is used as it stands.
    auto text = [&tr](const QString &zh) { return tr ? tr(zh) : zh; };
    if (added > 0 && failed == 0)
        return text(countSentence(QStringLiteral("sentence.imagesUploaded"), QStringLiteral("已上传{count}张图片"), added));
    // The pattern is translated with its placeholders still in it and filled in afterwards; a
    // filled sentence would no longer match a dictionary entry.
    if (added > 0)
        return text(QStringLiteral("已上传%1张，失败%2张")).arg(added).arg(failed);
    if (failed > 0)
        return text(QStringLiteral("图片上传失败，请重试"));
    return {};
}

// Takes the image by value, so the coroutine owns its copy across both waits.
QCoro::Task<QString> uploadDebtPhoto(AppPickedImage image)
{
    const PreparedUploadImage prepared =
        co_await AppImageUploadPipeline::preparePath(image.file.name, image.file.path, image.sourceType);
    const AppImageUploadResult result = co_await AppImageUploadClient::upload(prepared);
    // A refusal becomes an exception carrying the server's own message, or a general one when that
    // is empty. pickImages() counts it as one failed photo.
    if (!result.isSuccess()) {
        const QString message = result.message();
        throw AppImageUploadException(message.isEmpty() ? QStringLiteral("服务器未接受该图片") : message);
    }
    // The permanent address is preferred, then the plain one in the data, then the one at the top
    // level of the reply.
    const QString url = finance::normalizeImageUrl(debt_editor_dialog::firstNonEmptyUrl(
        {result.data().if_contains("wechat_permanent_url"), result.data().if_contains("url"),
         result.payload().if_contains("url")}));
    if (url.isEmpty())
        throw AppImageUploadException(QStringLiteral("服务器未返回图片地址"));
    co_return url;
}

// Opens the editor without blocking and waits for it to finish. The result is true or empty, never
// false.
QCoro::Task<std::optional<bool>> showDebtEditorDialog(QWidget *parent, DebtEditorSetup setup)
{
    QPointer<debt_editor_dialog::Editor> dialog = new debt_editor_dialog::Editor(parent, std::move(setup));
    dialog->open();
    DialogFinished finished(dialog);
    const int result = co_await finished;
    // The dialog can be destroyed with its parent during the wait, so it is deleted only if it
    // still exists.
    if (dialog)
        dialog->deleteLater();
    if (result == QDialog::Accepted)
        co_return true;
    co_return std::nullopt;
}
