// The export preview data: the reply of an export (the spreadsheet in Base64 and a small table that mirrors it),
// plus the time filter the exporting screen adds. Every key is read tolerantly; nothing here fails.
#pragma once

#include "core/utils/json_value.h"

#include <QByteArray>
#include <QSize>
#include <QStringList>

#include <functional>
#include <optional>

// A piece of a text the preview shows: the reply's own text as it came (`shop`), or the client's words in Chinese,
// translated where they are shown.
struct PreviewRun {
    QString text;
    bool shop = false;
};

class ExportPreviewData
{
public:
    explicit ExportPreviewData(json::object data = {});

    const json::object &data() const { return m_data; }

    // The reply's title, else the store's name and the kind of list; the parts the client adds ("门店",
    // " · 库存明细") go through `literal` when given.
    QString title(const std::function<QString(const QString &)> &literal = {}) const;
    // The same as runs: the reply's title or the store's name as it came, the client's words apart.
    QList<PreviewRun> titleRuns() const;
    // The time phrase the filters make concrete ("按时间：本月至今"), or the reply's ready label.
    QString concreteTimeLabel() const;
    QList<PreviewRun> concreteTimeRuns() const;
    // `meta_lines` without empty lines, the scope line ending in the concrete time phrase.
    QStringList metaLines() const;
    // The same lines as runs: the reply's text as it came, the client's time phrase apart.
    QList<QList<PreviewRun>> metaLineRuns() const;
    qint64 count() const;
    bool truncated() const;
    // `limit` as sent, else `export_limit`, else "3000".
    QString limitText() const;
    qint64 previewCount() const;
    bool previewTruncated() const;
    QStringList headers() const;
    // Each row as texts, as long as it was sent (the table pads or cuts to the headers).
    QList<QStringList> rows() const;
    QStringList footerLines() const;
    QString fileName() const;
    QString mime() const;
    // The spreadsheet, or nothing when the text is empty or no Base64.
    std::optional<QByteArray> bytes() const;
    // "<file name without its last extension>_表格.png".
    QString imageFileName() const;

    // The banner above the table, or empty when the export was not cut.
    QString truncationBanner() const;
    // The note under the table, or empty when every row is shown.
    QString previewNote() const;

private:
    json::object m_data;
};

// The preview dialog's size on a screen of `screen`: 1080 x 820 on a large screen, else the screen less 36 x 32.
QSize exportPreviewDialogSize(const QSize &screen);
