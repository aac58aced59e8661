// The export preview ("导出预览") of an export reply's `data` map: the workbook (`content_base64`) with its file
// name, table and text lines, to be saved or shared. Completes when the preview closes. Until the preview is
// built, the placeholder dialog with its title; every call is recorded for the callers' tests.
#pragma once

#include "core/utils/json_value.h"

#include <qcoro/qcorotask.h>

#include <vector>

class QWidget;

QCoro::Task<void> openExportPreviewPage(QWidget *parent, bool asDialog, json::object data);

struct ExportPreviewCall {
    bool asDialog = false;
    json::object data;
};
// The calls made so far, oldest first.
const std::vector<ExportPreviewCall> &exportPreviewCallsForTesting();
void resetExportPreviewCallsForTesting();
