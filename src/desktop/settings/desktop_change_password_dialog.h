// The signed-in user's password change: prove control of the bound mobile number with an SMS code, then set a
// new password. Failures show in an error line inside the dialog; a successful change closes it and keeps the
// session. When one number is bound to both an owner and a staff account the dialog asks which one is meant.
#pragma once

#include <qcoro/qcorotask.h>

class QWidget;

struct DesktopChangePasswordOptions {
    int countdownTickMs = 1000; // the SMS lock's tick; tests shorten it
};

// Completes when the dialog has closed (close button, a press outside, or a successful change).
QCoro::Task<void> showDesktopChangePasswordDialog(QWidget *parent, DesktopChangePasswordOptions options = {});
