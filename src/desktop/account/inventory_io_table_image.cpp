/*
 * Turns export data into a PNG of a table in steps: planTableImage() clips the texts and fixes the
 * sizes, renderTableImage() paints that plan, and encodeTablePng() writes the bytes.
 * renderTablePng() runs them in order and throws when no bytes come out. Planning and painting use
 * the same row height, margins and line steps, so a change to a number in one must be matched in
 * the other.
 */
#include "desktop/account/inventory_io_table_image.h"

#include "desktop/account/inventory_io_export_preview_data.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {
namespace inventory_io_table_image {

struct ColumnRule {
    QStringList words;
    int width;
};

// The order of the rules matters, as the first one with a matching word wins. "关联类型" must come
// before "类型" to get 150 and not 80, and "型号/名称" before "型号" to get 140 and not 96.
const QList<ColumnRule> &columnRules()
{
    static const QList<ColumnRule> rules = {
        {{"备注", "关联类型"}, 150},
        {{"创建时间", "日期"}, 110},
        {{"分类", "类型", "金额", "是否自动"}, 80},
        {{"IMEI", "条码", "供应商", "型号/名称"}, 140},
        {{"入库时间", "出售时间", "销售时间"}, 118},
        {{"型号", "品牌", "名称"}, 96},
        {{"成色", "电池", "容量", "调货价", "进货价", "零售价", "销售价"}, 72},
        {{"状态", "数量"}, 52},
    };
    return rules;
}

// The head and cell text limits follow from the width alone.
std::pair<int, int> textLimits(int width)
{
    if (width >= 130)
        return {18, 20};
    if (width >= 100)
        return {12, 14};
    if (width >= 70)
        return {8, 8};
    return {5, 5};
}

QFont fontOf(qreal pixelSize, int weight, bool italic = false)
{
    QFont font = QGuiApplication::font();
    // Qt refuses a pixel size of zero or less, hence the floor of 1.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(QFont::Weight(weight));
    font.setItalic(italic);
    return font;
}

// One line of `text` at most `maxWidth` wide (ended by "…" when longer), its top at `top`.
void drawLine(QPainter &painter, const QFont &font, const QColor &color, const QString &text, qreal left,
              qreal top, qreal maxWidth, bool centred = false, qreal areaWidth = 0)
{
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, maxWidth);
    qreal x = left;
    // Centred text ignores `left` and is placed within 0..areaWidth, measured after eliding.
    if (centred)
        x = (areaWidth - metrics.horizontalAdvance(shown)) / 2;
    // drawText() takes the baseline, so the ascent is added to turn `top` into one.
    painter.drawText(QPointF(x, top + metrics.ascent()), shown);
}

} // namespace inventory_io_table_image
} // namespace

namespace local_image = inventory_io_table_image;

int TableImagePlan::tableWidth() const
{
    int sum = 0;
    for (int width : columnWidths)
        sum += width;
    return sum;
}

namespace inventory_io {

// A word may stand anywhere in the header: "供应商名称" matches "供应商" and gets 140 before the rule with
// "名称" is reached. A header without a match gets 80.
int tableImageColumnWidth(const QString &header)
{
    for (const local_image::ColumnRule &rule : local_image::columnRules()) {
        for (const QString &word : rule.words)
            if (header.contains(word))
                return rule.width;
    }
    return 80;
}

// Puts the text on one line of at most `max` UTF-16 units, the "…" included: ten letters with a
// limit of 8 become seven letters and "…".
QString clipTableText(const QString &text, int max)
{
    QString line = text;
    // The pair goes first; replaced one by one, "\r\n" would leave two spaces.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line = line.trimmed();
    if (line.size() <= max)
        return line;
    return line.left(qMax(0, max - 1)) + QStringLiteral("…");
}

// Measures in logical units, which the renderer scales to pixelSize. Throws when there are no
// headers, as there would be no columns to draw.
TableImagePlan planTableImage(const ExportPreviewData &data)
{
    const QStringList headers = data.headers();
    if (headers.isEmpty())
        throw std::runtime_error("没有可生成的表格");
    TableImagePlan plan;
    plan.title = clipTableText(data.title(), 40);
    for (const QString &line : data.metaLines())
        plan.metaLines << clipTableText(line, 80);
    for (const QString &header : headers) {
        const int width = tableImageColumnWidth(header);
        plan.columnWidths << width;
        plan.headers << clipTableText(header, local_image::textLimits(width).first);
    }
    const QList<QStringList> rows = data.rows();
    const qsizetype drawn = qMin<qsizetype>(rows.size(), tableImageMaxRows);
    for (qsizetype r = 0; r < drawn; ++r) {
        QStringList cells;
        for (qsizetype c = 0; c < headers.size(); ++c) {
            const int limit = local_image::textLimits(plan.columnWidths.at(c)).second;
            // A row shorter than the headers is filled up with empty cells, since the renderer
            // reads a cell for each header. Cells beyond the last header are dropped.
            cells << clipTableText(c < rows.at(r).size() ? rows.at(r).at(c) : QString(), limit);
        }
        plan.rows << cells;
    }
    // Rows can be lacking for different reasons: the preview was already cut, the row limit was
    // reached, or the total count is above what is drawn.
    const bool truncated = data.previewTruncated() || rows.size() > drawn || data.count() > drawn;
    if (truncated)
        plan.notice = QStringLiteral("图中显示前 %1 行，共 %2 条；完整数据请打开 Excel").arg(drawn).arg(data.count());
    plan.footerLines = data.footerLines();

    // 56 is the 28 margin on both sides; narrow tables still get an image 720 wide.
    plan.width = qMax(720, plan.tableWidth() + 56);
    const int footer = 20 * int(plan.footerLines.size()) + 20 + (truncated ? 22 : 0);
    // The header counts as one more row. With 2 meta lines, 10 rows, 1 footer line and no notice:
    // 44 + 16 + 72 + 14 + 374 + 40 + 28 = 588.
    plan.height = 22 * int(plan.metaLines.size()) + 16 + 72 + 14 + 34 * (int(drawn) + 1) + footer + 28;
    plan.pixelSize = QSize(std::clamp(plan.width * 2, 1, 8192), std::clamp(plan.height * 2, 1, 16384));
    return plan;
}

QImage renderTableImage(const TableImagePlan &plan)
{
    QImage image(plan.pixelSize, QImage::Format_RGB32);
    // A null image is how QImage reports a failed allocation; it becomes empty bytes in
    // encodeTablePng() and an exception in renderTablePng().
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The scale is 2 until the planned width passes 4096: a width of 5000 is clamped to 8192
    // pixels and gives about 1.64.
    const qreal scale = qreal(plan.pixelSize.width()) / plan.width;
    painter.scale(scale, scale);
    const qreal W = plan.width;
    const qreal textWidth = W - 56;

    local_image::drawLine(painter, local_image::fontOf(26, 800), QColor(0x11, 0x11, 0x11), plan.title, 0, 34,
                          textWidth, true, W);
    for (int i = 0; i < plan.metaLines.size(); ++i)
        local_image::drawLine(painter, local_image::fontOf(13, 400), QColor(0x55, 0x55, 0x55), plan.metaLines.at(i),
                              28, 78 + 22 * i, textWidth);

    // The table starts below the meta lines: with two of them, at 78 + 44 + 14 = 136.
    const qreal y0 = 78 + 22 * plan.metaLines.size() + 14;
    const int tableWidth = plan.tableWidth();
    painter.fillRect(QRectF(28, y0, tableWidth, 34), QColor(0x11, 0x11, 0x11));
    const QFont headFont = local_image::fontOf(12, 800);
    const QFont cellFont = local_image::fontOf(11, 400);
    const qreal headTop = y0 + (34 - QFontMetricsF(headFont).height()) / 2;
    qreal x = 28;
    for (int c = 0; c < plan.headers.size(); ++c) {
        // The text starts 6 inside the column and is 10 narrower than it, which leaves 4 free on
        // the right.
        local_image::drawLine(painter, headFont, QColor(0xFF, 0xEB, 0x3B), plan.headers.at(c), x + 6, headTop,
                              plan.columnWidths.at(c) - 10);
        x += plan.columnWidths.at(c);
    }
    const qreal cellOffset = (34 - QFontMetricsF(cellFont).height()) / 2;
    for (int k = 0; k < plan.rows.size(); ++k) {
        // The header takes the first band of 34, so row 0 starts at y0 + 34.
        const qreal top = y0 + 34 * (k + 1);
        painter.fillRect(QRectF(28, top, tableWidth, 34), k % 2 == 0 ? QColor(0xFA, 0xFA, 0xFA) : QColor(Qt::white));
        painter.setPen(QPen(QColor(0xE8, 0xE8, 0xE8), 1));
        painter.drawLine(QPointF(28, top + 34), QPointF(28 + tableWidth, top + 34));
        x = 28;
        for (int c = 0; c < plan.headers.size(); ++c) {
            local_image::drawLine(painter, cellFont, QColor(0x33, 0x33, 0x33), plan.rows.at(k).at(c), x + 6,
                                  top + cellOffset, plan.columnWidths.at(c) - 10);
            x += plan.columnWidths.at(c);
        }
    }
    const qreal tableBottom = y0 + 34 * (plan.rows.size() + 1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0xDD, 0xDD, 0xDD), 1));
    painter.drawRect(QRectF(28, y0, tableWidth, tableBottom - y0));
    painter.setPen(QPen(QColor(0xEE, 0xEE, 0xEE), 1));
    x = 28;
    // Stops before the last column, whose right edge the frame has already drawn.
    for (int c = 0; c + 1 < plan.columnWidths.size(); ++c) {
        x += plan.columnWidths.at(c);
        painter.drawLine(QPointF(x, y0), QPointF(x, tableBottom));
    }

    qreal cursor = tableBottom + 22;
    if (!plan.notice.isEmpty()) {
        const QFont noticeFont = local_image::fontOf(12, 600);
        painter.setFont(noticeFont);
        painter.setPen(QColor(0xC4, 0x5C, 0x26));
        const QFontMetricsF metrics(noticeFont);
        painter.drawText(QRectF(28, cursor - 12, textWidth, metrics.lineSpacing() * 2),
                         Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, plan.notice);
        // The same 22 that planTableImage() adds to the height when there is a notice.
        cursor += 22;
    }
    for (const QString &line : plan.footerLines) {
        local_image::drawLine(painter, local_image::fontOf(12, 400, true), QColor(0x99, 0x99, 0x99), line, 0,
                              cursor - 10, textWidth, true, W);
        cursor += 20;
    }
    // Painting ends before the image is handed back, so no painter is active on it when the caller
    // encodes it.
    painter.end();
    return image;
}

// Returns empty bytes both for a null image and for a failed save, so callers have a single
// failure to test for.
QByteArray encodeTablePng(const QImage &image)
{
    QByteArray bytes;
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Qt maps PNG quality 0..100 onto zlib levels 9..0: 80 is level 1, the fastest that still compresses.
    if (!image.save(&buffer, "PNG", 80))
        bytes.clear();
    return bytes;
}

QByteArray renderTablePng(const ExportPreviewData &data)
{
    const TableImagePlan plan = planTableImage(data);
    const QByteArray bytes = encodeTablePng(renderTableImage(plan));
    if (bytes.isEmpty())
        throw std::runtime_error("生成图片失败");
    return bytes;
}

} // namespace inventory_io
