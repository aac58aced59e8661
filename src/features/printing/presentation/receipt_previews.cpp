#include "features/printing/presentation/receipt_previews.h"

#include "core/widgets/i18n_text.h"
#include "core/images/barcode_images.h"

#include <QPainter>

#include <cmath>

namespace {
namespace receipt_previews {

const QColor rule(0x4B, 0x55, 0x63);
const QColor ink374(0x37, 0x41, 0x51);
const QColor ink111(0x11, 0x18, 0x27);
const QColor grey(0x6B, 0x72, 0x80);
constexpr double smallestPx = 10;    // the sheet's smallest type, its closing note
constexpr double smallestSealPx = 7; // the seal's word shrinks further: its circle's size is fixed

// The sheet's geometry: the frame inside its margins, the head row, the table and its rows, the lines below.
constexpr double left = 10, right = 690, top = 8, bottom = 402;
constexpr double headBottom = 52, tableTop = 56, tableBottom = 352;
constexpr double headRow = 28, itemRow = 36, totalRow = 28, wordsRow = 26;
constexpr double sideLabel = 28, remarkColumn = 96, qrColumn = 88;
constexpr double flexUnit = (tableBottom - tableTop - headRow - itemRow - totalRow - wordsRow) / 46.0;
constexpr double buyerHeight = 22 * flexUnit, sellerHeight = 24 * flexUnit;
constexpr double flexes[] = {28, 24, 10, 10, 14, 14};
// The seal's circle, 17 px round with its 2 px ring, turned a little: how far it reaches from its centre, the
// gap it keeps to the title's last letter, and the room the title leaves for it.
constexpr double sealRadius = 17, sealReach = 22, sealGap = 3, sealRoom = sealGap + 2 * sealReach;

// Whether `text` is written in a script whose letters join (Arabic, as Uyghur is written, and its kin): spacing
// its letters apart would break them into their separate forms.
bool lettersJoin(const QString &text)
{
    for (const QChar c : text) {
        switch (c.script()) {
        case QChar::Script_Arabic:
        case QChar::Script_Syriac:
        case QChar::Script_Mongolian:
        case QChar::Script_Nko:
        case QChar::Script_Mandaic:
        case QChar::Script_Adlam:
            return true;
        default:
            break;
        }
    }
    return false;
}

// Lays the texts out, each in its box within its frame, in the coordinates the painter is turned to.
class Sheet
{
public:
    QList<InvoiceSheetText> texts;
    QTransform turn; // from the coordinates of the next texts onto the sheet
    QString role;    // of the next texts
    double smallest = smallestPx;

    void text(const QRectF &frame, const QRectF &box, const QString &text, double px, int weight, const QColor &color,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, int maxLines = 1, bool mono = false,
              double letterSpacing = 0)
    {
        FittedTextStyle style;
        if (mono)
            style.font.setFamilies({QStringLiteral("monospace"), style.font.family()});
        style.font.setWeight(QFont::Weight(weight));
        if (letterSpacing > 0 && !lettersJoin(text))
            style.font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
        style.px = px;
        style.smallestPx = smallest;
        style.maxLines = maxLines;
        style.lineHeight = 1.15;
        style.align = align;
        InvoiceSheetText placed{role, fitText(text, box, style), color, turn};
        placed.fitted.frame = frame;
        texts.append(std::move(placed));
    }

    // The natural width of `text` at `px`, so that a label takes what it needs and its value the rest.
    static double widthOf(const QString &text, double px, int weight)
    {
        QFont font = fittedTextFont(QFont(), px);
        font.setWeight(QFont::Weight(weight));
        return fittedTextWidth(font, text) + 1;
    }

    // A label and its value on one row of a band's box: the label as wide as it needs (up to two fifths of the
    // row), a 2 px gap, the value filling the rest on up to two lines.
    void field(const QRectF &row, const QString &label, const QString &value, bool mono)
    {
        const double labelWidth = std::min(widthOf(label, 12, 400), row.width() * 0.4);
        text(row, QRectF(row.left(), row.top(), labelWidth, row.height()), label, 12, 400, grey);
        text(row, QRectF(row.left() + labelWidth + 2, row.top(), row.width() - labelWidth - 2, row.height()), value,
             mono ? 11.5 : 12, 400, ink111, Qt::AlignLeft | Qt::AlignVCenter, 2, mono);
    }

    // The side label of a band, turned a quarter counter-clockwise in its 28 px column.
    void sideText(double y, double height, const QString &label)
    {
        const QTransform saved = turn;
        turn = QTransform().translate(left + sideLabel / 2, y + height / 2).rotate(-90);
        const QRectF local(-height / 2, -sideLabel / 2, height, sideLabel);
        text(local, local.adjusted(2, 4, -2, -4), label, 11, 700, ink374, Qt::AlignCenter);
        turn = saved;
    }

    // A row of the six table cells; `strongFrom` makes the cells from that index bold.
    void cells(double y, double height, const QStringList &values, bool head, int strongFrom, bool total)
    {
        double x = left;
        for (int i = 0; i < 6; ++i) {
            const double width = (right - left) * flexes[i] / 100.0;
            const bool strong = head || (strongFrom >= 0 && i >= strongFrom) || (total && i == 0);
            const double px = total && i == 0 ? 12 : 11;
            const QRectF cell(x, y, width, height);
            text(cell, cell.adjusted(2, 1, -2, -1), values.value(i), px, strong ? 700 : 500, ink111, Qt::AlignCenter,
                 head ? 1 : 2);
            x += width;
        }
    }
};

} // namespace receipt_previews
} // namespace

QList<InvoiceSheetText> layoutInvoiceSheet(const ReceiptData &d, const ReceiptTranslate &translate)
{
    using namespace receipt_previews;
    const auto t = [&translate](const char *key) { return translate ? translate(QString::fromLatin1(key)) : QString(); };
    const auto orDash = [](const QString &value) { return value.trimmed().isEmpty() ? QStringLiteral("-") : value; };
    const QString customer = d.customerName.isEmpty() ? t("receiptPrintPage.fallbacks.walkIn") : d.customerName;
    const QString store = d.storeName.isEmpty() ? t("receiptPrintPage.preview.storeFallback") : d.storeName;
    const QString order = d.orderNo.isEmpty() ? QStringLiteral("-") : d.orderNo;
    const QString signer = d.operatorName.isEmpty() ? QStringLiteral("______") : d.operatorName;
    Sheet sheet;

    // Head row: the order on both sides, the title in the middle; each block keeps to its part of the row.
    const QRectF leftBlock(left, top, 110, headBottom - top);
    sheet.text(leftBlock, {left, top, 110, 15}, QStringLiteral("No"), 14, 400, grey);
    sheet.text(leftBlock, {left, top + 16, 110, headBottom - top - 16}, order, 14, 400, ink374,
               Qt::AlignLeft | Qt::AlignTop, 2);
    // The title in the middle of its block, with room on either side for the seal, which stands just after the
    // title's last letter: a longer title shrinks rather than run under the seal.
    const QRectF titleBlock(left + 110, top, 350, 32);
    sheet.text(titleBlock, titleBlock.adjusted(sealRoom, 2, -sealRoom, 0), t("receiptPrintPage.invoice.docTitle"), 24,
               800, ink111, Qt::AlignCenter, 1, false, 2);
    // The seal: its text in the circle, turned with it.
    const double titleEnd = sheet.texts.constLast().fitted.ink().right();
    sheet.turn = QTransform().translate(titleEnd + sealGap + sealReach, top + 22).rotate(-0.24 * 180 / M_PI);
    sheet.role = QStringLiteral("seal");
    sheet.smallest = smallestSealPx;
    sheet.text({-18, -18, 36, 36}, {-16, -8, 32, 16}, t("receiptPrintPage.invoice.sealText"), 11, 800,
               QColor(0xDC, 0x26, 0x26, 0xE0), Qt::AlignCenter);
    sheet.turn = QTransform();
    sheet.role.clear();
    sheet.smallest = smallestPx;
    const QRectF rightBlock(right - 200, top, 200, headBottom - top);
    sheet.text(rightBlock, {right - 130, top, 130, 14}, QStringLiteral("No"), 14, 700, ink374,
               Qt::AlignRight | Qt::AlignVCenter);
    sheet.text(rightBlock, {right - 130, top + 15, 130, 14}, order, 14, 400, ink111, Qt::AlignRight | Qt::AlignVCenter);
    sheet.text(rightBlock, {right - 200, top + 30, 200, headBottom - top - 30},
               t("receiptPrintPage.invoice.issueDate") + orDash(d.saleDate), 12, 400, grey,
               Qt::AlignRight | Qt::AlignVCenter);

    // Buyer band: side label, three fields, and the remark column.
    double y = tableTop;
    sheet.sideText(y, buyerHeight, t("receiptPrintPage.invoice.buyer"));
    const QRectF buyerFields(left + sideLabel + 6, y + 2, right - remarkColumn - left - sideLabel - 12, buyerHeight - 4);
    const double buyerRow = buyerFields.height() / 3;
    sheet.field({buyerFields.left(), buyerFields.top(), buyerFields.width(), buyerRow}, t("receiptPrintPage.invoice.name"),
                customer, false);
    sheet.field({buyerFields.left(), buyerFields.top() + buyerRow, buyerFields.width(), buyerRow},
                t("receiptPrintPage.invoice.phone"), d.customerPhone, false);
    sheet.field({buyerFields.left(), buyerFields.top() + 2 * buyerRow, buyerFields.width(), buyerRow},
                QStringLiteral("IMEI/SN"), d.imei, true);
    const QRectF remark(right - remarkColumn + 4, y + 2, remarkColumn - 8, buyerHeight - 4);
    const bool credit = !d.creditText.isEmpty();
    const double remarkBlock = 14 + 2 + 28 + (credit ? 14 : 0);
    const double remarkTop = remark.top() + (remark.height() - remarkBlock) / 2;
    sheet.text(remark, {remark.left(), remarkTop, remark.width(), 14}, t("receiptPrintPage.invoice.remark"), 11, 700,
               grey, Qt::AlignCenter);
    sheet.text(remark, {remark.left(), remarkTop + 16, remark.width(), 28}, orDash(d.paymentLabel), 11, 400, ink374,
               Qt::AlignHCenter | Qt::AlignTop, 2);
    if (credit)
        sheet.text(remark, {remark.left(), remarkTop + 44, remark.width(), 14}, d.creditText, 11, 400,
                   QColor(0xDC, 0x26, 0x26), Qt::AlignCenter);
    y += buyerHeight;

    // Column heads, item row, total row.
    sheet.cells(y, headRow,
                {t("receiptPrintPage.invoice.colNameShort"), t("receiptPrintPage.invoice.colSpec"),
                 t("receiptPrintPage.invoice.colUnit"), t("receiptPrintPage.invoice.colQty"),
                 t("receiptPrintPage.invoice.colPrice"), t("receiptPrintPage.invoice.colAmount")},
                true, -1, false);
    y += headRow;
    sheet.cells(y, itemRow,
                {orDash(receiptProductName(d, translate)), orDash(d.specText), t("receiptPrintPage.invoice.unitPiece"),
                 QString::number(d.quantity), QStringLiteral("¥") + d.unitPrice, QStringLiteral("¥") + d.amount},
                false, 5, false);
    y += itemRow;
    sheet.cells(y, totalRow,
                {t("receiptPrintPage.invoice.total"), {}, {}, QString::number(d.quantity), {}, QStringLiteral("¥") + d.amount},
                false, 5, true);
    y += totalRow;

    // Amount in words: its label and the figures at their own widths, the words between them.
    const QRectF wordsRowBox(left, y, right - left, wordsRow);
    const QString wordsLabel = t("receiptPrintPage.invoice.amountWords");
    const QString figures = t("receiptPrintPage.invoice.amountNum") + QStringLiteral("¥") + d.amount;
    const double wordsLabelWidth = std::min(Sheet::widthOf(wordsLabel, 12, 400), 200.0);
    const double figuresWidth = std::min(Sheet::widthOf(figures, 12, 700), 220.0);
    sheet.text(wordsRowBox, {left + 6, y, wordsLabelWidth, wordsRow}, wordsLabel, 12, 400, grey);
    sheet.text(wordsRowBox, {left + 12 + wordsLabelWidth, y, right - left - 24 - wordsLabelWidth - figuresWidth, wordsRow},
               orDash(d.amountInWords), 12, 600, ink111);
    sheet.text(wordsRowBox, {right - 6 - figuresWidth, y, figuresWidth, wordsRow}, figures, 12, 700, ink111,
               Qt::AlignRight | Qt::AlignVCenter);
    y += wordsRow;

    // Seller band: side label, three fields, the QR column.
    sheet.sideText(y, sellerHeight, t("receiptPrintPage.invoice.seller"));
    const QRectF sellerFields(left + sideLabel + 6, y + 2, right - qrColumn - left - sideLabel - 12, sellerHeight - 4);
    const double sellerRow = sellerFields.height() / 3;
    sheet.field({sellerFields.left(), sellerFields.top(), sellerFields.width(), sellerRow}, t("receiptPrintPage.invoice.name"),
                store, false);
    sheet.field({sellerFields.left(), sellerFields.top() + sellerRow, sellerFields.width(), sellerRow},
                t("receiptPrintPage.invoice.operator"), d.operatorName, false);
    sheet.field({sellerFields.left(), sellerFields.top() + 2 * sellerRow, sellerFields.width(), sellerRow},
                t("receiptPrintPage.invoice.time"), d.saleTime, false);

    // Signatures and the closing lines.
    const double third = (right - left) / 3;
    const QRectF signRow(left, tableBottom + 3, right - left, 18);
    sheet.text(signRow, {left, signRow.top(), third, 18}, t("receiptPrintPage.invoice.payee") + signer, 12, 400, rule);
    sheet.text(signRow, {left + third, signRow.top(), third, 18}, t("receiptPrintPage.invoice.checker") + QStringLiteral("______"),
               12, 400, rule, Qt::AlignCenter);
    sheet.text(signRow, {left + 2 * third, signRow.top(), third, 18}, t("receiptPrintPage.invoice.drawer") + signer, 12, 400,
               rule, Qt::AlignRight | Qt::AlignVCenter);
    const QRectF closing(left, signRow.bottom() + 1, right - left, bottom - signRow.bottom() - 1);
    sheet.text(closing, {left, closing.top(), right - left, 14}, t("receiptPrintPage.preview.brand"), 11, 400,
               QColor(0x9C, 0xA3, 0xAF));
    sheet.text(closing, {left, closing.top() + 14, right - left, closing.height() - 14},
               t("receiptPrintPage.invoice.notTaxNote"), 10, 400, QColor(0xEF, 0x44, 0x44));
    return sheet.texts;
}

ThermalTicketPreview::ThermalTicketPreview(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("thermalTicketPreview"));
    // The ticket draws the sale's goods, customer and shop as they stand among its own captions.
    markShopText(this);
}

void ThermalTicketPreview::setLayout(const ThermalReceiptLayout &layout, Qt::LayoutDirection direction,
                                     const QString &fontFamily)
{
    m_layout = layout;
    m_direction = direction;
    m_fontFamily = fontFamily;
    QStringList texts;
    for (const ReceiptTextPlacement &placement : layout.texts)
        texts << placement.text;
    setAccessibleName(texts.join(QLatin1Char('\n')));
    update();
}

void ThermalTicketPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintThermalReceipt(painter, QSizeF(size()), m_layout, m_direction, m_fontFamily);
}

InvoiceTicketPreview::InvoiceTicketPreview(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("invoiceTicketPreview"));
}

void InvoiceTicketPreview::setData(const ReceiptData &data, ReceiptTranslate translate)
{
    m_data = data;
    m_texts = layoutInvoiceSheet(data, translate);
    update();
}

QString InvoiceTicketPreview::qrValue() const
{
    return m_data.scanCode.isEmpty() ? QStringLiteral("0") : m_data.scanCode;
}

void InvoiceTicketPreview::paintEvent(QPaintEvent *)
{
    using namespace receipt_previews;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(width() / double(logicalSize.width()), height() / double(logicalSize.height()));

    // Frame.
    painter.fillRect(QRectF(0, 0, 700, 408), Qt::white);
    painter.setPen(QPen(ink374, 2));
    painter.drawRoundedRect(QRectF(1, 1, 698, 406), 3, 3);

    // The double rule under the title and the seal's circle.
    painter.fillRect(QRectF(left + 110 + 175 - 100, top + 33, 200, 2), rule);
    painter.fillRect(QRectF(left + 110 + 175 - 100, top + 38, 200, 1), rule);
    for (const InvoiceSheetText &text : m_texts) {
        if (text.role == QLatin1String("seal")) {
            painter.save();
            painter.setTransform(text.toSheet, true);
            painter.setBrush(QColor(0xFE, 0xF2, 0xF2, 0x40));
            painter.setPen(QPen(QColor(0xDC, 0x26, 0x26, 0xB8), 2));
            painter.drawEllipse(QPointF(0, 0), sealRadius, sealRadius);
            painter.restore();
        }
    }

    // Table: its border, the bands' side columns, the rows' rules and the cells' dividers.
    painter.setPen(QPen(rule, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(left, tableTop, right - left, tableBottom - tableTop));
    const auto hline = [&](double y) { painter.drawLine(QPointF(left, y), QPointF(right, y)); };
    const auto sideColumn = [&](double y, double height, double split) {
        painter.fillRect(QRectF(left + 0.5, y + 0.5, sideLabel - 0.5, height - 1), QColor(0xF3, 0xF4, 0xF6));
        painter.drawLine(QPointF(left + sideLabel, y), QPointF(left + sideLabel, y + height));
        painter.drawLine(QPointF(right - split, y), QPointF(right - split, y + height));
    };
    double y = tableTop;
    sideColumn(y, buyerHeight, remarkColumn);
    y += buyerHeight;
    hline(y);
    painter.fillRect(QRectF(left + 0.5, y + 0.5, right - left - 1, headRow - 1), QColor(0xF3, 0xF4, 0xF6, 0xF2));
    for (const double height : {headRow, itemRow, totalRow}) {
        double x = left;
        for (int i = 0; i < 5; ++i) {
            x += (right - left) * flexes[i] / 100.0;
            painter.drawLine(QPointF(x, y), QPointF(x, y + height));
        }
        y += height;
        hline(y);
    }
    y += wordsRow;
    hline(y);
    sideColumn(y, sellerHeight, qrColumn);
    const QRectF qrBox(right - qrColumn + 12, y + (sellerHeight - 64) / 2, 64, 64);
    painter.setPen(QPen(QColor(0xE5, 0xE7, 0xEB), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(qrBox, 3, 3);
    const QImage qr = BarcodeImages::qrCode(qrValue(), 240, 0);
    if (!qr.isNull())
        painter.drawImage(qrBox.adjusted(2, 2, -2, -2), qr);

    for (const InvoiceSheetText &text : m_texts) {
        painter.save();
        painter.setTransform(text.toSheet, true);
        paintFittedText(painter, text.fitted, text.color);
        painter.restore();
    }
}
