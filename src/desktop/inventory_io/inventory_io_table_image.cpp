#include "desktop/inventory_io/inventory_io_table_image.h"

#include "desktop/inventory_io/inventory_io_export_preview_data.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {
namespace inventory_io_table_image {

struct ColumnRule {
    QStringList words;
    int width;
};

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
    if (centred)
        x = (areaWidth - metrics.horizontalAdvance(shown)) / 2;
    painter.drawText(QPointF(x, top + metrics.ascent()), shown);
}

// The PNG writer of the table picture. The picture is large (some 17 million pixels), opaque, mostly flat colour
// and made while the user waits; a general writer (Qt's, over libpng and zlib) spends most of that wait trying
// row filters and searching for matches this picture does not need. Here every row takes the Sub filter, so a
// run of one colour becomes a run of equal bytes, and the rows are deflated as one block of the fixed Huffman
// code whose only matches repeat the byte before (distance 1): a run costs a few bits per 258 bytes, anything
// else is written as literals. The result is an ordinary 8-bit RGB PNG, a little larger than a tightly
// compressed one.
class OpaquePngWriter
{
public:
    QByteArray write(const QImage &source)
    {
        const QImage image = source.format() == QImage::Format_RGB32 ? source
                                                                      : source.convertToFormat(QImage::Format_RGB32);
        const int width = image.width();
        const int height = image.height();
        reserve(std::size_t(width) * std::size_t(height) / 16 + 4096);
        static constexpr unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        append(signature, sizeof signature);

        std::size_t chunk = beginChunk("IHDR");
        putBigEndian(quint32(width));
        putBigEndian(quint32(height));
        static constexpr unsigned char format[] = {8, 2, 0, 0, 0}; // 8 bits a sample, truecolour, deflate, filtered, progressive
        append(format, sizeof format);
        endChunk(chunk);

        chunk = beginChunk("IDAT");
        static constexpr unsigned char zlibHeader[] = {0x78, 0x01}; // deflate with a 32 KiB window, no dictionary
        append(zlibHeader, sizeof zlibHeader);
        put({0b011, 3}); // the last block, coded with the fixed Huffman code
        std::vector<unsigned char> row(1 + std::size_t(width) * 3);
        row[0] = 1; // Sub: each byte minus the same byte of the pixel to its left
        for (int y = 0; y < height; ++y) {
            const uchar *line = image.constScanLine(y);
            // A row like the one above it filters to the same bytes, which the buffer still holds.
            if (y == 0 || std::memcmp(line, image.constScanLine(y - 1), std::size_t(width) * 4) != 0)
                filterRow(reinterpret_cast<const QRgb *>(line), width, row.data() + 1);
            deflateRow(row.data(), row.size());
        }
        put(literalCodes()[256]); // end of block
        flushBits();
        putBigEndian((m_adlerB << 16) | m_adlerA);
        endChunk(chunk);

        endChunk(beginChunk("IEND"));
        return QByteArray(reinterpret_cast<const char *>(m_out.data()), qsizetype(m_used));
    }

private:
    struct Code {
        quint32 bits = 0; // already in the order the stream sends them (first bit lowest)
        int length = 0;
    };

    static quint32 reversed(quint32 code, int length)
    {
        quint32 out = 0;
        for (int i = 0; i < length; ++i, code >>= 1)
            out = (out << 1) | (code & 1);
        return out;
    }

    // The fixed Huffman code of the 288 literal/length symbols.
    static const std::array<Code, 288> &literalCodes()
    {
        static const std::array<Code, 288> codes = [] {
            std::array<Code, 288> table{};
            for (int symbol = 0; symbol < 288; ++symbol) {
                if (symbol < 144)
                    table[symbol] = {reversed(0x30 + symbol, 8), 8};
                else if (symbol < 256)
                    table[symbol] = {reversed(0x190 + symbol - 144, 9), 9};
                else if (symbol < 280)
                    table[symbol] = {reversed(symbol - 256, 7), 7};
                else
                    table[symbol] = {reversed(0xC0 + symbol - 280, 8), 8};
            }
            return table;
        }();
        return codes;
    }

    // A match of each length (3 to 258) at distance 1: the length symbol, its extra bits and the five bits of
    // distance code 0.
    static const std::array<Code, 259> &matchCodes()
    {
        static const std::array<Code, 259> codes = [] {
            static constexpr int base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
            static constexpr int extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
            std::array<Code, 259> table{};
            for (int length = 3; length <= 258; ++length) {
                int i = 28;
                while (base[i] > length)
                    --i;
                const Code symbol = literalCodes()[257 + i];
                table[length] = {symbol.bits | (quint32(length - base[i]) << symbol.length), symbol.length + extra[i] + 5};
            }
            return table;
        }();
        return codes;
    }

    static const std::array<std::array<quint32, 256>, 4> &crcTables()
    {
        static const std::array<std::array<quint32, 256>, 4> tables = [] {
            std::array<std::array<quint32, 256>, 4> t{};
            for (quint32 n = 0; n < 256; ++n) {
                quint32 c = n;
                for (int k = 0; k < 8; ++k)
                    c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                t[0][n] = c;
            }
            for (quint32 n = 0; n < 256; ++n)
                for (int k = 1; k < 4; ++k)
                    t[k][n] = t[0][t[k - 1][n] & 0xFF] ^ (t[k - 1][n] >> 8);
            return t;
        }();
        return tables;
    }

    static void filterRow(const QRgb *pixels, int width, unsigned char *to)
    {
        uchar r0 = 0, g0 = 0, b0 = 0;
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = pixels[x];
            const uchar r = uchar(qRed(pixel)), g = uchar(qGreen(pixel)), b = uchar(qBlue(pixel));
            to[0] = uchar(r - r0);
            to[1] = uchar(g - g0);
            to[2] = uchar(b - b0);
            to += 3;
            r0 = r;
            g0 = g;
            b0 = b;
        }
    }

    // One filtered row into the block: each run of one byte value as that byte (unless the byte before it in
    // the stream already is that value) and matches of distance 1 for the rest; the Adler-32 sums of a run
    // worked out from its value and length. The sums stay below 2^64 over one row and are reduced after it.
    void deflateRow(const unsigned char *bytes, std::size_t size)
    {
        const std::array<Code, 288> &literals = literalCodes();
        const std::array<Code, 259> &matches = matchCodes();
        reserve(size * 9 / 8 + 16); // every byte a 9-bit literal at worst
        unsigned char *out = m_out.data() + m_used;
        quint64 bits = m_bits;
        int count = m_bitCount;
        quint64 a = m_adlerA;
        quint64 b = m_adlerB;
        const auto put = [&](const Code &code) {
            bits |= quint64(code.bits) << count;
            count += code.length;
            if (count >= 32) {
                const quint32 word = quint32(bits);
                out[0] = uchar(word);
                out[1] = uchar(word >> 8);
                out[2] = uchar(word >> 16);
                out[3] = uchar(word >> 24);
                out += 4;
                bits >>= 32;
                count -= 32;
            }
        };
        std::size_t i = 0;
        while (i < size) {
            const unsigned char value = bytes[i];
            std::size_t end = i + 1;
            if (end < size && bytes[end] == value) {
                const quint64 pattern = 0x0101010101010101ull * value;
                for (quint64 word; end + 8 <= size && (std::memcpy(&word, bytes + end, 8), word == pattern);)
                    end += 8;
                while (end < size && bytes[end] == value)
                    ++end;
            }
            std::size_t run = end - i;
            if (run == 1) {
                a += value;
                b += a;
            } else {
                const quint64 n = run;
                b += n * a + quint64(value) * (n * (n + 1) / 2);
                a += n * value;
            }
            if (m_lastByte != value) {
                put(literals[value]);
                --run;
            }
            for (; run >= 3; run -= std::min<std::size_t>(run, 258))
                put(matches[std::min<std::size_t>(run, 258)]);
            for (; run > 0; --run)
                put(literals[value]);
            m_lastByte = value;
            i = end;
        }
        m_used = std::size_t(out - m_out.data());
        m_bits = bits;
        m_bitCount = count;
        m_adlerA = quint32(a % 65521);
        m_adlerB = quint32(b % 65521);
    }

    void put(const Code &code)
    {
        reserve(8);
        m_bits |= quint64(code.bits) << m_bitCount;
        m_bitCount += code.length;
        for (; m_bitCount >= 8; m_bitCount -= 8, m_bits >>= 8)
            m_out[m_used++] = uchar(m_bits);
    }

    void flushBits()
    {
        reserve(8);
        for (; m_bitCount > 0; m_bitCount -= 8, m_bits >>= 8)
            m_out[m_used++] = uchar(m_bits);
        m_bitCount = 0;
        m_bits = 0;
    }

    void reserve(std::size_t room)
    {
        if (m_out.size() - m_used < room)
            m_out.resize(std::max(m_out.size() * 2, m_used + room));
    }

    void append(const unsigned char *bytes, std::size_t size)
    {
        reserve(size);
        std::memcpy(m_out.data() + m_used, bytes, size);
        m_used += size;
    }

    void putBigEndian(quint32 value)
    {
        const unsigned char bytes[] = {uchar(value >> 24), uchar(value >> 16), uchar(value >> 8), uchar(value)};
        append(bytes, 4);
    }

    std::size_t beginChunk(const char *type)
    {
        const std::size_t start = m_used;
        putBigEndian(0); // the length, filled in by endChunk
        append(reinterpret_cast<const unsigned char *>(type), 4);
        return start;
    }

    void endChunk(std::size_t start)
    {
        const std::size_t dataSize = m_used - start - 8;
        for (int k = 0; k < 4; ++k)
            m_out[start + std::size_t(k)] = uchar(quint32(dataSize) >> (24 - 8 * k));
        // CRC-32 of the type and the data, four bytes a step (the tables of zlib's little-endian loop).
        const std::array<std::array<quint32, 256>, 4> &table = crcTables();
        const unsigned char *p = m_out.data() + start + 4;
        const unsigned char *const end = m_out.data() + m_used;
        quint32 crc = 0xFFFFFFFFu;
        for (; end - p >= 4; p += 4) {
            crc ^= quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
            crc = table[3][crc & 0xFF] ^ table[2][(crc >> 8) & 0xFF] ^ table[1][(crc >> 16) & 0xFF] ^ table[0][crc >> 24];
        }
        for (; p < end; ++p)
            crc = table[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
        putBigEndian(crc ^ 0xFFFFFFFFu);
    }

    std::vector<unsigned char> m_out;
    std::size_t m_used = 0;
    quint64 m_bits = 0;
    int m_bitCount = 0;
    int m_lastByte = -1; // the byte the stream ended with so far; none yet
    quint32 m_adlerA = 1;
    quint32 m_adlerB = 0;
};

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

int tableImageColumnWidth(const QString &header)
{
    for (const local_image::ColumnRule &rule : local_image::columnRules()) {
        for (const QString &word : rule.words)
            if (header.contains(word))
                return rule.width;
    }
    return 80;
}

QString clipTableText(const QString &text, int max)
{
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line = line.trimmed();
    if (line.size() <= max)
        return line;
    return line.left(qMax(0, max - 1)) + QStringLiteral("…");
}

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
            cells << clipTableText(c < rows.at(r).size() ? rows.at(r).at(c) : QString(), limit);
        }
        plan.rows << cells;
    }
    const bool truncated = data.previewTruncated() || rows.size() > drawn || data.count() > drawn;
    if (truncated)
        // The exported picture is a document of the shop's in Chinese, as its Excel file is.
        plan.notice = QStringLiteral("图中显示前 %1 行，共 %2 条；完整数据请打开 Excel") // joined-text: ok (a Chinese document)
                          .arg(drawn)
                          .arg(data.count());
    plan.footerLines = data.footerLines();

    plan.width = qMax(720, plan.tableWidth() + 56);
    const int footer = 20 * int(plan.footerLines.size()) + 20 + (truncated ? 22 : 0);
    plan.height = 22 * int(plan.metaLines.size()) + 16 + 72 + 14 + 34 * (int(drawn) + 1) + footer + 28;
    plan.pixelSize = QSize(std::clamp(plan.width * 2, 1, 8192), std::clamp(plan.height * 2, 1, 16384));
    return plan;
}

QImage renderTableImage(const TableImagePlan &plan)
{
    QImage image(plan.pixelSize, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal scale = qreal(plan.pixelSize.width()) / plan.width;
    painter.scale(scale, scale);
    const qreal W = plan.width;
    const qreal textWidth = W - 56;

    local_image::drawLine(painter, local_image::fontOf(26, 800), QColor(0x11, 0x11, 0x11), plan.title, 0, 34,
                          textWidth, true, W);
    for (int i = 0; i < plan.metaLines.size(); ++i)
        local_image::drawLine(painter, local_image::fontOf(13, 400), QColor(0x55, 0x55, 0x55), plan.metaLines.at(i),
                              28, 78 + 22 * i, textWidth);

    const qreal y0 = 78 + 22 * plan.metaLines.size() + 14;
    const int tableWidth = plan.tableWidth();
    painter.fillRect(QRectF(28, y0, tableWidth, 34), QColor(0x11, 0x11, 0x11));
    const QFont headFont = local_image::fontOf(12, 800);
    const QFont cellFont = local_image::fontOf(11, 400);
    const qreal headTop = y0 + (34 - QFontMetricsF(headFont).height()) / 2;
    qreal x = 28;
    for (int c = 0; c < plan.headers.size(); ++c) {
        local_image::drawLine(painter, headFont, QColor(0xFF, 0xEB, 0x3B), plan.headers.at(c), x + 6, headTop,
                              plan.columnWidths.at(c) - 10);
        x += plan.columnWidths.at(c);
    }
    const QFontMetricsF cellMetrics(cellFont);
    const qreal cellOffset = (34 - cellMetrics.height()) / 2;
    // A column's cells share their font and width, and clipped cells often repeat: each text is elided once.
    std::vector<QHash<QString, QString>> elided(std::size_t(plan.headers.size()));
    for (int k = 0; k < plan.rows.size(); ++k) {
        const qreal top = y0 + 34 * (k + 1);
        painter.fillRect(QRectF(28, top, tableWidth, 34), k % 2 == 0 ? QColor(0xFA, 0xFA, 0xFA) : QColor(Qt::white));
        painter.setPen(QPen(QColor(0xE8, 0xE8, 0xE8), 1));
        painter.drawLine(QPointF(28, top + 34), QPointF(28 + tableWidth, top + 34));
        painter.setFont(cellFont);
        painter.setPen(QColor(0x33, 0x33, 0x33));
        x = 28;
        for (int c = 0; c < plan.headers.size(); ++c) {
            const QString &text = plan.rows.at(k).at(c);
            QHash<QString, QString> &column = elided[std::size_t(c)];
            auto shown = column.constFind(text);
            if (shown == column.constEnd())
                shown = column.insert(text, cellMetrics.elidedText(text, Qt::ElideRight, plan.columnWidths.at(c) - 10));
            painter.drawText(QPointF(x + 6, top + cellOffset + cellMetrics.ascent()), *shown);
            x += plan.columnWidths.at(c);
        }
    }
    const qreal tableBottom = y0 + 34 * (plan.rows.size() + 1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0xDD, 0xDD, 0xDD), 1));
    painter.drawRect(QRectF(28, y0, tableWidth, tableBottom - y0));
    painter.setPen(QPen(QColor(0xEE, 0xEE, 0xEE), 1));
    x = 28;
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
        cursor += 22;
    }
    for (const QString &line : plan.footerLines) {
        local_image::drawLine(painter, local_image::fontOf(12, 400, true), QColor(0x99, 0x99, 0x99), line, 0,
                              cursor - 10, textWidth, true, W);
        cursor += 20;
    }
    painter.end();
    return image;
}

QByteArray encodeTablePng(const QImage &image)
{
    if (image.isNull())
        return {};
    return local_image::OpaquePngWriter().write(image);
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
