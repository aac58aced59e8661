// One shop poster design, painted on the 650 x 1040-unit canvas at the preview width W (one unit is W / 650
// logical pixels, so the widget is W x 1.6 W). Template 0 is the third design, 1 the classic one, 2 the
// alternative (dark) one. The canvas only paints what it is given; the poster page owns the data, the QR
// code state and the storefront picture. A press on the QR box in its error state asks for a retry.
#pragma once

#include "core/widgets/fitted_text.h"

#include <QImage>
#include <QString>
#include <QWidget>

struct ShopPosterContent {
    QString shopName;
    QString ownerName;
    QString phone;
    QString address;
    bool peer = false;
    bool english = false;
    enum class Qr { loading, error, ready } qr = Qr::loading;
    QImage qrImage;          // the decoded code when ready
    QImage storefrontImage;  // the shop's picture; null: the drawn default storefront
    bool hasStorefrontUrl = false;
};

// The texts a design laid out for the current content and width, in drawing order, and the heights it measured
// on the way; kept between repaints.
struct ShopPosterLaidTexts {
    QList<FittedText> texts;
    QList<double> heights;
};

class ShopPosterCanvas : public QWidget
{
    Q_OBJECT
public:
    ShopPosterCanvas(int templateIndex, QWidget *parent = nullptr);

    int templateIndex() const { return m_template; }
    void setPosterWidth(int width);
    int posterWidth() const { return m_width; }
    void setContent(const ShopPosterContent &content);
    const ShopPosterContent &content() const { return m_content; }

    QSize sizeHint() const override;
    // The QR box in logical pixels (for tests and the retry press).
    QRectF qrBoxRect() const;
    // Every text the design draws with the current content, in drawing order and in canvas units (650 x 1040):
    // each in its box inside its frame, shrunk to three quarters of its size before it is cut.
    QList<FittedText> texts() const;

    static QString text(bool english, const char *chinese, const char *englishText);
    // The poster's own stand-in for a shop without a name.
    static QString standInShopName(bool english);

Q_SIGNALS:
    void retryRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // Paints the design; the texts it laid out.
    const QList<FittedText> &paintPoster(QPainter &painter) const;

    int m_template;
    int m_width = 360;
    ShopPosterContent m_content;
    mutable ShopPosterLaidTexts m_laid;
};
