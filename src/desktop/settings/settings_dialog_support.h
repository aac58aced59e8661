// Small pieces the account dialogs share: the size rule of a dialog that shrinks with a small window and the
// read rules of a loosely typed user record. (Waiting for a dialog is DialogFinished's.)
#pragma once

#include <QSize>
#include <QString>
#include <boost/json.hpp>

class QDialog;
class QWidget;

// Return in a field of `dialog` does only what the field does with it: no push button of the dialog is pressed
// as its default (a form would otherwise close, or send, when Return ends a line).
void clearDefaultButtons(QDialog *dialog);

// The size of the window `context` sits in (the screen's available size when there is none).
QSize hostWindowSize(const QWidget *context);

// The account type of the session, lower-cased: the user record's `user_type`, else its `type`, else the stored
// user type (the first that is present, even when empty).
QString storedUserTypeText();

// "true", 1 or the text "true" (trimmed, any case).
bool isTruthySuccess(const boost::json::value *value);
