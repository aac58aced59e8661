#include "features/account/presentation/deletion_log_cards.h"

#include "core/scope/app_scope.h"
#include "core/utils/json_value.h"
#include "features/account/data/deletion_log_service.h"

#include <QPainter>
#include <QPainterPath>

namespace {
namespace deletion_log_cards {

namespace R = DeletionLogRecords;

struct Tone {
    QColor background;
    QColor foreground;
};

Tone statusTone(const QString &status)
{
    if (status == QLatin1String("active"))
        return {QColor(0xFF, 0xF3, 0xC4), QColor(0x8A, 0x5A, 0x00)};
    if (status == QLatin1String("restored"))
        return {QColor(0xE8, 0xFF, 0xEA), QColor(0x00, 0xB4, 0x2A)};
    if (status == QLatin1String("purged"))
        return {QColor(0xFF, 0xEC, 0xE8), QColor(0xF5, 0x3F, 0x3F)};
    return {QColor(0xF2, 0xF3, 0xF5), QColor(0x86, 0x90, 0x9C)};
}

Tone operatorTone(const QString &type)
{
    if (type == QLatin1String("staff"))
        return {QColor(0xFF, 0xEC, 0xE8), QColor(0xF5, 0x3F, 0x3F)};
    if (type == QLatin1String("owner") || type == QLatin1String("boss"))
        return {QColor(0xE8, 0xF3, 0xFF), QColor(0x16, 0x5D, 0xFF)};
    return {QColor(0xF2, 0xF3, 0xF5), QColor(0x86, 0x90, 0x9C)};
}

// Draws a pill at `x` on the row at `y`; answers the x after it.
int drawPill(QPainter *painter, int x, int y, const QString &text, const Tone &tone, int maxRight)
{
    const QFontMetrics metrics = painter->fontMetrics();
    // A few pixels of slack: advances are rounded, and a text measured to the pixel may still be elided.
    const int width = qMin(metrics.horizontalAdvance(text) + 18, qMax(0, maxRight - x));
    if (width <= 14)
        return x;
    const QRect box(x, y, width, 20);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tone.background);
    painter->drawRoundedRect(box, 10, 10);
    painter->setPen(tone.foreground);
    painter->drawText(box.adjusted(7, 0, -5, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      metrics.elidedText(text, Qt::ElideRight, width - 12));
    return x + width + 6;
}

} // namespace deletion_log_cards
} // namespace

int DeletionLogListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

QVariant DeletionLogListModel::data(const QModelIndex &index, int role) const
{
    const json::object *record = recordAt(index.row());
    if (!record)
        return {};
    if (role == Qt::DisplayRole)
        return DeletionLogRecords::titleOf(*record);
    if (role == RecordRole)
        return index.row();
    return {};
}

void DeletionLogListModel::setRecords(boost::json::array records)
{
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

void DeletionLogListModel::appendRecords(const boost::json::array &records)
{
    if (records.empty())
        return;
    const int first = int(m_records.size());
    beginInsertRows({}, first, first + int(records.size()) - 1);
    for (const json::value &record : records)
        m_records.push_back(record);
    endInsertRows();
}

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
    return m_context ? AppScope::literal(m_context, chinese) : chinese;
}

QSize DeletionLogCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), cardHeight};
}

void DeletionLogCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    using namespace deletion_log_cards;
    const auto *model = qobject_cast<const DeletionLogListModel *>(index.model());
    const json::object *record = model ? model->recordAt(index.row()) : nullptr;
    if (!record)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(16, 6, -16, -6);
    painter->setPen(Qt::NoPen);
    painter->setBrush((option.state & QStyle::State_MouseOver) ? QColor(0xFA, 0xFA, 0xFB) : QColor(Qt::white));
    painter->drawRoundedRect(card, 14, 14);

    const QRect inner = card.adjusted(14, 12, -14, -12);
    QFont small = option.font;
    small.setPixelSize(12);
    painter->setFont(small);

    // First row: type and status pills, the time at the right end.
    const QString typeText = R::pick(*record, {"entity_type_label"}).isEmpty()
                                 ? R::typeLabel(R::entityTypeOf(*record).isEmpty() ? QStringLiteral("all")
                                                                                   : R::entityTypeOf(*record))
                                 : R::pick(*record, {"entity_type_label"});
    const QString time = R::timeOf(*record);
    const int timeWidth = time.isEmpty() ? 0 : painter->fontMetrics().horizontalAdvance(time);
    int x = drawPill(painter, inner.left(), inner.top(), literal(typeText), statusTone(QStringLiteral("active")),
                     inner.right() - timeWidth - 8);
    drawPill(painter, x, inner.top(), literal(R::statusTextOf(*record)), statusTone(R::statusOf(*record)),
             inner.right() - timeWidth - 8);
    if (!time.isEmpty()) {
        painter->setPen(QColor(0x86, 0x90, 0x9C));
        painter->drawText(QRect(inner.right() - timeWidth, inner.top(), timeWidth, 20), Qt::AlignVCenter | Qt::AlignRight,
                          time);
    }

    // Title and summary.
    QFont titleFont = option.font;
    titleFont.setPixelSize(15);
    titleFont.setBold(true);
    painter->setFont(titleFont);
    painter->setPen(QColor(0x1F, 0x23, 0x29));
    const QFontMetrics titleMetrics = painter->fontMetrics();
    painter->drawText(QRect(inner.left(), inner.top() + 26, inner.width(), titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(R::titleOf(*record), Qt::ElideRight, inner.width()));
    const QString summary = R::summaryOf(*record);
    painter->setFont(small);
    if (!summary.isEmpty()) {
        painter->setPen(QColor(0x86, 0x90, 0x9C));
        painter->drawText(QRect(inner.left(), inner.top() + 50, inner.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(summary, Qt::ElideRight, inner.width()));
    }

    // Meta pills: operator, source, entity id.
    const QString operatorType = R::pick(*record, {"operator_type"}).toLower();
    const QString operatorLabel = firstNonEmptyText({R::pick(*record, {"operator_type_label"}),
                                                     R::operatorTypeLabel(operatorType)},
                                                    EmptyTexts::blank);
    QStringList operatorParts{literal(operatorLabel)};
    if (const QString name = R::operatorNameOf(*record); !name.isEmpty())
        operatorParts << name;
    const int metaTop = inner.bottom() - 20;
    x = drawPill(painter, inner.left(), metaTop, operatorParts.join(QStringLiteral(" · ")), operatorTone(operatorType),
                 inner.right());
    const QString source = firstNonEmptyText({R::pick(*record, {"client_source_label"}),
                                              R::sourceLabel(R::pick(*record, {"client_source", "source"}))},
                                             EmptyTexts::blank);
    if (!source.isEmpty())
        x = drawPill(painter, x, metaTop, literal(source), operatorTone(QString()), inner.right());
    if (const QString id = R::pick(*record, {"entity_id", "target_id", "biz_id"}); !id.isEmpty())
        drawPill(painter, x, metaTop, QStringLiteral("ID ") + id, operatorTone(QString()), inner.right());
    painter->restore();
}
