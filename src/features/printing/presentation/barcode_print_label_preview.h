// The product barcode label at screen scale, and in the same pass its layout document in millimetres. The preview
// is the print master: the page captures it at the printer's dots and sends the document with the picture, so
// both describe one label. The arrangement is computed by computeBarcodeLabel (no widget needed) and painted
// by BarcodeLabelPreview.
#pragma once

#include "core/widgets/fitted_text.h"
#include "features/printing/presentation/print_page_common.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <boost/json.hpp>

#include <optional>

const QList<PrintLabelSize> &barcodeLabelSizes();

// The per-size millimetre record of the label (30x20, 40x30, 50x30, 60x40; any other size takes 50x30's).
struct BarcodeLabelSizeRecord {
    double centerXMm, titleFontMm, contentInsetMm, separatorXMm, separatorWidthMm, barcodeXMm, barcodeWidthMm,
        barcodeHeightMm, storeFontMm;
};
BarcodeLabelSizeRecord barcodeLabelSizeRecord(int widthMm, int heightMm);

QSizeF resolveBarcodePrintPreviewSize(int heightMm, int widthMm, double availableWidth);

struct BalancedVerticalLayout {
    double titleY = 0;
    double separatorY = 0;
    std::optional<double> specY, remarkY, imeiY, barcodeY, bottomSeparatorY, storeY;
};
std::optional<BalancedVerticalLayout> resolveBalancedVerticalLayout(bool imeiShown, bool remarkShown, bool hasSpec,
                                                                    const BarcodeLabelSizeRecord &record,
                                                                    bool storeShown, double detailFontMm,
                                                                    double titleFontMm, int heightMm);
double resolveDetailFontMm(int widthMm, int heightMm, bool barcodeShown, bool remarkShown, bool hasSpec);

struct BarcodeLabelInputs {
    QString title, spec, remark, code, imei, price, storeName;
    bool showSpec = true, showRemark = true, showBarcode = true, showPrice = false, showStoreName = true;
    PrintLabelSize labelSize{QStringLiteral("50×30"), 50, 30};
    double availableWidth = 280;
    bool rtl = false;
    // False while `title` / `storeName` is the client's stand-in for a product or store the shop has not named.
    bool titleIsShops = true;
    bool storeNameIsShops = true;
    // False while `spec` is the client's example on the sample label.
    bool specIsShops = true;
    QString remarkPrefix = QStringLiteral("备注：");
    QString imeiPrefix = QStringLiteral("IMEI：");
    bool operator==(const BarcodeLabelInputs &) const = default;
};

struct BarcodeLabelText {
    QString role;
    QString text;
    QRectF box; // preview pixels
    double fontPx = 0;
    int weight = 700;
    Qt::Alignment align = Qt::AlignLeft;
    // As drawn: one line in the box, scaled down to fit it, no further than the size's smallest title font (then
    // cut with "…"; a spread spec segment, laid out at the size that fits them all, no further than that); the
    // label is its frame.
    FittedText fitted;
};

struct BarcodeLabelModel {
    QSizeF size;        // preview pixels
    double pxPerMm = 0; // the same across and down
    double titleFontMm = 0, detailFontMm = 0, specFontMm = 0;
    std::optional<BalancedVerticalLayout> vertical;
    QList<BarcodeLabelText> texts; // title, spec (whole line or segments), remark, imei, store
    QList<QRectF> separators;
    std::optional<QRectF> barcodeBox;
    QString barcodeText;
    bool barcodeValid = false;
    boost::json::object document;
};

// `translate` (may be empty) turns each text into the shown language before it is written to the document.
BarcodeLabelModel computeBarcodeLabel(const BarcodeLabelInputs &inputs,
                                      const std::function<QString(const QString &)> &translate = {});

class BarcodeLabelPreview : public QWidget
{
    Q_OBJECT
public:
    explicit BarcodeLabelPreview(QWidget *parent = nullptr);
    // Lays the label out again only when the inputs changed (each new layout is reported once).
    void setInputs(const BarcodeLabelInputs &inputs);
    const BarcodeLabelModel &model() const { return m_model; }

Q_SIGNALS:
    // The document of each layout pass; the page keeps the last one for the next print.
    void layoutChanged(const boost::json::object &document);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<BarcodeLabelInputs> m_inputs;
    BarcodeLabelModel m_model;
};
