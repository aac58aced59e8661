// Dialling a phone number found in free text ("电话：138-001-380-00（微信同号）"): the number is reduced to "+" and
// digits and handed to the system's dialler as a tel: link.
#pragma once

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <optional>

// The dialable number ("+" and digits) of the first fitting run of the text, or the empty text.
QString normalizePhoneNumberForDialing(const QString &text);

// tel:<number>, or nothing when the text holds no dialable number.
std::optional<QUrl> buildPhoneDialUri(const QString &text);

// Opens the tel: link in the system's dialler; true when it was opened. Never throws.
QCoro::Task<bool> dialPhoneNumber(QString text);

// What the calling screens do when dialling fails: the number is copied to the clipboard and the returned
// sentence is shown as a toast. The text is empty when the dialler opened.
QCoro::Task<QString> dialPhoneNumberOrCopy(QString text);
