#include "support/shown_texts.h"

#include "core/localization/composed_sentence.h"
#include "core/widgets/i18n_text.h"
#include "desktop/widgets/desktop_data_table.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QGraphicsEffect>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>

#include <climits>
#include <cmath>
#include <optional>

namespace {
namespace shown_texts {

// One text item as the painter got it: its characters, where its baseline starts and how wide it is, where its
// ink lies and whether the painter's clip cuts into that ink (all in the device's coordinates).
struct TextItem {
    QString text;
    QPointF at;
    qreal width = 0;
    QRectF ink;
    QRectF clip; // the painter's clip around the ink, null when none
};

// Draws nothing and keeps every text item. It claims every feature, so the painter hands it texts as texts
// rather than turning them into paths or pictures first. It follows the painter's clip (as rectangles: the
// bounds of a clip path or region), so that a text cut by its own drawing rectangle is known.
class RecordingEngine : public QPaintEngine
{
public:
    RecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &state) override
    {
        const QPaintEngine::DirtyFlags dirty = state.state();
        if (dirty & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
        if (dirty & QPaintEngine::DirtyClipEnabled)
            m_clipEnabled = state.isClipEnabled();
        if (dirty & QPaintEngine::DirtyClipRegion)
            clip(state.clipOperation(), m_transform.map(state.clipRegion()).boundingRect());
        if (dirty & QPaintEngine::DirtyClipPath)
            clip(state.clipOperation(), m_transform.map(state.clipPath()).boundingRect());
    }
    void drawTextItem(const QPointF &at, const QTextItem &item) override
    {
        if (item.text().isEmpty())
            return;
        // The ink of the glyphs, not the line's box: a line box a little taller than its rectangle loses nothing.
        const QRectF ink = m_transform.mapRect(QFontMetricsF(item.font()).tightBoundingRect(item.text()).translated(at));
        const QRectF clip = m_clipEnabled && m_clip ? *m_clip : QRectF();
        m_items.append({item.text(), m_transform.map(at), item.width() * m_transform.m11(), ink, clip});
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawRects(const QRectF *, int) override {}
    void drawRects(const QRect *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawLines(const QLine *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawEllipse(const QRect &) override {}
    void drawPoints(const QPointF *, int) override {}
    void drawPoints(const QPoint *, int) override {}
    Type type() const override { return QPaintEngine::User; }

    QList<TextItem> take()
    {
        m_transform = QTransform();
        m_clip.reset();
        m_clipEnabled = true;
        return std::exchange(m_items, {});
    }

private:
    void clip(Qt::ClipOperation operation, const QRectF &area)
    {
        if (operation == Qt::NoClip)
            m_clip.reset();
        else if (operation == Qt::IntersectClip && m_clip)
            m_clip = *m_clip & area;
        else
            m_clip = area;
    }

    QList<TextItem> m_items;
    QTransform m_transform;
    std::optional<QRectF> m_clip;
    bool m_clipEnabled = true;
};

class RecordingDevice : public QPaintDevice
{
public:
    void setSize(const QSize &size) { m_size = size; }
    QPaintEngine *paintEngine() const override { return &m_engine; }
    RecordingEngine &engine() { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    mutable RecordingEngine m_engine;
    QSize m_size;
};

// Items that continue one another on one baseline become one text (a text is split into items at every
// change of script or direction), with the ink of all of them.
QList<TextItem> joinLines(const QList<TextItem> &items)
{
    QList<TextItem> lines;
    const TextItem *previous = nullptr;
    for (const TextItem &item : items) {
        const bool continues = previous && std::abs(previous->at.y() - item.at.y()) < 0.5
                               && std::abs(previous->at.x() + previous->width - item.at.x()) < 1.0;
        if (continues) {
            TextItem &line = lines.last();
            line.text += item.text;
            line.ink |= item.ink;
            if (!item.clip.isNull())
                line.clip = line.clip.isNull() ? item.clip : line.clip & item.clip;
        } else {
            lines.append(item);
        }
        previous = &item;
    }
    return lines;
}

QString plainLabelText(const QLabel *label)
{
    const QString text = label->text();
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// The table's view port and heading are read from the model, not painted.
const DesktopDataTable *tableOfPart(const QWidget *widget)
{
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        if (auto *table = qobject_cast<const DesktopDataTable *>(at))
            return table;
        if (at->isWindow())
            break;
    }
    return nullptr;
}

void readTable(DesktopDataTable *table, QList<ShownText> &out)
{
    QAbstractItemModel *model = table->model();
    const int columnCount = std::max<int>(table->columns().size(), model ? model->columnCount() : 0);
    for (int column = 0; column < columnCount; ++column) {
        const QString label = column < table->columns().size()
                                  ? table->columns().at(column).label
                                  : (model ? model->headerData(column, Qt::Horizontal).toString() : QString());
        if (!label.isEmpty())
            out.append({table->translate(label), ShownText::Source::tableHeading, table});
    }
    if (!model || table->bodyState() != DesktopDataTable::BodyState::rows)
        return;
    QTableView *view = table->view();
    const int first = std::max(0, view->rowAt(0));
    int last = view->rowAt(view->viewport()->height() - 1);
    if (last < 0)
        last = model->rowCount() - 1;
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            const QVariant actions = index.data(DesktopDataTable::ActionsRole);
            if (actions.canConvert<QList<DesktopChipSpec>>()) {
                for (const DesktopChipSpec &chip : actions.value<QList<DesktopChipSpec>>())
                    out.append({table->translate(chip.label), ShownText::Source::tableAction, table});
            }
            const QString text = table->cellText(index);
            if (!text.isEmpty())
                out.append({text, ShownText::Source::tableCell, table, index.data(DesktopDataTable::ShopTextRole).toBool()});
        }
    }
}

void readWidget(QWidget *widget, RecordingDevice &device, QList<ShownText> &out)
{
    if (!widget->toolTip().isEmpty())
        out.append({widget->toolTip(), ShownText::Source::toolTip, widget});

    if (auto *table = qobject_cast<DesktopDataTable *>(widget)) {
        readTable(table, out);
    } else if (tableOfPart(widget)) {
        return; // read with its table
    }
    // A text box's view port draws what the box holds, read above as the box's contents.
    if (auto *box = qobject_cast<QAbstractScrollArea *>(widget->parentWidget());
        box && box->viewport() == widget && (qobject_cast<QTextEdit *>(box) || qobject_cast<QPlainTextEdit *>(box)))
        return;
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        const QString text = plainLabelText(label);
        if (!text.isEmpty())
            out.append({text, ShownText::Source::label, widget});
        return;
    }
    if (auto *edit = qobject_cast<QTextEdit *>(widget)) {
        out.append({edit->toPlainText(), ShownText::Source::textBox, widget});
        out.append({edit->placeholderText(), ShownText::Source::placeholder, widget});
        return;
    }
    if (auto *edit = qobject_cast<QPlainTextEdit *>(widget)) {
        out.append({edit->toPlainText(), ShownText::Source::textBox, widget});
        out.append({edit->placeholderText(), ShownText::Source::placeholder, widget});
        return;
    }
    if (auto *line = qobject_cast<QLineEdit *>(widget); line && !line->text().isEmpty())
        out.append({line->placeholderText(), ShownText::Source::placeholder, widget});
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        out.append({combo->placeholderText(), ShownText::Source::placeholder, widget});
        for (int i = 0; i < combo->count(); ++i)
            out.append({combo->itemText(i), ShownText::Source::item, widget});
    }

    // What the widget paints itself, its children left out. A graphics effect would paint it into a picture
    // first, so it is turned off for the recording.
    QGraphicsEffect *effect = widget->graphicsEffect();
    const bool effectOn = effect && effect->isEnabled();
    if (effectOn)
        effect->setEnabled(false);
    device.setSize(widget->size().expandedTo(QSize(1, 1)));
    widget->render(&device, QPoint(), QRegion(), {});
    if (effectOn)
        effect->setEnabled(true);
    // A line box draws what it holds (what a reply or the user put there); an empty one draws its hint instead.
    const auto *lineBox = qobject_cast<const QLineEdit *>(widget);
    const ShownText::Source paintedAs
        = lineBox && !lineBox->text().isEmpty() ? ShownText::Source::textBox : ShownText::Source::painted;
    for (const TextItem &line : joinLines(device.engine().take()))
        out.append({line.text, paintedAs, widget, false, false, line.ink, line.clip});
}

// The shop's words a label's composed sentence names (a record's name in a question: its parts that are not the
// client's words); empty for any other label.
QStringList composedShopParts(const QWidget *widget)
{
    QStringList named;
    const auto *text = qobject_cast<const Text *>(widget);
    if (!text || text->span())
        return named;
    if (const std::optional<ComposedSentence> composed = composedSentence(text->sourceText()))
        for (const ComposedSentence::Part &part : composed->parts)
            if (!part.clientWords && !part.text.isEmpty())
                named << part.text;
    return named;
}

bool holdsShopRun(const TextSpan &span)
{
    return span.shop || std::any_of(span.children.begin(), span.children.end(), holdsShopRun);
}

void readTree(QWidget *widget, RecordingDevice &device, QList<ShownText> &out)
{
    if (widget->size().isEmpty())
        return;
    const qsizetype first = out.size();
    readWidget(widget, device, out);
    if (showsShopText(widget)) {
        // A label shows the shop's text whole; what the widget paints, its items, hint and tool tip lay the
        // shop's texts out with the client's words.
        const std::optional<QStringList> named = paintedShopTexts(widget);
        for (qsizetype i = first; i < out.size(); ++i) {
            out[i].shop = true;
            out[i].mixed = out[i].source != ShownText::Source::label;
            if (out[i].mixed)
                out[i].paintedShopTexts = named;
        }
    } else if (const auto *text = qobject_cast<const Text *>(widget); text && text->span() && holdsShopRun(*text->span())) {
        for (qsizetype i = first; i < out.size(); ++i)
            out[i].mixed = out[i].source == ShownText::Source::label;
    } else if (const QStringList named = composedShopParts(widget); !named.isEmpty()) {
        for (qsizetype i = first; i < out.size(); ++i)
            if (out[i].source == ShownText::Source::label) {
                out[i].mixed = true;
                out[i].paintedShopTexts = named;
            }
    }
    for (QObject *child : widget->children()) {
        auto *part = qobject_cast<QWidget *>(child);
        if (part && !part->isWindow() && part->isVisible())
            readTree(part, device, out);
    }
}

} // namespace shown_texts
} // namespace

QList<QRectF> paintedTextInk(QWidget *widget)
{
    QList<QRectF> ink;
    if (!widget || widget->size().isEmpty())
        return ink;
    shown_texts::RecordingDevice device;
    device.setSize(widget->size());
    widget->render(&device, QPoint(), QRegion(), {});
    for (const shown_texts::TextItem &item : device.engine().take())
        ink << item.ink;
    return ink;
}

QList<ShownText> shownTexts(QWidget *window)
{
    QList<ShownText> out;
    if (!window || !window->isVisible())
        return out;
    if (!window->windowTitle().isEmpty())
        out.append({window->windowTitle(), ShownText::Source::windowTitle, window});
    shown_texts::RecordingDevice device;
    shown_texts::readTree(window, device, out);
    out.removeIf([](const ShownText &text) { return text.text.trimmed().isEmpty(); });
    return out;
}

QString sourceName(ShownText::Source source)
{
    switch (source) {
    case ShownText::Source::painted:
        return QStringLiteral("painted");
    case ShownText::Source::label:
        return QStringLiteral("label");
    case ShownText::Source::textBox:
        return QStringLiteral("text box");
    case ShownText::Source::toolTip:
        return QStringLiteral("tool tip");
    case ShownText::Source::placeholder:
        return QStringLiteral("hint");
    case ShownText::Source::item:
        return QStringLiteral("item");
    case ShownText::Source::windowTitle:
        return QStringLiteral("window title");
    case ShownText::Source::tableHeading:
        return QStringLiteral("table heading");
    case ShownText::Source::tableCell:
        return QStringLiteral("table cell");
    case ShownText::Source::tableAction:
        return QStringLiteral("row action");
    }
    return {};
}

QString describeWidget(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("(gone)");
    const auto name = [](const QWidget *w) {
        QString text = QString::fromLatin1(w->metaObject()->className());
        if (!w->objectName().isEmpty())
            text += u'#' + w->objectName();
        return text;
    };
    QStringList parts{name(widget)};
    // The nearest two named ancestors and the window tell where it stands.
    int named = 0;
    for (const QWidget *at = widget->parentWidget(); at; at = at->parentWidget()) {
        if (at->isWindow()) {
            parts.prepend(name(at));
            break;
        }
        if (!at->objectName().isEmpty() && named < 2) {
            parts.prepend(name(at));
            ++named;
        }
    }
    return parts.join(QStringLiteral(" > "));
}
