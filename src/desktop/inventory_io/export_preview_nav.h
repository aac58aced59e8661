// Opens the export preview of an export reply's data: in the preview dialog over the window, or as a page of its
// own that covers the window and draws its own title bar. Completes when the preview is closed.
#pragma once

#include <QSize>
#include <QString>
#include <boost/json/object.hpp>
#include <qcoro/qcorotask.h>

class QWidget;

QCoro::Task<void> openExportPreviewPage(QWidget *context, bool asDialog, boost::json::object data);

// The preview dialog with the given subtitle (the inventory export names its own).
QCoro::Task<void> showExportPreviewDialog(QWidget *context, QString subtitle, boost::json::object data);
