// The add and edit form of a customer or a supplier (name, mobile number, address, notes) and the form dialog
// that a press outside does not close while its save runs, so a save already sent is never left without its
// toast and reload.
#pragma once

#include "core/auth/auth_context_resolver.h"
#include "core/utils/json_value.h"
#include "desktop/widgets/desktop_form_dialog.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>
#include <utility>

class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QWidget;

struct PartnerFormSpec {
    QString nameLabel;
    QString nameHint;
    QString phoneHint;
    bool phoneDigitsOnly = false; // digits only, at most 11
    int nameMaxLength = 0;        // 0: no limit
    int addressMaxLength = 0;
    int notesMaxLength = 0;
};

struct PartnerForm {
    QWidget *body = nullptr;
    QLineEdit *name = nullptr;
    QLineEdit *phone = nullptr;
    QLineEdit *address = nullptr;
    QPlainTextEdit *notes = nullptr;
};

// `translate` is any widget under the scope whose language the hints take.
PartnerForm buildPartnerForm(const PartnerFormSpec &spec, const QWidget *translate);
void fillPartnerForm(const PartnerForm &form, const QString &name, const QString &phone, const QString &address,
                     const QString &notes);
// A name is given and the phone is a valid mobile number; otherwise a toast over `context` says what is missing
// (`nameMissing` for the name, "手机号格式不正确" for the phone) and the answer is false.
bool checkPartnerForm(const PartnerForm &form, QWidget *context, const QString &nameMissing);

// The account a save from a partner form acts for: none, after the toast "请先登录" over `context`, when no one
// is logged in or no store is known.
QCoro::Task<std::optional<ResolvedAuthContext>> partnerSaveAccount(QPointer<QWidget> context);

// Which members a partner save sends besides the store and the form's texts.
struct PartnerBodyShape {
    bool userId = false;     // the acting user's `user_id`, after the store
    bool blankEmail = false; // a blank `email`, before the notes
};

// What a partner form saves: `store_id`, then the trimmed name, phone, address and notes, with the members of
// `shape`.
json::object partnerFormBody(const PartnerForm &form, const ResolvedAuthContext &account, PartnerBodyShape shape);

// A DesktopFormDialog that ignores presses outside while it is busy saving (Escape never closes a busy form).
class KeepOpenWhileSavingFormDialog : public DesktopFormDialog
{
public:
    using DesktopFormDialog::DesktopFormDialog;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

template<typename T>
QCoro::Task<std::optional<T>> showKeepOpenFormDialog(QWidget *parent, QString title, QWidget *body,
                                                     std::function<bool()> validate,
                                                     std::function<QCoro::Task<std::optional<T>>()> submit,
                                                     DesktopFormDialogOptions options)
{
    auto result = std::make_shared<std::optional<T>>();
    auto *dialog = new KeepOpenWhileSavingFormDialog(
        parent, title, body, std::move(validate),
        [submit = std::move(submit), result]() { return desktop_form_detail::attemptSubmit<T>(submit, result); },
        options);
    const int code = co_await openDesktopFormDialog(dialog);
    if (code != QDialog::Accepted)
        co_return std::nullopt;
    co_return std::move(*result);
}

// A dialog's scrolling body on the white of its card (the scroll area would fill it with the window colour).
void whiteScrollBody(QScrollArea *scroll);

// The close button of a DesktopBarrierDialog with its tooltip in the language of `scope`.
void translateDialogClose(QWidget *dialog, const QWidget *scope);

// ---- the detail dialog of a customer or a supplier -------------------------------------------------------------

enum class PartnerDetailAction { none, remove, edit };

struct PartnerDetailSpec {
    QString objectName;
    QString title;
    QString icon;                              // an appIcon name
    QString name;                              // the shop's: shown as it stands
    QString unnamed;                           // the client's text shown for a blank name ("未命名客户")
    QString subtitle;                          // under the name, the shop's; hidden when blank
    QList<std::pair<QString, QString>> rows;   // the client's label and the shop's value; a blank value gives no row
    int labelWidth = 64;
    QWidget *extra = nullptr;                  // below the rows (taken over)
    bool showDelete = true;
    int maxWidth = 480;
    int narrowBelow = 720;                     // a narrower window gives its width less 48
    double heightShare = 0.82;
};

// Closes by "关闭", the close icon or a press outside (none), or by "删除" / "编辑".
QCoro::Task<PartnerDetailAction> showPartnerDetailDialog(QWidget *parent, PartnerDetailSpec spec);
