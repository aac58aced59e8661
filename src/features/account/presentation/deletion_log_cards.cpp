/*
 * Holds the deletion records for a list view and draws them as rounded cards. The view asks the
 * delegate for a size; the delegate fetches the record from the model by row, lays the card out
 * and stores the height back in the model. Painting repeats the layout for the row's actual width
 * and draws from the boxes it returns. Measuring and painting thus share layoutCard and the same
 * font sizes, and changing one side alone makes text overflow its row. The stored heights hold for
 * one list width at a time and are dropped when the records are replaced.
 */
#include "features/account/presentation/deletion_log_cards.h"

#include "core/scope/app_scope.h"
#include "core/utils/json_value.h"
#include "features/account/data/deletion_log_service.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <QPainterPath>

namespace {
namespace deletion_log_cards {

namespace R = DeletionLogRecords;

struct Tone {
    QColor background;
    QColor foreground;
};

// The pill colours by DeletionLogCardLayout::Pill::tone.
Tone toneColours(int tone)
{
    // Tones outside 1 to 4 get grey, so a new tone needs a case here as well as a function that
    // returns it.
    switch (tone) {
    case 1:
        return {QColor(0xFF, 0xF3, 0xC4), QColor(0x8A, 0x5A, 0x00)};
    case 2:
        return {QColor(0xE8, 0xFF, 0xEA), QColor(0x00, 0xB4, 0x2A)};
    case 3:
        return {QColor(0xFF, 0xEC, 0xE8), QColor(0xF5, 0x3F, 0x3F)};
    case 4:
        return {QColor(0xE8, 0xF3, 0xFF), QColor(0x16, 0x5D, 0xFF)};
    default:
        return {QColor(0xF2, 0xF3, 0xF5), QColor(0x86, 0x90, 0x9C)};
    }
}

// The comparison is case-sensitive, and an unknown or empty status ends at 0, the grey pill.
// layoutCard also calls this with a fixed "active" to give the type pill its yellow.
int statusTone(const QString &status)
{
    if (status == QLatin1String("active"))
        return 1;
    if (status == QLatin1String("restored"))
        return 2;
    if (status == QLatin1String("purged"))
        return 3;
    return 0;
}

// Expects lower-case input, which layoutCard provides: "Staff" is lowered to "staff" and gets tone
// 3, red.
int operatorTone(const QString &type)
{
    if (type == QLatin1String("staff"))
        return 3;
    if (type == QLatin1String("owner") || type == QLatin1String("boss"))
        return 4;
    return 0;
}

// Card geometry: the gaps around the card in its row, the card's padding, the pills' height and gaps.
constexpr int rowGapX = 16;
constexpr int rowGapY = 6;
constexpr int padX = 14;
constexpr int padY = 12;
constexpr int pillHeight = 20;
constexpr int pillGap = 6;

// Layout and painting both take their fonts from here: 12 px normal for pills, time and summary,
// 15 px bold for the title. The pixel size replaces the base font's own size, so the view's font
// does not scale the card.
QFont sized(const QFont &base, int pixelSize, bool bold)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// `text` broken into at most `maxLines` lines of `width`; when it needs more, the last line shown takes the rest
// of the text cut with an ellipsis.
QStringList wrapLines(const QString &text, const QFont &font, int width, int maxLines)
{
    QStringList lines;
    if (text.isEmpty() || width <= 0)
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The line takes in its characters only when its width is set, so textLength below and the
        // start of the next line depend on this call.
        line.setLineWidth(width);
        // With maxLines 2 this is true for the second line. It receives everything up to the end
        // of the text, and elidedText returns that unchanged if it fits. simplified() turns line
        // breaks in the remainder into spaces, since it is drawn as one line.
        if (lines.size() == maxLines - 1) {
            lines << QFontMetrics(font).elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// The pill for `text` at `x` on the row at `y`; its width capped to what is left of the row up to `maxRight`.
DeletionLogCardLayout::Pill pillAt(const QFontMetrics &metrics, int x, int y, const QString &text, int tone, int maxRight)
{
    // A few pixels of slack: advances are rounded, and a text measured to the pixel may still be elided.
    const int width = qMin(metrics.horizontalAdvance(text) + 18, qMax(0, maxRight - x));
    return {QRect(x, y, width, pillHeight), text, tone};
}

} // namespace deletion_log_cards
} // namespace

int DeletionLogListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, being a row, has no children.
    return parent.isValid() ? 0 : int(m_records.size());
}

QVariant DeletionLogListModel::data(const QModelIndex &index, int role) const
{
    const json::object *record = recordAt(index.row());
    if (!record)
        return {};
    if (role == Qt::DisplayRole)
        return DeletionLogRecords::titleOf(*record);
    // Gives the row number and not the record; recordAt turns the row into the record.
    if (role == RecordRole)
        return index.row();
    return {};
}

void DeletionLogListModel::setRecords(boost::json::array records)
{
    // The heights are cleared inside the reset, before views ask for sizes again, so no row
    // inherits the height of the record that stood there before.
    beginResetModel();
    m_records = std::move(records);
    m_cardHeights.clear();
    endResetModel();
}

void DeletionLogListModel::appendRecords(const boost::json::array &records)
{
    if (records.empty())
        return;
    // The last row is inclusive: 20 records plus 10 new ones announce rows 20 to 29. Heights
    // already kept stay valid because rows are added only at the end.
    const int first = int(m_records.size());
    beginInsertRows({}, first, first + int(records.size()) - 1);
    for (const json::value &record : records)
        m_records.push_back(record);
    endInsertRows();
}

int DeletionLogListModel::cardHeight(int row, int width) const
{
    // The vector can be shorter than the record list, as after appendRecords; rows beyond its end
    // count as not measured.
    if (width != m_cardHeightWidth || row < 0 || row >= int(m_cardHeights.size()))
        return 0;
    return m_cardHeights[std::size_t(row)];
}

void DeletionLogListModel::keepCardHeight(int row, int width, int height) const
{
    if (row < 0 || row >= int(m_records.size()))
        return;
    // One width serves the whole cache: when the list goes from 400 to 500, all heights taken at
    // 400 are thrown away.
    if (width != m_cardHeightWidth) {
        m_cardHeights.clear();
        m_cardHeightWidth = width;
    }
    if (int(m_cardHeights.size()) < int(m_records.size()))
        m_cardHeights.resize(m_records.size(), 0);
    m_cardHeights[std::size_t(row)] = height;
}

void DeletionLogListModel::forgetCardHeights()
{
    // The layout signals make views lay out their rows again without a model reset. The rows keep
    // their order, so persistent indexes need no update.
    Q_EMIT layoutAboutToBeChanged();
    m_cardHeights.clear();
    m_cardHeightWidth = -1;
    Q_EMIT layoutChanged();
}

// Null for a row out of range and for an element that is not a JSON object, so callers test the
// result. The pointer leads into m_records and must not be kept across setRecords or
// appendRecords.
const json::object *DeletionLogListModel::recordAt(int row) const
{
    if (row < 0 || row >= int(m_records.size()))
        return nullptr;
    return m_records[std::size_t(row)].if_object();
}

DeletionLogCardDelegate::DeletionLogCardDelegate(QWidget *textContext, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_context(textContext)
{
}

QString DeletionLogCardDelegate::literal(const QString &chinese) const
{
    // m_context becomes null when the widget is destroyed; the text is then returned untranslated.
    return m_context ? AppScope::literal(m_context, chinese) : chinese;
}

// Works downwards with y as the running edge, in coordinates relative to the row's top left
// corner. At width 400 the inner area starts at x 30, y 18 and is 340 wide. A card without title
// and summary still comes to 18 + 28 + 8 + 20 + 18 = 92, so a measured height is never 0, the
// cache's mark for "not measured".
DeletionLogCardLayout DeletionLogCardDelegate::layoutCard(const json::object &record, int width, const QFont &font) const
{
    using namespace deletion_log_cards;
    DeletionLogCardLayout card;
    const QRect inner(rowGapX + padX, rowGapY + padY, std::max(0, width - 2 * (rowGapX + padX)), 0);
    const QFont small = sized(font, 12, false);
    const QFontMetrics smallMetrics(small);

    // First row: type and status pills, the time at the right end.
    int y = inner.top();
    const QString typeLabel = R::pick(record, {"entity_type_label"});
    const QString typeText = typeLabel.isEmpty()
                                 ? R::typeLabel(R::entityTypeOf(record).isEmpty() ? QStringLiteral("all") : R::entityTypeOf(record))
                                 : typeLabel;
    card.time = R::timeOf(record);
    const int timeWidth = card.time.isEmpty() ? 0 : smallMetrics.horizontalAdvance(card.time);
    card.timeBox = QRect(inner.right() + 1 - timeWidth, y, timeWidth, pillHeight);
    // The first two pills end 8 px before the time, or at the inner edge when there is no time. A
    // long type text can leave the status pill a width of 0, which paint skips.
    const int pillsRight = inner.right() + 1 - timeWidth - (timeWidth ? 8 : 0);
    card.pills << pillAt(smallMetrics, inner.left(), y, literal(typeText), statusTone(QStringLiteral("active")), pillsRight);
    card.pills << pillAt(smallMetrics, card.pills.last().box.right() + 1 + pillGap, y, literal(R::statusTextOf(record)),
                         statusTone(R::statusOf(record)), pillsRight);
    y += pillHeight + 8;

    // The title (two lines at most) and the summary (three).
    const QFont title = sized(font, 15, true);
    card.titleLineHeight = QFontMetrics(title).height();
    card.titleLines = wrapLines(R::titleOf(record), title, inner.width(), 2);
    card.titleBox = QRect(inner.left(), y, inner.width(), int(card.titleLines.size()) * card.titleLineHeight);
    y += card.titleBox.height();
    card.summaryLineHeight = smallMetrics.height() + 2;
    card.summaryLines = wrapLines(R::summaryOf(record), small, inner.width(), 3);
    if (!card.summaryLines.isEmpty()) {
        y += 4;
        card.summaryBox = QRect(inner.left(), y, inner.width(), int(card.summaryLines.size()) * card.summaryLineHeight);
        y += card.summaryBox.height();
    }
    y += 8;

    // Meta pills on a wrapping row: operator, source, entity id.
    const QString operatorType = R::pick(record, {"operator_type"}).toLower();
    const QString operatorLabel =
        firstNonEmptyText({R::pick(record, {"operator_type_label"}), R::operatorTypeLabel(operatorType)}, EmptyTexts::blank);
    QStringList operatorParts{literal(operatorLabel)};
    if (const QString name = R::operatorNameOf(record); !name.isEmpty())
        operatorParts << name;
    // The operator pill is always in this list, so there is at least one meta row for the
    // pillHeight added after the loop.
    QList<QPair<QString, int>> meta{{operatorParts.join(QStringLiteral(" · ")), operatorTone(operatorType)}};
    const QString source = firstNonEmptyText(
        {R::pick(record, {"client_source_label"}), R::sourceLabel(R::pick(record, {"client_source", "source"}))}, EmptyTexts::blank);
    if (!source.isEmpty())
        meta.append({literal(source), 0});
    if (const QString id = R::pick(record, {"entity_id", "target_id", "biz_id"}); !id.isEmpty())
        meta.append({QStringLiteral("ID ") + id, 0});
    int x = inner.left();
    const int right = inner.right() + 1;
    for (const auto &[text, tone] : meta) {
        const int wanted = smallMetrics.horizontalAdvance(text) + 18;
        // A pill wraps only if another already stands on its row; one too long for a full row is
        // capped by pillAt instead. At width 400 a 120 px pill moves x to 30 + 120 + 6 = 156; a
        // next one wanting 230 would end at 386, past 370, so it starts at x 30, 26 px lower.
        if (x > inner.left() && x + wanted > right) {
            x = inner.left();
            y += pillHeight + pillGap;
        }
        card.pills << pillAt(smallMetrics, x, y, text, tone, right);
        x = card.pills.last().box.right() + 1 + pillGap;
    }
    y += pillHeight;
    card.height = y + padY + rowGapY;
    return card;
}

QSize DeletionLogCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const DeletionLogListModel *>(index.model());
    const json::object *record = model ? model->recordAt(index.row()) : nullptr;
    // Cards fill the list's width; the measuring option carries no rectangle of its own.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    const int width = view ? view->viewport()->width() : option.rect.width() > 0 ? option.rect.width() : 600;
    // Height 0 collapses a row whose element is not an object; paint returns early for it too.
    if (!record)
        return {width, 0};
    // The cache knows the row and the width but not the font or the language, so a change of
    // either needs forgetCardHeights.
    int height = model->cardHeight(index.row(), width);
    if (height <= 0) {
        height = layoutCard(*record, width, option.font).height;
        model->keepCardHeight(index.row(), width, height);
    }
    return {width, height};
}

void DeletionLogCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    using namespace deletion_log_cards;
    const auto *model = qobject_cast<const DeletionLogListModel *>(index.model());
    const json::object *record = model ? model->recordAt(index.row()) : nullptr;
    if (!record)
        return;
    // Only the height is cached, so the layout is worked out again on each paint. A width other
    // than the one sizeHint used could wrap the texts into more lines than the row has room for.
    const DeletionLogCardLayout card = layoutCard(*record, option.rect.width(), option.font);
    painter->save();
    painter->translate(option.rect.topLeft());
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect box = QRect(0, 0, option.rect.width(), option.rect.height()).adjusted(rowGapX, rowGapY, -rowGapX, -rowGapY);
    painter->setPen(Qt::NoPen);
    painter->setBrush((option.state & QStyle::State_MouseOver) ? QColor(0xFA, 0xFA, 0xFB) : QColor(Qt::white));
    painter->drawRoundedRect(box, 14, 14);

    const QFont small = sized(option.font, 12, false);
    painter->setFont(small);
    const QFontMetrics metrics(small);
    for (const DeletionLogCardLayout::Pill &pill : card.pills) {
        // The text gets 12 px less than the pill (7 left, 5 right), so at 14 px or less hardly
        // anything could be shown. The 18 px added in pillAt leave 6 px to spare.
        if (pill.box.width() <= 14)
            continue;
        const Tone tone = toneColours(pill.tone);
        painter->setPen(Qt::NoPen);
        painter->setBrush(tone.background);
        painter->drawRoundedRect(pill.box, 10, 10);
        painter->setPen(tone.foreground);
        painter->drawText(pill.box.adjusted(7, 0, -5, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          metrics.elidedText(pill.text, Qt::ElideRight, pill.box.width() - 12));
    }
    if (!card.time.isEmpty()) {
        painter->setPen(QColor(0x86, 0x90, 0x9C));
        painter->drawText(card.timeBox, Qt::AlignVCenter | Qt::AlignRight, card.time);
    }

    painter->setFont(sized(option.font, 15, true));
    painter->setPen(QColor(0x1F, 0x23, 0x29));
    for (int i = 0; i < card.titleLines.size(); ++i)
        painter->drawText(QRect(card.titleBox.left(), card.titleBox.top() + i * card.titleLineHeight, card.titleBox.width(),
                                card.titleLineHeight),
                          Qt::AlignLeft | Qt::AlignVCenter, card.titleLines.at(i));
    painter->setFont(small);
    painter->setPen(QColor(0x86, 0x90, 0x9C));
    for (int i = 0; i < card.summaryLines.size(); ++i)
        painter->drawText(QRect(card.summaryBox.left(), card.summaryBox.top() + i * card.summaryLineHeight,
                                card.summaryBox.width(), card.summaryLineHeight),
                          Qt::AlignLeft | Qt::AlignVCenter, card.summaryLines.at(i));
    painter->restore();
}
