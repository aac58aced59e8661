#include "desktop/widgets/desktop_data_table.h"

#include "core/images/thumbnail_image_loader.h"
#include "core/localization/left_to_right_runs.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/widgets/i18n_text.h"
#include "desktop/widgets/desktop_glyph_line.h"
#include "desktop/widgets/desktop_paint.h"
#include "desktop/widgets/desktop_spinner.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCache>
#include <QCursor>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextOption>
#include <QVBoxLayout>

namespace {

const QColor kCellText(0x1F2937);
const QColor kHeaderText(0x6B7280);
const QColor kHeaderFill(0xF8FAFC);
const QColor kHeaderDivider(0xEEF1F6);
const QColor kRowDivider(0xF1F4F8);
const QColor kRowHover(0xF9FAFB);
const QColor kRowSelected(0xFFFBE6);
const QColor kThumbnailBox(0xF1F3F6);
const QColor kThumbnailGlyph(0xC9CFD8);
constexpr int kCellGap = 8;
constexpr int kChipGap = 5;
constexpr int kThumbnailGap = 10;
constexpr int kThumbnailRadius = 6;
// Decoded once at twice the largest drawn side, so pictures stay sharp on high-density screens.
constexpr int kThumbnailDecodeSide = 96;

int leftPadding(int column) { return column == 0 ? DesktopDataTable::sidePadding : kCellGap / 2 + 2; }
int rightPadding(int column, int count)
{
    return column == count - 1 ? DesktopDataTable::sidePadding : kCellGap / 2 + 2;
}

QList<DesktopChipSpec> chipsOf(const QModelIndex &index)
{
    const QVariant value = index.data(DesktopDataTable::ActionsRole);
    return value.canConvert<QList<DesktopChipSpec>>() ? value.value<QList<DesktopChipSpec>>() : QList<DesktopChipSpec>();
}

// Where a cell's chips go: side by side, 5 apart, aligned centre right, scaled down (never up) to fit, but never
// so far that their text falls below 11 px: the chips that do not fit then go into a menu behind a last chip
// "更多" (the texts of a long language stay readable; in Chinese all chips fit).
struct ChipLayout {
    QList<QRectF> rects;
    QStringList labels;
    QList<qsizetype> chips;  // the chip each rect shows, by its index; moreChip for the "更多" chip
    QList<qsizetype> hidden; // the chips behind "更多", in order
    qreal scale = 1.0;
    static constexpr qsizetype moreChip = -1;
};

constexpr int kSmallestChipPixelSize = 11;
const QString &moreChipId()
{
    static const QString id = QStringLiteral("\x1f" "more");
    return id;
}
const QString &moreChipLabel()
{
    static const QString label = QStringLiteral("更多");
    return label;
}

Qt::Alignment cellAlignment(const QModelIndex &index, Qt::Alignment fallback)
{
    const QVariant data = index.data(Qt::TextAlignmentRole);
    return data.isValid() ? Qt::Alignment(data.toInt()) & Qt::AlignHorizontal_Mask : fallback;
}

ChipLayout layoutChips(const QRect &cell, const QList<DesktopChipSpec> &chips, const QFontMetrics &metrics,
                       const DesktopDataTable *table, Qt::Alignment alignment)
{
    ChipLayout layout;
    QList<int> widths;
    QStringList shown;
    for (const DesktopChipSpec &chip : chips) {
        shown.append(table->translate(chip.label));
        widths.append(DesktopActionChip::chipWidth(metrics, shown.last()));
    }
    const auto span = [&widths](qsizetype count, int extra) {
        qreal total = extra;
        for (qsizetype i = 0; i < count; ++i)
            total += widths[i];
        const qsizetype gaps = count + (extra > 0 ? 1 : 0) - 1;
        return total + kChipGap * std::max<qsizetype>(0, gaps);
    };
    const int chipPixelSize = DesktopActionChip::chipFont(QFont()).pixelSize();
    const qreal smallest = qreal(kSmallestChipPixelSize) / std::max(1, chipPixelSize);
    qsizetype kept = chips.size();
    int moreWidth = 0;
    if (span(kept, 0) * smallest > cell.width() && chips.size() > 1) {
        moreWidth = DesktopActionChip::chipWidth(metrics, table->translate(moreChipLabel()));
        kept = chips.size() - 1;
        while (kept > 0 && span(kept, moreWidth) * smallest > cell.width())
            --kept;
    }
    const qreal total = span(kept, moreWidth);
    if (total <= 0)
        return layout;
    for (qsizetype i = 0; i < kept; ++i) {
        layout.labels.append(shown[i]);
        layout.chips.append(i);
    }
    if (moreWidth > 0) {
        widths.resize(kept);
        widths.append(moreWidth);
        layout.labels.append(table->translate(moreChipLabel()));
        layout.chips.append(ChipLayout::moreChip);
        for (qsizetype i = kept; i < chips.size(); ++i)
            layout.hidden.append(i);
    }
    layout.scale = std::min<qreal>(1.0, qreal(cell.width()) / total);
    const qreal height = DesktopActionChip::chipHeight * layout.scale;
    qreal x = cell.right() + 1 - total * layout.scale;
    if (alignment & Qt::AlignLeft)
        x = cell.left();
    else if (alignment & Qt::AlignHCenter)
        x = cell.left() + (cell.width() - total * layout.scale) / 2;
    const qreal y = cell.top() + (cell.height() - height) / 2;
    for (qsizetype i = 0; i < layout.chips.size(); ++i) {
        const int w = widths[i];
        layout.rects.append(QRectF(x, y, w * layout.scale, height));
        x += (w + kChipGap) * layout.scale;
    }
    return layout;
}

// The chips of the cell `index` drawn in `cellRect` with the view's `font`.
ChipLayout cellChipLayout(const QRect &cellRect, const QFont &font, const QModelIndex &index,
                          const QList<DesktopChipSpec> &chips, const DesktopDataTable *table)
{
    const int columns = index.model()->columnCount(index.parent());
    QRect content = cellRect.adjusted(leftPadding(index.column()), 0, -rightPadding(index.column(), columns), -1);
    if (index.data(DesktopDataTable::ThumbnailRole).isValid())
        content.setLeft(content.left() + std::min(table->thumbnailSide(), content.width()) + kThumbnailGap);
    return layoutChips(content, chips, QFontMetrics(DesktopActionChip::chipFont(font)), table,
                       cellAlignment(index, Qt::AlignRight));
}

// What a repaint of the visible rows costs is mostly text shaping (and, for Chinese, the search of the
// fallback fonts behind it) and antialiased rounded shapes. The same cells repaint on every scroll step, hover
// and arriving picture, and the row actions and the empty picture box look alike on every row, so the delegate
// keeps what it drew: cell texts shaped once per text, font and width; a cell of chips and the picture frames as
// pixmaps. The caches are bounded and only hold what the painting inputs fully decide.
struct ShapedTextKey {
    QString text;
    QFont font;
    int width = 0;
    Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
    bool operator==(const ShapedTextKey &) const = default;
};

size_t qHash(const ShapedTextKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.width, int(key.direction));
}

// A cell of chips as drawn: the chips (labels as shown), the font, the cell's size and alignment, the pressed
// chip, the pixel ratio and the direction. Compared as values, never formatted into text: the key is built for
// every chip cell of every repaint.
struct ChipCellKey {
    QFont font;
    QSize size;
    int alignment = 0;
    qreal ratio = 1.0;
    int direction = 0;
    int pressed = -1; // the index of the pressed chip
    QList<DesktopChipSpec> chips;

    bool operator==(const ChipCellKey &other) const
    {
        const auto sameChip = [](const DesktopChipSpec &a, const DesktopChipSpec &b) {
            return a.id == b.id && a.label == b.label && a.background == b.background && a.textColor == b.textColor;
        };
        return font == other.font && size == other.size && alignment == other.alignment && ratio == other.ratio
               && direction == other.direction && pressed == other.pressed
               && std::equal(chips.cbegin(), chips.cend(), other.chips.cbegin(), other.chips.cend(), sameChip);
    }
};

size_t qHash(const ChipCellKey &key, size_t seed = 0)
{
    size_t hash = qHashMulti(seed, key.font, key.size.width(), key.size.height(), key.alignment, key.ratio,
                             key.direction, key.pressed);
    for (const DesktopChipSpec &chip : key.chips)
        hash = qHashMulti(hash, chip.id, chip.label, chip.background.rgba(), chip.textColor.rgba());
    return hash;
}

// A picture's rounded frame: the picture (0 for the empty box), its side, its offset within the pixel, the
// pixel ratio.
struct ThumbnailFrameKey {
    qint64 image = 0;
    int side = 0;
    qreal offset = 0;
    qreal ratio = 1.0;
    bool operator==(const ThumbnailFrameKey &) const = default;
};

size_t qHash(const ThumbnailFrameKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.image, key.side, key.offset, key.ratio);
}

// A cell text in its width, one line per line of the text (a line break in the text starts a line, as
// QPainter::drawText does), each line elided on its own.
struct ShapedLine {
    QString text;       // as shown
    QGlyphRun glyphs;   // laid out from the font's glyphs (desktop_glyph_line.h); else
    QStaticText shaped; // shaped
    QSizeF size;
};
struct ShapedText {
    QList<ShapedLine> lines;
    qreal leading = 0;
    qreal height = 0; // of all lines
};

// Tabs and other control characters keep QPainter::drawText's own handling.
bool shapeable(const QString &text)
{
    for (const QChar c : text)
        if ((c.unicode() < 0x20 && c != u'\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

// A cell text in `width`: each line shaped once and, only when it does not fit, elided on its own (as
// QFontMetrics::elidedText, a line that fits stays whole), so a long first line never cuts a short second one.
// A line of simple characters that fits with a line height to spare is laid out from the font's glyphs
// instead of being shaped: without kerning it is at most a fraction of a pixel per pair wider or narrower, far
// less than the margin, so whether a line is elided is decided exactly as before.
ShapedText shapeCellText(const QString &text, const QFont &font, int width, Qt::LayoutDirection direction)
{
    QTextOption option;
    option.setTextDirection(direction);
    const auto shape = [&](const QString &line) {
        QStaticText shaped;
        shaped.setTextFormat(Qt::PlainText);
        shaped.setTextOption(option);
        shaped.setText(line);
        shaped.prepare(QTransform(), font);
        return shaped;
    };
    const QFontMetricsF metrics(font);
    ShapedText shaped;
    for (const QString &line : text.split(u'\n')) {
        ShapedLine shown;
        if (std::optional<DesktopGlyphLine> glyphs = layoutDesktopGlyphLine(line, font);
            glyphs && glyphs->width <= width - metrics.height()) {
            shown.text = line;
            shown.glyphs = std::move(glyphs->glyphs);
            shown.size = QSizeF(glyphs->width, glyphs->height);
        } else {
            QStaticText whole = shape(line);
            if (whole.size().width() > width)
                whole = shape(QFontMetrics(font).elidedText(line, Qt::ElideRight, width));
            shown.text = whole.text();
            shown.size = shown.text.isEmpty() ? QSizeF(0, metrics.height()) : whole.size();
            shown.shaped = std::move(whole);
        }
        shaped.height += shown.size.height();
        shaped.lines.append(std::move(shown));
    }
    shaped.leading = metrics.leading();
    shaped.height += shaped.leading * qreal(shaped.lines.size() - 1);
    return shaped;
}

class TableDelegate : public QStyledItemDelegate
{
public:
    explicit TableDelegate(DesktopDataTable *table)
        : QStyledItemDelegate(table)
        , m_table(table)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect r = option.rect;
        const int columns = index.model()->columnCount(index.parent());
        const int rows = index.model()->rowCount(index.parent());

        const QVariant background = index.data(Qt::BackgroundRole);
        if (background.canConvert<QColor>() && background.value<QColor>().isValid())
            painter->fillRect(r, background.value<QColor>());
        if (option.state & QStyle::State_Selected)
            painter->fillRect(r, kRowSelected);
        else if (index.row() == m_table->hoveredRow())
            painter->fillRect(r, kRowHover);
        if (index.row() < rows - 1)
            painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), kRowDivider);

        QRect content = r.adjusted(leftPadding(index.column()), 0, -rightPadding(index.column(), columns), -1);
        const QVariant thumbnail = index.data(DesktopDataTable::ThumbnailRole);
        if (thumbnail.isValid())
            content.setLeft(paintThumbnail(painter, content, thumbnail.toString()) + kThumbnailGap);
        const QList<DesktopChipSpec> chips = chipsOf(index);
        if (!chips.isEmpty()) {
            paintChips(painter, content, option.font, chips, cellAlignment(index, Qt::AlignRight),
                       m_pressed == QPersistentModelIndex(index) ? m_pressedId : QString());
            return;
        }

        const QString text = m_table->cellText(index);
        if (text.isEmpty())
            return;
        QFont font = option.font;
        const QVariant fontData = index.data(Qt::FontRole);
        if (fontData.canConvert<QFont>())
            font = fontData.value<QFont>();
        else
            font.setPixelSize(13);
        const QVariant colorData = index.data(Qt::ForegroundRole);
        QColor color = kCellText;
        if (colorData.canConvert<QBrush>())
            color = colorData.value<QBrush>().color();
        const QVariant alignData = index.data(Qt::TextAlignmentRole);
        Qt::Alignment alignment = alignData.isValid() ? Qt::Alignment(alignData.toInt()) : Qt::AlignLeft;
        alignment = (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
        painter->save();
        painter->setFont(font);
        painter->setPen(color);
        if (painter->layoutDirection() != Qt::RightToLeft && content.width() > 0 && shapeable(text)) {
            const ShapedText &shaped = shapedText(text, font, content.width(), painter->layoutDirection());
            qreal y = content.top() + (content.height() - shaped.height) / 2;
            for (const ShapedLine &line : shaped.lines) {
                qreal x = content.left();
                if (alignment & Qt::AlignRight)
                    x = content.left() + content.width() - line.size.width();
                else if (alignment & Qt::AlignHCenter)
                    x = content.left() + (content.width() - line.size.width()) / 2;
                if (!line.glyphs.isEmpty())
                    painter->drawGlyphRun(QPointF(x, y), line.glyphs);
                else
                    painter->drawStaticText(QPointF(x, y), line.shaped);
                y += line.size.height() + shaped.leading;
            }
        } else {
            // Each line elided on its own, as the shaped lines are; on a right-to-left page its numbers, codes
            // and dates keep their order.
            const QFontMetrics metrics(font);
            QStringList lines = text.split(u'\n');
            for (QString &line : lines)
                line = leftToRightRuns(metrics.elidedText(line, Qt::ElideRight, content.width()),
                                       painter->layoutDirection());
            painter->drawText(content, int(alignment), lines.join(u'\n'));
        }
        painter->restore();
    }

    // The text in `width`, shaped once (shapeCellText) and kept.
    const ShapedText &shapedText(const QString &text, const QFont &font, int width, Qt::LayoutDirection direction) const
    {
        ShapedTextKey key{text, font, width, direction};
        const auto found = m_shaped.constFind(key);
        if (found != m_shaped.cend())
            return *found;
        if (m_shaped.size() >= kShapedTextLimit)
            m_shaped.clear();
        return *m_shaped.insert(std::move(key), shapeCellText(text, font, width, direction));
    }

    // The chips of a cell, drawn once into a pixmap per look (labels, colours, cell size, alignment, pressed
    // chip, pixel ratio) and then copied.
    void paintChips(QPainter *painter, const QRect &content, const QFont &baseFont, const QList<DesktopChipSpec> &chips,
                    Qt::Alignment alignment, const QString &pressedId) const
    {
        if (content.isEmpty())
            return;
        const QFont font = DesktopActionChip::chipFont(baseFont);
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        ChipCellKey key{font, content.size(), int(alignment), ratio, int(painter->layoutDirection()), -1, chips};
        for (qsizetype i = 0; i < key.chips.size(); ++i) {
            DesktopChipSpec &chip = key.chips[i];
            chip.label = m_table->translate(chip.label);
            if (key.pressed < 0 && !pressedId.isEmpty() && chip.id == pressedId)
                key.pressed = int(i);
        }
        if (pressedId == moreChipId())
            key.pressed = int(key.chips.size());
        if (const QPixmap *cached = m_chipCells.object(key)) {
            painter->drawPixmap(content.topLeft(), *cached);
            return;
        }
        auto pixmap = std::make_unique<QPixmap>(content.size() * ratio);
        pixmap->setDevicePixelRatio(ratio);
        pixmap->fill(Qt::transparent);
        {
            QPainter cell(pixmap.get());
            cell.setLayoutDirection(painter->layoutDirection());
            const QRect local(QPoint(0, 0), content.size());
            const ChipLayout layout = layoutChips(local, chips, QFontMetrics(font), m_table, alignment);
            QFont scaled = font;
            scaled.setPixelSize(std::max(6, qRound(font.pixelSize() * layout.scale)));
            for (qsizetype i = 0; i < layout.rects.size(); ++i) {
                const qsizetype chip = layout.chips[i];
                const bool more = chip == ChipLayout::moreChip;
                const QString &id = more ? moreChipId() : chips[chip].id;
                const bool pressed = !pressedId.isEmpty() && pressedId == id;
                DesktopActionChip::paintChip(cell, layout.rects[i], layout.labels[i],
                                             more ? QColor(0xF3F4F6) : chips[chip].background,
                                             more ? QColor(0x374151) : chips[chip].textColor, scaled, pressed);
            }
        }
        painter->drawPixmap(content.topLeft(), *pixmap);
        const int cost = std::max(1, int(pixmap->width() * pixmap->height() * 4 / 1024));
        m_chipCells.insert(key, pixmap.release(), cost);
    }

    // A square picture at the start of `content`, vertically centred; returns its right edge. The rounded frame
    // is drawn once per picture, side and position within the pixel, and then copied.
    int paintThumbnail(QPainter *painter, const QRect &content, const QString &reference) const
    {
        const int side = std::min(m_table->thumbnailSide(), content.width());
        if (side <= 0)
            return content.left() + std::max(side, 0) + 1;
        const qreal boxTop = content.top() + (content.height() - side) / 2.0;
        const QImage image = reference.trimmed().isEmpty() ? QImage() : m_table->thumbnails()->image(reference);
        const qreal pixelTop = std::floor(boxTop);
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const ThumbnailFrameKey key{image.isNull() ? 0 : image.cacheKey(), side, boxTop - pixelTop, ratio};
        const QPixmap *frame = m_thumbnailFrames.object(key);
        if (!frame) {
            auto drawn = std::make_unique<QPixmap>(QSize(side, side + 1) * ratio);
            drawn->setDevicePixelRatio(ratio);
            drawn->fill(Qt::transparent);
            {
                QPainter local(drawn.get());
                paintThumbnailFrame(&local, QRectF(0, boxTop - pixelTop, side, side), image);
            }
            frame = drawn.get();
            m_thumbnailFrames.insert(key, drawn.release(), std::max(1, int(frame->width() * frame->height() * 4 / 1024)));
        }
        painter->drawPixmap(QPointF(content.left(), pixelTop), *frame);
        return content.left() + side + 1;
    }

    static void paintThumbnailFrame(QPainter *painter, const QRectF &box, const QImage &image)
    {
        const qreal side = box.width();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(box, kThumbnailRadius, kThumbnailRadius);
        painter->setClipPath(clip);
        if (image.isNull()) {
            // Loading, failed or no picture at all: a quiet grey box with a small picture mark.
            painter->fillRect(box, kThumbnailBox);
            const qreal mark = side * 0.36;
            const QRectF frame(box.center().x() - mark / 2, box.center().y() - mark / 2, mark, mark * 0.8);
            painter->setPen(QPen(kThumbnailGlyph, 1.4));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(frame, 2, 2);
            painter->drawLine(QPointF(frame.left() + 2, frame.bottom() - 2),
                              QPointF(frame.center().x(), frame.center().y()));
            painter->drawLine(QPointF(frame.center().x(), frame.center().y()),
                              QPointF(frame.right() - 2, frame.bottom() - 2));
        } else {
            // Cover: the picture fills the square, its middle kept.
            const QSizeF size = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
            const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                                size.width(), size.height());
            painter->fillRect(box, Qt::white);
            painter->drawImage(target, image);
        }
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Rows are all one height; nothing asks the delegate to measure thousands of cells.
        return QSize(80, m_table->rowHeight());
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QString id = chipAt(option, index, mouse->position());
        if (event->type() == QEvent::MouseButtonPress) {
            m_pressed = id.isEmpty() ? QPersistentModelIndex() : QPersistentModelIndex(index);
            m_pressedId = id;
            return !id.isEmpty(); // a press on a chip does not select the row
        }
        const bool fire = !id.isEmpty() && m_pressed == QPersistentModelIndex(index) && m_pressedId == id;
        m_pressed = QPersistentModelIndex();
        m_pressedId.clear();
        if (fire && id == moreChipId()) {
            showMoreChips(option, index);
            return true;
        }
        if (fire) {
            Q_EMIT m_table->actionTriggered(index.row(), id);
            return true;
        }
        return false;
    }

    ChipLayout chipLayoutOf(const QStyleOptionViewItem &option, const QModelIndex &index,
                            const QList<DesktopChipSpec> &chips) const
    {
        return cellChipLayout(option.rect, option.font, index, chips, m_table);
    }

    QString chipAt(const QStyleOptionViewItem &option, const QModelIndex &index, const QPointF &pos) const
    {
        const QList<DesktopChipSpec> chips = chipsOf(index);
        if (chips.isEmpty())
            return {};
        const ChipLayout layout = chipLayoutOf(option, index, chips);
        for (qsizetype i = 0; i < layout.rects.size(); ++i) {
            if (layout.rects[i].contains(pos))
                return layout.chips[i] == ChipLayout::moreChip ? moreChipId() : chips[layout.chips[i]].id;
        }
        return {};
    }

    // The menu of the chips behind "更多", under that chip; an entry reports its chip as a press of it would.
    void showMoreChips(const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        const QList<DesktopChipSpec> chips = chipsOf(index);
        const ChipLayout layout = chipLayoutOf(option, index, chips);
        const qsizetype more = layout.chips.indexOf(ChipLayout::moreChip);
        if (more < 0)
            return;
        auto *menu = new QMenu(m_table);
        menu->setObjectName(QStringLiteral("desktopTableMoreActions"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The menu does not block: the list may reload or lose rows while it is open. Each entry carries its
        // record's index, never its row number, so a pick acts on the record the menu was opened for, at the
        // row it stands at then; a reset, or the record's removal, closes the menu (and a pick that still
        // arrives for a record gone is dropped).
        const QPersistentModelIndex record(index);
        for (const qsizetype hidden : layout.hidden) {
            const QString id = chips[hidden].id;
            QAction *action = menu->addAction(m_table->translate(chips[hidden].label));
            QObject::connect(action, &QAction::triggered, m_table, [table = m_table, record, id] {
                if (record.isValid() && record.model() == table->model())
                    Q_EMIT table->actionTriggered(record.row(), id);
            });
        }
        const QAbstractItemModel *model = index.model();
        QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, menu, &QMenu::close);
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, menu,
                         [menu, record](const QModelIndex &parent, int first, int last) {
                             if (parent == record.parent() && record.row() >= first && record.row() <= last)
                                 menu->close();
                         });
        QObject::connect(model, &QAbstractItemModel::layoutChanged, menu, [menu, record] {
            if (!record.isValid())
                menu->close();
        });
        const QWidget *view = option.widget;
        const auto *itemView = qobject_cast<const QAbstractItemView *>(view);
        const QWidget *surface = itemView ? itemView->viewport() : view;
        const QPointF below = layout.rects[more].bottomLeft();
        menu->popup(surface ? surface->mapToGlobal(below.toPoint()) : QCursor::pos());
    }

private:
    static constexpr qsizetype kShapedTextLimit = 4000;

    DesktopDataTable *m_table;
    QPersistentModelIndex m_pressed;
    QString m_pressedId;
    mutable QHash<ShapedTextKey, ShapedText> m_shaped;
    mutable QCache<ChipCellKey, QPixmap> m_chipCells{4096};             // cost in KiB
    mutable QCache<ThumbnailFrameKey, QPixmap> m_thumbnailFrames{4096}; // cost in KiB
};

// The heading row: 40 high on #F8FAFC, the column labels in #6B7280, 12, bold, with each column's alignment,
// the top corners rounded to the card, a divider below.
class TableHeader : public QHeaderView
{
public:
    explicit TableHeader(DesktopDataTable *table)
        : QHeaderView(Qt::Horizontal, table)
        , m_table(table)
    {
        setFixedHeight(DesktopDataTable::headerHeight + 1);
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(false);
        setHighlightSections(false);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        const QRectF full(0, 0, viewport()->width(), viewport()->height() + 20);
        shape.addRoundedRect(full, 11, 11);
        painter.setClipPath(shape);
        painter.fillRect(viewport()->rect(), kHeaderFill);
        painter.setClipping(false);
        painter.fillRect(QRect(0, viewport()->height() - 1, viewport()->width(), 1), kHeaderDivider);
        painter.end();
        QHeaderView::paintEvent(event);
    }

    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        const QList<DesktopTableColumn> &columns = m_table->columns();
        QString label;
        Qt::Alignment alignment = Qt::AlignLeft;
        if (logicalIndex < columns.size()) {
            label = columns[logicalIndex].label;
            alignment = columns[logicalIndex].alignment;
        } else if (model()) {
            label = model()->headerData(logicalIndex, Qt::Horizontal).toString();
        }
        const int count = std::max<int>(columns.size(), model() ? model()->columnCount() : 0);
        QFont font = this->font();
        font.setPixelSize(12);
        font.setWeight(QFont::Bold);
        painter->save();
        painter->setFont(font);
        painter->setPen(kHeaderText);
        const QRect content = rect.adjusted(leftPadding(logicalIndex), 0, -rightPadding(logicalIndex, count), -1);
        const QString shown = m_table->translate(label);
        const QFontMetrics metrics(font);
        const int flags = int((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
        // A caption longer than its column (a long language's) takes a second line where the row has room for
        // it ("Retail price" in Uyghur); only a caption that does not fit in two is elided.
        if (metrics.horizontalAdvance(shown) > content.width()
            && metrics.boundingRect(content, flags | Qt::TextWordWrap, shown).height() <= content.height()
            && metrics.boundingRect(content, flags | Qt::TextWordWrap, shown).width() <= content.width())
            painter->drawText(content, flags | Qt::TextWordWrap, shown);
        else
            painter->drawText(content, flags, metrics.elidedText(shown, Qt::ElideRight, content.width()));
        painter->restore();
    }

private:
    DesktopDataTable *m_table;
};

} // namespace

DesktopDataTable::DesktopDataTable(QList<DesktopTableColumn> columns, QWidget *parent)
    : QFrame(parent)
    , m_columns(std::move(columns))
{
    setObjectName(QStringLiteral("desktopDataTable"));
    // Headings and action chips are translated when painted: paint again when the language changes.
    m_scopeBinding = new AppScopeBinding(this, [this] {
        fitColumns();
        m_view->viewport()->update();
        m_view->horizontalHeader()->viewport()->update();
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("desktopDataTableView"));
    m_view->setHorizontalHeader(new TableHeader(this));
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setMinimumSectionSize(20);
    m_view->verticalHeader()->setDefaultSectionSize(48);
    m_view->setShowGrid(false);
    m_view->setWordWrap(false);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->verticalScrollBar()->setSingleStep(24);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setMouseTracking(true);
    m_view->setItemDelegate(new TableDelegate(this));
    m_view->setAttribute(Qt::WA_TranslucentBackground);
    m_view->setStyleSheet(QStringLiteral(
        "QTableView { background: transparent; border: none; }"
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
        "QScrollBar::handle:vertical { background: #D5DAE3; border-radius: 2px; min-height: 32px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    m_view->viewport()->setAutoFillBackground(false);
    m_view->viewport()->installEventFilter(this);
    // Until the workbench hands over its rows (and whenever it takes them away) the heading row still names
    // every column: an empty stand-in model gives the heading its sections.
    m_headingModel = new QStandardItemModel(0, int(m_columns.size()), this);
    m_view->setModel(m_headingModel);
    column->addWidget(m_view);
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex &index) { Q_EMIT rowClicked(index.row()); });
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { checkNearEnd(); });
    connect(m_view->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { checkNearEnd(); });

    m_thumbnails = new ThumbnailImageLoader(QSize(kThumbnailDecodeSide, kThumbnailDecodeSide), this);
    // Only the visible rows paint, so a whole-viewport update per arriving picture stays cheap.
    connect(m_thumbnails, &ThumbnailImageLoader::imageReady, m_view->viewport(), qOverload<>(&QWidget::update));

    // The body's other states cover the rows, not the heading.
    m_overlay = new QWidget(this);
    m_overlay->setObjectName(QStringLiteral("desktopDataTableOverlay"));
    m_overlay->setAttribute(Qt::WA_StyledBackground);
    m_overlay->setStyleSheet(QStringLiteral("#desktopDataTableOverlay { background: white;"
                                            " border-bottom-left-radius: 11px; border-bottom-right-radius: 11px; }"));
    auto *overlayBox = new QVBoxLayout(m_overlay);
    overlayBox->setAlignment(Qt::AlignCenter);
    m_spinner = new DesktopSpinner(28, 2.4, QColor(0x9AA3B5), m_overlay);
    overlayBox->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_emptyText = new Text(QStringLiteral("暂无数据"), m_overlay);
    m_emptyText->setObjectName(QStringLiteral("desktopDataTableEmpty"));
    m_emptyText->setStyleSheet(desktopTextCss(QColor(0x9AA3B5), 14, 400));
    m_emptyText->setAlignment(Qt::AlignCenter);
    overlayBox->addWidget(m_emptyText, 0, Qt::AlignCenter);

    refreshBody();
}

DesktopDataTable::~DesktopDataTable()
{
    for (const auto &connection : std::as_const(m_modelConnections))
        disconnect(connection);
}

void DesktopDataTable::setModel(QAbstractItemModel *model)
{
    for (const auto &connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    m_model = model;
    m_view->setModel(model ? model : m_headingModel);
    if (model) {
        const auto changed = [this] { refreshBody(); };
        const auto rowsMoved = [this] { rowsChanged(); };
        m_modelConnections << connect(model, &QAbstractItemModel::modelReset, this, rowsMoved)
                           << connect(model, &QAbstractItemModel::rowsInserted, this, rowsMoved)
                           << connect(model, &QAbstractItemModel::rowsRemoved, this, rowsMoved)
                           << connect(model, &QAbstractItemModel::layoutChanged, this, changed)
                           << connect(model, &QAbstractItemModel::dataChanged, this,
                                      [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                                          if (roles.isEmpty() || roles.contains(Qt::DisplayRole))
                                              fitWholeColumns();
                                      })
                           << connect(model, &QAbstractItemModel::columnsInserted, this, [this] { fitColumns(); })
                           << connect(model, &QAbstractItemModel::columnsRemoved, this, [this] { fitColumns(); })
                           << connect(model, &QObject::destroyed, this, [this] {
                                  // Rows gone with their model: back to the bare heading and the empty body.
                                  m_view->setModel(m_headingModel);
                                  m_hoverRow = -1;
                                  fitColumns();
                                  rowsChanged();
                              });
    }
    m_hoverRow = -1;
    fitColumns();
    rowsChanged();
}

QAbstractItemModel *DesktopDataTable::model() const { return m_model; }

void DesktopDataTable::setNearEndThreshold(int rows)
{
    m_nearEndThreshold = std::max(0, rows);
    m_nearEndArmed = true;
    checkNearEnd();
}

int DesktopDataTable::thumbnailSide() const { return std::clamp(rowHeight() - 12, 16, kThumbnailDecodeSide / 2); }

void DesktopDataTable::rowsChanged()
{
    fitWholeColumns();
    refreshBody();
    // New rows (or none): the end has moved, so reaching it counts again.
    m_nearEndArmed = true;
    checkNearEnd();
}

void DesktopDataTable::checkNearEnd()
{
    const int rows = m_model ? m_model->rowCount() : 0;
    // Nothing is in view before the table shows: the check runs again when the view gets its size.
    if (rows == 0 || !m_view->isVisible() || m_view->viewport()->height() <= 0)
        return;
    // The row at the bottom edge of the view; none there means the rows end above it.
    const int lastShown = m_view->rowAt(m_view->viewport()->height() - 1);
    const bool atEnd = lastShown < 0 || lastShown >= rows - 1 - m_nearEndThreshold;
    if (!atEnd) {
        m_nearEndArmed = true;
        return;
    }
    if (!m_nearEndArmed)
        return;
    m_nearEndArmed = false;
    Q_EMIT nearEnd();
}

void DesktopDataTable::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    refreshBody();
}

void DesktopDataTable::setEmptyPlaceholder(QWidget *placeholder)
{
    delete m_placeholder;
    m_placeholder = placeholder;
    if (placeholder) {
        placeholder->setParent(m_overlay);
        m_overlay->layout()->addWidget(placeholder);
        m_overlay->layout()->setAlignment(placeholder, Qt::AlignCenter);
    }
    refreshBody();
}

DesktopDataTable::BodyState DesktopDataTable::bodyState() const
{
    if (m_loading)
        return BodyState::loading;
    if (m_model && m_model->rowCount() > 0)
        return BodyState::rows;
    return BodyState::empty;
}

void DesktopDataTable::setRowHeight(int height) { m_view->verticalHeader()->setDefaultSectionSize(height); }

int DesktopDataTable::rowHeight() const { return m_view->verticalHeader()->defaultSectionSize(); }

QStringList DesktopDataTable::shownLines(const QString &text, const QFont &font, int width)
{
    QStringList lines;
    for (const ShapedLine &line : shapeCellText(text, font, width, Qt::LeftToRight).lines)
        lines.append(line.text);
    return lines;
}

int DesktopDataTable::contentWidth(int column) const
{
    const int count = m_view->model() ? m_view->model()->columnCount() : 0;
    return m_view->columnWidth(column) - leftPadding(column) - rightPadding(column, count);
}

QRect DesktopDataTable::chipPlace(const QModelIndex &index, const QString &actionId, bool *behindMore) const
{
    if (behindMore)
        *behindMore = false;
    const QList<DesktopChipSpec> chips = chipsOf(index);
    const qsizetype chip = std::find_if(chips.cbegin(), chips.cend(),
                                        [&actionId](const DesktopChipSpec &c) { return c.id == actionId; })
                           - chips.cbegin();
    if (!index.isValid() || actionId.isEmpty() || chip >= chips.size())
        return {};
    const ChipLayout layout = cellChipLayout(m_view->visualRect(index), m_view->font(), index, chips, this);
    qsizetype shown = layout.chips.indexOf(chip);
    if (shown < 0 && layout.hidden.contains(chip)) {
        shown = layout.chips.indexOf(ChipLayout::moreChip);
        if (behindMore)
            *behindMore = shown >= 0;
    }
    return shown < 0 ? QRect() : layout.rects[shown].toAlignedRect();
}

QString DesktopDataTable::translate(const QString &text) const
{
    const AppScope *scope = m_scopeBinding->scope();
    return scope && !text.isEmpty() ? scope->i18n().literal(text) : text;
}

QString DesktopDataTable::cellText(const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    return index.data(ShopTextRole).toBool() ? text : translate(text);
}

void DesktopDataTable::refreshBody()
{
    const BodyState state = bodyState();
    m_spinner->setVisible(state == BodyState::loading);
    m_emptyText->setVisible(state == BodyState::empty && !m_placeholder);
    if (m_placeholder)
        m_placeholder->setVisible(state == BodyState::empty);
    m_overlay->setVisible(state != BodyState::rows);
    if (state != BodyState::rows) {
        placeOverlay();
        m_overlay->raise();
    }
}

void DesktopDataTable::placeOverlay()
{
    const QRect viewport = m_view->viewport()->geometry();
    m_overlay->setGeometry(QRect(m_view->mapTo(this, viewport.topLeft()), viewport.size()));
}

void DesktopDataTable::fitWholeColumns()
{
    if (std::any_of(m_columns.cbegin(), m_columns.cend(), [](const DesktopTableColumn &c) { return c.whole; }))
        fitColumns();
}

int DesktopDataTable::wholeWidth(int column) const
{
    const QAbstractItemModel *shown = m_view->model();
    const int count = shown ? shown->columnCount() : 0;
    int widest = 0;
    QFont base = m_view->font();
    base.setPixelSize(13);
    const QFontMetrics chipMetrics(DesktopActionChip::chipFont(m_view->font()));
    for (int row = 0, rows = shown ? shown->rowCount() : 0; row < rows; ++row) {
        const QModelIndex index = shown->index(row, column);
        const QList<DesktopChipSpec> chips = chipsOf(index);
        int width = 0;
        if (!chips.isEmpty()) {
            for (const DesktopChipSpec &chip : chips)
                width += DesktopActionChip::chipWidth(chipMetrics, translate(chip.label)) + kChipGap;
            width -= kChipGap;
        } else {
            const QVariant fontData = index.data(Qt::FontRole);
            const QFontMetrics metrics(fontData.canConvert<QFont>() ? fontData.value<QFont>() : base);
            for (const QString &line : cellText(index).split(u'\n'))
                width = std::max(width, metrics.horizontalAdvance(line));
        }
        widest = std::max(widest, width);
    }
    // A pixel of room against rounding in the drawing.
    return widest == 0 ? 0 : widest + 1 + leftPadding(column) + rightPadding(column, count);
}

void DesktopDataTable::fitColumns()
{
    const QAbstractItemModel *shown = m_view->model();
    if (!shown)
        return;
    const int count = shown->columnCount();
    if (count == 0)
        return;
    const auto flexOf = [this](int i) { return i < m_columns.size() ? std::max(0, m_columns[i].flex) : 1; };
    const int available = m_view->viewport()->width();
    // A whole column whose share is narrower than its widest cell takes that width; the others share the rest.
    QList<int> pinned(count, -1);
    for (bool again = true; again;) {
        again = false;
        int flexLeft = 0;
        int room = available;
        for (int i = 0; i < count; ++i) {
            if (pinned[i] >= 0)
                room -= pinned[i];
            else
                flexLeft += flexOf(i);
        }
        for (int i = 0; i < count && flexLeft > 0; ++i) {
            if (pinned[i] >= 0 || i >= m_columns.size() || !m_columns[i].whole)
                continue;
            const int needed = wholeWidth(i);
            if (std::max(0, room) * flexOf(i) / flexLeft < needed) {
                pinned[i] = needed;
                again = true;
                break;
            }
        }
    }
    int flexLeft = 0;
    int room = available;
    for (int i = 0; i < count; ++i) {
        if (pinned[i] >= 0)
            room -= pinned[i];
        else
            flexLeft += flexOf(i);
    }
    room = std::max(0, room);
    int used = 0;
    QHeaderView *header = m_view->horizontalHeader();
    for (int i = 0; i < count; ++i) {
        int width = pinned[i] >= 0 ? pinned[i] : (flexLeft > 0 ? room * flexOf(i) / flexLeft : 0);
        // The last column takes what rounding left over, so the row ends flush with the card.
        if (i == count - 1)
            width = std::max(width, available - used);
        header->resizeSection(i, width);
        used += width;
    }
}

void DesktopDataTable::setHoverRow(int row)
{
    if (row == m_hoverRow)
        return;
    const int old = m_hoverRow;
    m_hoverRow = row;
    QWidget *viewport = m_view->viewport();
    for (int r : {old, row}) {
        if (r < 0)
            continue;
        const int y = m_view->rowViewportPosition(r);
        viewport->update(QRect(0, y, viewport->width(), m_view->rowHeight(r)));
    }
}

bool DesktopDataTable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport()) {
        switch (event->type()) {
        case QEvent::Resize:
            fitColumns();
            if (m_overlay->isVisible())
                placeOverlay();
            checkNearEnd();
            break;
        case QEvent::Show:
            checkNearEnd();
            break;
        case QEvent::MouseMove: {
            const QModelIndex index = m_view->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
            setHoverRow(index.isValid() ? index.row() : -1);
            break;
        }
        case QEvent::Leave:
            setHoverRow(-1);
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void DesktopDataTable::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xE5E9F0), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void DesktopDataTable::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (m_overlay->isVisible())
        placeOverlay();
}
