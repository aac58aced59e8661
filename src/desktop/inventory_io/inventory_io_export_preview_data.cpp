/*
 * Reads an export reply's data and derives the texts, table cells and file bytes that the preview
 * shows or saves. The object is stored once and each accessor reads it afresh, replacing missing
 * fields with defaults instead of failing. Titles and meta lines are built as runs, whose flag
 * separates text that came with the data from fixed wording that can be translated. The plain-text
 * versions join those same runs, so both forms agree.
 */
#include "desktop/inventory_io/inventory_io_export_preview_data.h"

#include "build_config.h"
#include "core/localization/composed_sentence.h"
#include "desktop/inventory_io/inventory_io_rules.h"

#include <QRegularExpression>

namespace {
namespace inventory_io_export_preview_data {

QString trimmedText(const json::object &data, std::string_view key)
{
    const json::value *value = data.if_contains(key);
    return value && !value->is_null() ? valueText(*value).trimmed() : QString();
}

// Keeps surrounding spaces, unlike `trimmedText`, so a value made of spaces does not count as
// empty here.
QString rawText(const json::object &data, std::string_view key)
{
    const json::value *value = data.if_contains(key);
    return value && !value->is_null() ? valueText(*value) : QString();
}

// Blank entries are dropped, but those kept are returned untrimmed.
QStringList nonEmptyTexts(const json::value *list)
{
    QStringList texts;
    if (!list || !list->is_array())
        return texts;
    for (const json::value &entry : list->get_array()) {
        const QString text = valueText(entry);
        if (!text.trimmed().isEmpty())
            texts.append(text);
    }
    return texts;
}

// Blank cells are kept, because dropping one would shift the rest of the row under the wrong
// headers.
QStringList cellTexts(const json::array &cells)
{
    QStringList texts;
    texts.reserve(qsizetype(cells.size()));
    for (const json::value &cell : cells)
        texts.append(valueText(cell));
    return texts;
}

} // namespace inventory_io_export_preview_data
} // namespace

namespace local = inventory_io_export_preview_data;

ExportPreviewData::ExportPreviewData(json::object data) : m_data(std::move(data)) {}

// A non-blank `report_title` replaces the whole title. Otherwise it is the store name plus a
// suffix, and the suffix depends on whether the file name contains "记账".
QList<PreviewRun> ExportPreviewData::titleRuns() const
{
    const QString reportTitle = local::trimmedText(m_data, "report_title");
    if (!reportTitle.isEmpty())
        return {{reportTitle, true}};
    const json::value *store = m_data.if_contains("store_name");
    QList<PreviewRun> runs;
    if (store && !store->is_null())
        runs.append({valueText(*store), true});
    else
        runs.append({QStringLiteral("门店"), false});
    const bool ledger = local::rawText(m_data, "filename").contains(QStringLiteral("记账"));
    runs.append({ledger ? QStringLiteral(" · 记账本明细") : QStringLiteral(" · 库存明细"), false});
    return runs;
}

// Just the fixed runs pass through `literal`, so a store name is never translated. Without a
// function the runs are joined as they are.
QString ExportPreviewData::title(const std::function<QString(const QString &)> &literal) const
{
    QString title;
    for (const PreviewRun &run : titleRuns())
        title += run.shop || !literal ? run.text : literal(run.text);
    return title;
}

// The order of the checks sets the priority: a custom range with both dates, then a label that
// says more than "按时间", then the wording for a known range key. Range "month" with label "按时间"
// therefore gives "按时间：本月至今", while a label such as "本周" wins over the key.
QList<PreviewRun> ExportPreviewData::concreteTimeRuns() const
{
    const QString range = local::trimmedText(m_data, "time_range");
    const QString from = local::trimmedText(m_data, "date_from");
    const QString to = local::trimmedText(m_data, "date_to");
    const QString label = local::trimmedText(m_data, "time_range_label");
    if (range == QLatin1String("custom") && !from.isEmpty() && !to.isEmpty())
        return {{QStringLiteral("按时间："), false}, {QStringLiteral("%1 ~ %2").arg(from, to), true}};
    if (!label.isEmpty() && label != QStringLiteral("按时间"))
        return {{label, true}};
    if (range == QLatin1String("month"))
        return {{QStringLiteral("按时间：本月至今"), false}};
    if (range == QLatin1String("half_year"))
        return {{QStringLiteral("按时间：近 6 个月"), false}};
    if (range == QLatin1String("year"))
        return {{QStringLiteral("按时间：今年至今"), false}};
    if (range == QLatin1String("all"))
        return {{QStringLiteral("按时间：不限"), false}};
    if (label.isEmpty())
        return {};
    // Just the bare label "按时间" gets this far, with a range that is unknown or a custom one
    // lacking a date.
    return {{label, true}};
}

QString ExportPreviewData::concreteTimeLabel() const
{
    QString label;
    for (const PreviewRun &run : concreteTimeRuns())
        label += run.text;
    return label;
}

// Replaces a vague time ending in the export range line with the concrete phrase. For range
// "month", "导出范围：全部 · 按时间筛选" becomes "导出范围：全部 · " followed by "按时间：本月至今". Other lines pass
// unchanged, as do all lines when there is no phrase.
QList<QList<PreviewRun>> ExportPreviewData::metaLineRuns() const
{
    QList<QList<PreviewRun>> lines;
    const QList<PreviewRun> phrase = concreteTimeRuns();
    // Anchored at the end of the line, so "按时间" in the middle of a text is left alone.
    static const QRegularExpression timeEnding(QStringLiteral("按时间(?:筛选)?\\s*$"));
    for (const QString &line : local::nonEmptyTexts(m_data.if_contains("meta_lines"))) {
        const QRegularExpressionMatch match = phrase.isEmpty() || !line.contains(QStringLiteral("导出范围："))
                                                  ? QRegularExpressionMatch()
                                                  : timeEnding.match(line);
        if (!match.hasMatch()) {
            lines.append({{line, true}});
            continue;
        }
        QList<PreviewRun> runs;
        if (match.capturedStart() > 0)
            runs.append({line.left(match.capturedStart()), true});
        runs.append(phrase);
        lines.append(runs);
    }
    return lines;
}

QStringList ExportPreviewData::metaLines() const
{
    QStringList lines;
    for (const QList<PreviewRun> &runs : metaLineRuns()) {
        QString line;
        for (const PreviewRun &run : runs)
            line += run.text;
        lines.append(line);
    }
    return lines;
}

qint64 ExportPreviewData::count() const
{
    return inventory_io::wholeNumberOf(m_data.if_contains("count")).value_or(0);
}

bool ExportPreviewData::truncated() const
{
    return inventory_io::isTrue(m_data.if_contains("truncated"));
}

QString ExportPreviewData::limitText() const
{
    // The export's toast falls back to `export_limit` when `limit` is missing; the banner names the same figure.
    for (std::string_view key : {"limit", "export_limit"}) {
        const json::value *limit = m_data.if_contains(key);
        if (limit && !limit->is_null())
            return valueText(*limit);
    }
    return QString::number(inventory_io::exportRowLimit);
}

// A count sent by the backend wins, even 0. Without one the rows are counted.
qint64 ExportPreviewData::previewCount() const
{
    const std::optional<qint64> sent = inventory_io::wholeNumberOf(m_data.if_contains("preview_count"));
    return sent ? *sent : qint64(rows().size());
}

bool ExportPreviewData::previewTruncated() const
{
    return inventory_io::isTrue(m_data.if_contains("preview_truncated"));
}

// The first of the two keys that holds an array wins, even if that array is empty.
QStringList ExportPreviewData::headers() const
{
    for (std::string_view key : {"headers", "columns"}) {
        const json::value *list = m_data.if_contains(key);
        if (list && list->is_array())
            return local::cellTexts(list->get_array());
    }
    return {};
}

QList<QStringList> ExportPreviewData::rows() const
{
    QList<QStringList> rows;
    const json::value *list = m_data.if_contains("rows");
    if (!list || !list->is_array())
        return rows;
    // A row that is no array becomes an empty row instead of being skipped, so row positions and
    // the count used by `previewCount` still match the data.
    for (const json::value &row : list->get_array())
        rows.append(row.is_array() ? local::cellTexts(row.get_array()) : QStringList());
    return rows;
}

QStringList ExportPreviewData::footerLines() const
{
    // A list the backend filled gives its lines, none at all when every text is blank; only a missing or empty
    // list stands for the two default lines.
    const json::value *sent = m_data.if_contains("footer_lines");
    if (sent && sent->is_array() && !sent->get_array().empty())
        return local::nonEmptyTexts(sent);
    return {QStringLiteral("Quindaroz  ") + QString::fromUtf8(BuildConfig::webUrl),
            QStringLiteral("导出文件由Quindaroz生成，仅供门店内部使用")};
}

QString ExportPreviewData::fileName() const
{
    const QString name = local::rawText(m_data, "filename");
    return name.isEmpty() ? QStringLiteral("inventory_export.xlsx") : name;
}

QString ExportPreviewData::mime() const
{
    const QString mime = local::rawText(m_data, "mime");
    return mime.isEmpty() ? QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet") : mime;
}

// Gives `nullopt` for missing, malformed or empty content alike, so a returned array always has at
// least one byte.
std::optional<QByteArray> ExportPreviewData::bytes() const
{
    // The trim matters because the strict decoding below rejects any character outside the
    // alphabet, including a trailing line break.
    const QByteArray text = local::rawText(m_data, "content_base64").trimmed().toLatin1();
    if (text.isEmpty())
        return std::nullopt;
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}

QString ExportPreviewData::imageFileName() const
{
    QString base = fileName();
    // Cuts at the last dot only: "stock.v2.xlsx" becomes "stock.v2_表格.png". A name without a dot
    // is kept whole.
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        base.truncate(dot);
    return base + QStringLiteral("_表格.png"); // joined-text: ok (a file name, as the Excel file's)
}

QString ExportPreviewData::truncationBanner() const
{
    if (!truncated())
        return {};
    return composeSentence(QStringLiteral("sentence.exportTruncated"),
                           QStringLiteral("已截断至前 {count} 条（上限 {limit}），完整数据请缩小筛选分批导出"),
                           {{.name = QStringLiteral("count"), .text = QString::number(count())},
                            {.name = QStringLiteral("limit"), .text = limitText()}});
}

// Empty unless the preview was cut. With 50 rows shown out of 320 the sentence gets `shown` 50 and
// `count` 320.
QString ExportPreviewData::previewNote() const
{
    if (!previewTruncated())
        return {};
    return composeSentence(QStringLiteral("sentence.exportPreviewShows"),
                           QStringLiteral("预览显示前 {shown} 行，共 {count} 条；完整数据见 Excel"),
                           {{.name = QStringLiteral("shown"), .text = QString::number(previewCount())},
                            {.name = QStringLiteral("count"), .text = QString::number(count())}});
}

// Large windows get the fixed 1080 x 820; below the thresholds each side follows the window less a
// margin, independently of the other. A 1000 x 700 window gives 964 x 668, and a 1400 x 700 one
// gives 1080 x 668.
QSize exportPreviewDialogSize(const QSize &screen)
{
    return {screen.width() >= 1120 ? 1080 : screen.width() - 36, screen.height() >= 860 ? 820 : screen.height() - 32};
}
