// The question an account screen asks when one mobile number is bound to both an owner and a staff account.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

// "user" (the owner's account), "staff", or an empty text when the question was dismissed.
QCoro::Task<QString> askAccountType(QWidget *parent, QString question);
