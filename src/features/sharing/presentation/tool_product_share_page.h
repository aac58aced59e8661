// Sharing one product, or a whole store, as a card, a text and pictures (route
// "/pkg-tools/product-share/product-share"). The record comes from the preferences key "shareProductData" (read
// once and removed) or from the `productData` argument; a product is refreshed from its detail when that has
// at least as many pictures. "复制商品文案并保存图片" copies the text and saves every picture to the album; with
// `autoShare` "1" the card is captured and shared once after the first frame (WeChat is unavailable, so the
// file goes to the desktop's share). Pictures of web addresses are downloaded into the temporary folder as
// "share_<ms><ext>" within 20 s; local sources must lie in the allowed folders (see displayImage).
#pragma once

#include "features/sharing/presentation/tool_product_share_data.h"

#include <QVariantMap>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QFrame;
class QGridLayout;
class QLabel;
class QNetworkAccessManager;
class QPushButton;
class QVBoxLayout;
class StubShareMediaService;

class ToolProductSharePage : public QWidget
{
    Q_OBJECT
public:
    explicit ToolProductSharePage(QVariantMap arguments, QWidget *parent = nullptr);
    ~ToolProductSharePage() override;

    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    const ProductShare::Derived &derived() const { return m_data; }
    QWidget *card() const;

    // What the card shows for one picture value of the record (resolveImageSource): a web address as it is; a
    // local file only where isAllowedLocalImagePath allows it, else nothing; anything else a media key or path of
    // the backend (AppImageUrl::resolveMediaUrl). An empty answer drops the value.
    static QString displayImage(const QString &image);

    // The picture of a web address saved as "share_<ms><ext>" in the temporary folder, or an allowed existing
    // local file; nullopt when there is none.
    QCoro::Task<std::optional<QString>> resolveFile(QString source);
    QCoro::Task<void> copyAndSave();
    QCoro::Task<bool> saveSingleImage(QString source, bool silent);
    QCoro::Task<void> sharePoster();

Q_SIGNALS:
    void loaded();
    void actionFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> loadPayload();
    QCoro::Task<void> hydrateFromDetail(QString productId, boost::json::object record);
    QCoro::Task<int> saveImages();
    QCoro::Task<std::optional<QString>> captureShareCardFile();
    void apply(ProductShare::Derived derived);
    // Derives the card, its lines and its text from `record` in the language of the moment and shows them.
    void showRecord(boost::json::object record);
    // The texts in the language just switched to: the card is derived again from the same record.
    void retranslate();
    void maybeAutoShare();
    void rebuildCard();
    void refreshAction();
    void toast(const QString &text);
    QString label(const QString &key, const QString &chinese) const;

    QVariantMap m_arguments;
    ProductShare::Derived m_data;
    // The record the card was derived from; the fixed sample stands in when nothing was handed over, and is
    // the client's own words rather than the shop's.
    boost::json::object m_source;
    bool m_sample = false;
    bool m_loading = true;
    bool m_busy = false;
    bool m_autoShareTaken = false;
    bool m_started = false;
    std::shared_ptr<QNetworkAccessManager> m_http;
    std::unique_ptr<StubShareMediaService> m_share;

    QLabel *m_title = nullptr;
    QLabel *m_spinner = nullptr;
    QWidget *m_body = nullptr;
    QFrame *m_card = nullptr;
    QVBoxLayout *m_cardLayout = nullptr;
    QPushButton *m_action = nullptr;
};
