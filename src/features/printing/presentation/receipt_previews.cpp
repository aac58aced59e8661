#include "features/printing/presentation/receipt_previews.h"

#include "core/images/barcode_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {
namespace receipt_previews {

struct Ink {
    QPainter &painter;
    QStringList &shown;

    // Draws `text` in `box` at `px` logical pixels, cut with an ellipsis after `maxLines` lines.
    void text(const QRectF &box, const QString &text, double px, int weight, const QColor &color,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, int maxLines = 1, bool mono = false)
    {
        shown << text;
        QFont font;
        if (mono)
            font.setFamily(QStringLiteral("monospace"));
        font.setPixelSize(std::max(1, int(std::round(px))));
        font.setWeight(QFont::Weight(weight));
        painter.setFont(font);
        painter.setPen(color);
        const QFontMetricsF metrics(font);
        QString body = text;
        if (maxLines <= 1) {
            body = metrics.elidedText(text, Qt::ElideRight, box.width());
            painter.drawText(box, int(align | Qt::TextSingleLine), body);
            return;
        }
        // Wrap, and end the last allowed line with an ellipsis when the text goes on.
        QStringList lines;
        QTextLayout layout(text, font);
        layout.beginLayout();
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(box.width());
            if (lines.size() == maxLines - 1) {
                lines << metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, box.width());
                break;
            }
            lines << text.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        painter.drawText(box, int(align | Qt::TextWordWrap), lines.join(QLatin1Char('\n')));
    }
};

const QColor rule(0x4B, 0x55, 0x63);

} // namespace receipt_previews
} // namespace

ThermalTicketPreview::ThermalTicketPreview(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("thermalTicketPreview"));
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
    m_t = std::move(translate);
    update();
}

QString InvoiceTicketPreview::qrValue() const
{
    return m_data.scanCode.isEmpty() ? QStringLiteral("0") : m_data.scanCode;
}

QStringList InvoiceTicketPreview::shownTexts() const
{
    if (m_shown.isEmpty()) {
        QImage scratch(logicalSize, QImage::Format_RGB32);
        const_cast<InvoiceTicketPreview *>(this)->render(&scratch);
    }
    return m_shown;
}

void InvoiceTicketPreview::paintEvent(QPaintEvent *)
{
    using receipt_previews::rule;
    const auto t = [this](const char *key) { return m_t ? m_t(QString::fromLatin1(key)) : QString(); };
    const auto orDash = [](const QString &value) { return value.trimmed().isEmpty() ? QStringLiteral("-") : value; };
    const ReceiptData &d = m_data;
    const QString customer = d.customerName.isEmpty() ? t("receiptPrintPage.fallbacks.walkIn") : d.customerName;
    const QString store = d.storeName.isEmpty() ? t("receiptPrintPage.preview.storeFallback") : d.storeName;
    const QString order = d.orderNo.isEmpty() ? QStringLiteral("-") : d.orderNo;
    const QString signer = d.operatorName.isEmpty() ? QStringLiteral("______") : d.operatorName;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(width() / double(logicalSize.width()), height() / double(logicalSize.height()));
    m_shown.clear();
    receipt_previews::Ink ink{painter, m_shown};
    const QColor ink374(0x37, 0x41, 0x51), ink111(0x11, 0x18, 0x27), grey(0x6B, 0x72, 0x80);

    // Frame.
    painter.fillRect(QRectF(0, 0, 700, 408), Qt::white);
    painter.setPen(QPen(ink374, 2));
    painter.drawRoundedRect(QRectF(1, 1, 698, 406), 3, 3);

    // Head row: order on both sides, the title with its double rule and the seal in the middle.
    ink.text({10, 8, 110, 18}, QStringLiteral("No"), 14, 400, grey);
    ink.text({10, 27, 110, 25}, order, 14, 400, ink374, Qt::AlignLeft | Qt::AlignTop, 2);
    ink.text({120, 10, 450, 28}, t("receiptPrintPage.invoice.docTitle"), 24, 800, ink111, Qt::AlignCenter);
    painter.fillRect(QRectF(245, 41, 200, 2), rule);
    painter.fillRect(QRectF(245, 46, 200, 1), rule);
    QFont titleFont;
    titleFont.setPixelSize(24);
    titleFont.setWeight(QFont::ExtraBold);
    const double titleWidth = std::min(430.0, QFontMetricsF(titleFont).horizontalAdvance(t("receiptPrintPage.invoice.docTitle")));
    painter.save();
    painter.translate(345 + titleWidth / 2 + 20, 15);
    painter.rotate(-0.24 * 180 / M_PI);
    painter.setBrush(QColor(0xFE, 0xF2, 0xF2, 0x40));
    painter.setPen(QPen(QColor(0xDC, 0x26, 0x26, 0xB8), 2));
    painter.drawEllipse(QPointF(0, 0), 17, 17);
    ink.text({-18, -9, 36, 18}, t("receiptPrintPage.invoice.sealText"), 11, 800, QColor(0xDC, 0x26, 0x26, 0xE0),
             Qt::AlignCenter);
    painter.restore();
    ink.text({560, 8, 130, 18}, QStringLiteral("No"), 14, 700, ink374, Qt::AlignRight | Qt::AlignVCenter);
    ink.text({560, 27, 130, 18}, order, 14, 400, ink111, Qt::AlignRight | Qt::AlignVCenter);
    ink.text({520, 46, 170, 16}, t("receiptPrintPage.invoice.issueDate") + orDash(d.saleDate), 12, 400, grey,
             Qt::AlignRight | Qt::AlignVCenter);

    // Table: 56 .. 352, bands and rows stacked.
    const double left = 10, right = 690, top = 56, bottom = 352;
    const double fixed = 28 + 36 + 28 + 26;
    const double flexUnit = (bottom - top - fixed) / 46.0;
    const double buyerH = 22 * flexUnit, sellerH = 24 * flexUnit;
    painter.setPen(QPen(rule, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(left, top, right - left, bottom - top));

    const auto vLabel = [&](double y, double h, const QString &text) {
        painter.fillRect(QRectF(left, y, 28, h), QColor(0xF3, 0xF4, 0xF6));
        painter.setPen(QPen(rule, 1));
        painter.drawLine(QPointF(left + 28, y), QPointF(left + 28, y + h));
        painter.save();
        painter.translate(left + 14, y + h / 2);
        painter.rotate(-90);
        ink.text({-h / 2, -10, h, 20}, text, 11, 700, ink374, Qt::AlignCenter);
        painter.restore();
    };
    const auto field = [&](double x, double y, double w, const QString &label, const QString &value, bool mono) {
        ink.text({x, y, 44, 18}, label, 12, 400, grey);
        ink.text({x + 46, y, w - 46, 18}, orDash(value), mono ? 11.5 : 12, 400, ink111,
                 Qt::AlignLeft | Qt::AlignVCenter, 1, mono);
    };
    const auto hline = [&](double y) {
        painter.setPen(QPen(rule, 1));
        painter.drawLine(QPointF(left, y), QPointF(right, y));
    };

    // Buyer band.
    double y = top;
    vLabel(y, buyerH, t("receiptPrintPage.invoice.buyer"));
    const double fieldsW = right - left - 28 - 96;
    const double rowGap = buyerH / 3;
    field(left + 34, y + rowGap * 0 + (rowGap - 18) / 2, fieldsW - 12, t("receiptPrintPage.invoice.name"), customer,
          false);
    field(left + 34, y + rowGap * 1 + (rowGap - 18) / 2, fieldsW - 12, t("receiptPrintPage.invoice.phone"),
          d.customerPhone, false);
    field(left + 34, y + rowGap * 2 + (rowGap - 18) / 2, fieldsW - 12, QStringLiteral("IMEI/SN"), d.imei, true);
    painter.setPen(QPen(rule, 1));
    painter.drawLine(QPointF(right - 96, y), QPointF(right - 96, y + buyerH));
    ink.text({right - 92, y + 4, 88, 16}, t("receiptPrintPage.invoice.remark"), 11, 700, grey, Qt::AlignCenter);
    ink.text({right - 92, y + 22, 88, 30}, orDash(d.paymentLabel), 11, 400, ink374, Qt::AlignHCenter | Qt::AlignTop, 2);
    if (!d.creditText.isEmpty())
        ink.text({right - 92, y + 54, 88, 16}, d.creditText, 11, 400, QColor(0xDC, 0x26, 0x26), Qt::AlignCenter);
    y += buyerH;
    hline(y);

    // Column heads, item row, total row.
    const double flexes[] = {28, 24, 10, 10, 14, 14};
    const auto row = [&](double h, const QStringList &cells, bool head, int strongFrom, bool total) {
        if (head)
            painter.fillRect(QRectF(left + 0.5, y + 0.5, right - left - 1, h - 1), QColor(0xF3, 0xF4, 0xF6, 0xF2));
        double x = left;
        for (int i = 0; i < 6; ++i) {
            const double w = (right - left) * flexes[i] / 100.0;
            const bool strong = head || (strongFrom >= 0 && i >= strongFrom) || (total && i == 0);
            const double px = total && i == 0 ? 12 : 11;
            ink.text({x + 2, y, w - 4, h}, cells.value(i), px, strong ? 700 : 500, ink111, Qt::AlignCenter,
                     head ? 1 : 2);
            x += w;
            if (i < 5) {
                painter.setPen(QPen(rule, 1));
                painter.drawLine(QPointF(x, y), QPointF(x, y + h));
            }
        }
        y += h;
        hline(y);
    };
    row(28,
        {t("receiptPrintPage.invoice.colNameShort"), t("receiptPrintPage.invoice.colSpec"),
         t("receiptPrintPage.invoice.colUnit"), t("receiptPrintPage.invoice.colQty"),
         t("receiptPrintPage.invoice.colPrice"), t("receiptPrintPage.invoice.colAmount")},
        true, -1, false);
    row(36,
        {orDash(d.productName), orDash(d.specText), t("receiptPrintPage.invoice.unitPiece"),
         QString::number(d.quantity), QStringLiteral("¥") + d.unitPrice, QStringLiteral("¥") + d.amount},
        false, 5, false);
    row(28, {t("receiptPrintPage.invoice.total"), {}, {}, QString::number(d.quantity), {}, QStringLiteral("¥") + d.amount},
        false, 5, true);

    // Amount in words.
    const QString words = t("receiptPrintPage.invoice.amountWords");
    ink.text({left + 6, y, 130, 26}, words, 12, 400, grey);
    ink.text({left + 140, y, 360, 26}, orDash(d.amountInWords), 12, 600, ink111);
    ink.text({right - 186, y, 180, 26}, t("receiptPrintPage.invoice.amountNum") + QStringLiteral("¥") + d.amount, 12,
             700, ink111, Qt::AlignRight | Qt::AlignVCenter);
    y += 26;
    hline(y);

    // Seller band with the QR code.
    vLabel(y, sellerH, t("receiptPrintPage.invoice.seller"));
    const double sellerFieldsW = right - left - 28 - 88;
    const double sellerGap = sellerH / 3;
    field(left + 34, y + (sellerGap - 18) / 2, sellerFieldsW - 12, t("receiptPrintPage.invoice.name"), store, false);
    field(left + 34, y + sellerGap + (sellerGap - 18) / 2, sellerFieldsW - 12,
          t("receiptPrintPage.fields.operator") + QStringLiteral("："), d.operatorName, false);
    field(left + 34, y + sellerGap * 2 + (sellerGap - 18) / 2, sellerFieldsW - 12,
          t("receiptPrintPage.fields.time") + QStringLiteral("："), d.saleTime, false);
    painter.setPen(QPen(rule, 1));
    painter.drawLine(QPointF(right - 88, y), QPointF(right - 88, y + sellerH));
    const QRectF qrBox(right - 88 + 12, y + (sellerH - 64) / 2, 64, 64);
    painter.setPen(QPen(QColor(0xE5, 0xE7, 0xEB), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(qrBox, 3, 3);
    const QImage qr = BarcodeImages::qrCode(qrValue(), 240, 0);
    if (!qr.isNull())
        painter.drawImage(qrBox.adjusted(2, 2, -2, -2), qr);

    // Signatures and the closing lines.
    const double signY = bottom + 4;
    ink.text({10, signY, 226, 18}, t("receiptPrintPage.invoice.payee") + signer, 12, 400, rule);
    ink.text({236, signY, 228, 18}, t("receiptPrintPage.invoice.checker") + QStringLiteral("______"), 12, 400, rule,
             Qt::AlignCenter);
    ink.text({464, signY, 226, 18}, t("receiptPrintPage.invoice.drawer") + signer, 12, 400, rule,
             Qt::AlignRight | Qt::AlignVCenter);
    ink.text({10, signY + 20, 680, 14}, t("receiptPrintPage.preview.brand"), 11, 400, QColor(0x9C, 0xA3, 0xAF));
    ink.text({10, signY + 34, 680, 13}, t("receiptPrintPage.invoice.notTaxNote"), 10, 400, QColor(0xEF, 0x44, 0x44));
}
