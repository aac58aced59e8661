// The two on-screen receipt forms of the receipt page, each painted at any size in its own proportions: the
// thermal ticket (the thermal receipt layout on a 400 x 640 canvas) and the invoice-style sheet (a 700 x 408
// form in the proportions of 240 x 140, with the sale's QR code). The page captures the invoice sheet for
// printing and saving; the thermal ticket prints from its own 400 x 639 rendering.
#pragma once

#include "core/widgets/fitted_text.h"
#include "features/printing/presentation/receipt_print_data.h"

#include <QColor>
#include <QTransform>
#include <QWidget>

// One text of the invoice sheet as laid out: fitted into its box (in its own coordinates, turned for the side
// labels and the seal) and mapped onto the 700 x 408 sheet by `toSheet`.
struct InvoiceSheetText {
    QString role; // "seal" for the seal's text; empty for the others
    FittedText fitted;
    QColor color;
    QTransform toSheet;
};

// Every text of the invoice sheet for `data`, in drawing order: each in its box, every box inside its frame (the
// head row's blocks, a table cell, the band it heads, the sheet), shrunk to 10 px (the sheet's smallest type)
// before anything is cut.
QList<InvoiceSheetText> layoutInvoiceSheet(const ReceiptData &data, const ReceiptTranslate &translate);

class ThermalTicketPreview : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize logicalSize{400, 640};
    explicit ThermalTicketPreview(QWidget *parent = nullptr);
    void setLayout(const ThermalReceiptLayout &layout, Qt::LayoutDirection direction, const QString &fontFamily);
    const ThermalReceiptLayout &receiptLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThermalReceiptLayout m_layout;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    QString m_fontFamily;
};

class InvoiceTicketPreview : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize logicalSize{700, 408};
    explicit InvoiceTicketPreview(QWidget *parent = nullptr);
    void setData(const ReceiptData &data, ReceiptTranslate translate);
    // Every text the sheet shows, laid out, in drawing order.
    const QList<InvoiceSheetText> &texts() const { return m_texts; }
    // What the QR code holds: the scan code, or "0".
    QString qrValue() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ReceiptData m_data;
    QList<InvoiceSheetText> m_texts;
};
