// The shop poster for one audience (customer or peer) in three designs the user pages through, with the
// shop's mini-program QR code drawn in, saved as a 1500 x 2400 PNG to the album or shared. Two forms: a dialog
// over the main window (showShopPosterDialog) and a full page (route "/pkg-tools/shop-poster/shop-poster").
// The page shows its own English texts when the app's language is English, its Chinese ones otherwise.
//
// The QR code: the address from ShopQrCodeService (20 s), the picture from the image disk cache, else a
// direct download (20 s); one automatic forced retry after a failure, then the retry state in the QR box.
#pragma once

#include "features/shop/presentation/shop_poster_canvas.h"

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class ShopPosterDots;
class ShopPosterPager;
class StubShareMediaService;

class ShopPosterPage : public QWidget
{
    Q_OBJECT
public:
    // `windowWidth` sizes the posters (0: the width of the window the page sits in when it shows).
    ShopPosterPage(boost::json::object arguments, bool dialog, int windowWidth = 0, QWidget *parent = nullptr);
    ~ShopPosterPage() override;

    // The preview width W: clamp(0.78 x window, 280, 360) in the dialog, clamp(0.82 x window, 300, 370) as a page.
    static int previewWidth(int windowWidth, bool dialog);
    // The text trimmed, every run of characters other than ASCII letters, digits, "_" and "-" made one "_";
    // "shop" when nothing is left.
    static QString safeFilePart(const QString &text);

    // Where QR picture bytes come from (tests feed bytes; null restores the disk cache and the download).
    using QrBytesLoader = std::function<QCoro::Task<QByteArray>(QString url)>;
    static void setQrBytesLoaderForTesting(QrBytesLoader loader);

    int currentIndex() const { return m_index; }
    int posterWidth() const { return m_width; }
    QString qrUrl() const { return m_qrUrl; }
    bool qrReady() const { return m_qrReady; }
    QString qrError() const { return m_qrError; }
    QString busyAction() const { return m_busy; }
    ShopPosterCanvas *canvas(int index) const;

    // Pages to design `index` (clamped): animated once the pager is on screen, else at once.
    void goToPoster(int index);
    ShopPosterPager *pager() const { return m_pager; }
    // The current design as a PNG file in the temporary folder ("shop_poster_<user>_<ms>.png").
    QCoro::Task<QString> captureCurrentPosterFile();

Q_SIGNALS:
    void closeRequested();
    void qrSettled();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> loadQrCode(bool forceRefresh);
    QCoro::Task<QByteArray> downloadQrImageBytes(QString url);
    void retryQrCode();
    QCoro::Task<void> savePoster();
    QCoro::Task<void> sharePosterToFriend();
    QCoro::Task<void> sharePosterToTimeline();
    void setBusy(const QString &action);
    void showIndex(int index);
    void refreshContent();
    void refreshTexts();
    QString tr2(const char *chinese, const char *english) const;
    // The shop's name from the arguments, else the default name in the page's language.
    QString shopName() const;
    bool isEnglish() const;
    void showToast(const QString &text);
    QString posterActionError(std::exception_ptr error, const QString &english, const QString &chinese) const;

    boost::json::object m_arguments;
    bool m_dialog;
    int m_windowWidth;
    int m_width = 360;
    QString m_userId;
    QString m_shareType;
    QString m_shareToken;
    QString m_shopName;
    QString m_ownerName;
    QString m_phone;
    QString m_address;
    QString m_storefront;

    int m_index = 0;
    QString m_qrUrl;
    QByteArray m_qrBytes;
    QImage m_qrImage;
    QString m_qrFile;
    bool m_qrLoading = true;
    bool m_qrReady = false;
    bool m_autoRetryUsed = false;
    QString m_busy;
    QString m_qrError;
    int m_generation = 0;
    bool m_started = false;
    const QObject *m_boundScope = nullptr;
    QImage m_storefrontImage;

    QLabel *m_title = nullptr;
    ShopPosterPager *m_pager = nullptr;
    ShopPosterCanvas *m_canvases[3] = {};
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    ShopPosterDots *m_dots = nullptr;
    QPushButton *m_friend = nullptr;
    QPushButton *m_moments = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
    std::unique_ptr<StubShareMediaService> m_share;
};
