/*
 * Shows a two-button dialog, suspends the caller until it finishes, and turns its result code into
 * the account type.
 */
#include "desktop/auth/account_type_chooser.h"

#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/dialog_finished.h"
#include "desktop/settings/settings_dialog_support.h"

#include <QColor>
#include <QPushButton>

QCoro::Task<QString> askAccountType(QWidget *parent, QString question)
{
    auto *frame = new AppDialogFrame(parent, QStringLiteral("选择账号类型"), question, true);
    frame->setObjectName(QStringLiteral("accountTypeChooser"));
    QPushButton *owner = frame->addAction(QStringLiteral("accountTypeUser"), QStringLiteral("店主账号"),
                                          QColor(0x19, 0x19, 0x19), Qt::BottomLeftCorner);
    frame->addActionDivider();
    QPushButton *staff = frame->addAction(QStringLiteral("accountTypeStaff"), QStringLiteral("店员账号"),
                                          QColor(0x57, 0x6B, 0x95), Qt::BottomRightCorner);
    // Distinct from 0 and 1, Qt's codes for a rejected and an accepted dialog, so closing it
    // without pressing either button matches neither test below and gives the empty text.
    constexpr int ownerResult = 11;
    constexpr int staffResult = 12;
    QObject::connect(owner, &QPushButton::clicked, frame, [frame] { frame->done(ownerResult); });
    QObject::connect(staff, &QPushButton::clicked, frame, [frame] { frame->done(staffResult); });
    frame->open();
    DialogFinished finished(frame);
    // Waits without blocking the event loop; done() in the button handlers supplies the value, for
    // example 12 from the staff button, which becomes "staff".
    const int result = co_await finished;
    if (result == ownerResult)
        co_return QStringLiteral("user");
    if (result == staffResult)
        co_return QStringLiteral("staff");
    co_return QString();
}
