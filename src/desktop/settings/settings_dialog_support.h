// Small pieces the account dialogs share: waiting for a dialog without a nested event loop (also when the dialog
// is destroyed before it finishes), the size rule of a dialog that shrinks with a small window, and the
// read rules of a loosely typed user record.
#pragma once

#include <QSize>
#include <QString>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <initializer_list>
#include <string_view>

class QDialog;
class QWidget;

// The dialog's result code; a dialog destroyed without finishing counts as rejected.
QCoro::Task<int> awaitDialogResult(QDialog *dialog);

// Return in a field of `dialog` does only what the field does with it: no push button of the dialog is pressed
// as its default (a form would otherwise close, or send, when Return ends a line).
void clearDefaultButtons(QDialog *dialog);

// The size of the window `context` sits in (the screen's available size when there is none).
QSize hostWindowSize(const QWidget *context);

// The trimmed text of the first value under `keys` that is neither empty nor "null" in any letter case.
QString firstFilledText(const boost::json::object &record, std::initializer_list<std::string_view> keys);

// The account type of the session, lower-cased: the user record's `user_type`, else its `type`, else the stored
// user type (the first that is present, even when empty).
QString storedUserTypeText();

// A mainland mobile number: the trimmed text is "1", then 3 to 9, then nine digits.
bool isMainlandMobile(const QString &text);

// "true", 1 or the text "true" (trimmed, any case).
bool isTruthySuccess(const boost::json::value *value);
