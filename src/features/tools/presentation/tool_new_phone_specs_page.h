// The new-phone spec chooser a shared link opens (route "/pkg-tools/new-phone-specs/new-phone-specs", public): the
// model's pictures, its retail price range (and the peer range for those allowed), the matching units to pick
// from, the detail pictures, and four shop actions - to the shop, share, the shop's WeChat service QR code and
// call the shop. The two actions that read the shop's record send no login token unless the visitor is the
// shop's own user.
#pragma once

#include "features/tools/presentation/tool_new_phone_specs_page_data.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;
class StubShareMediaService;
class SwipePager;

class ToolNewPhoneSpecsPage : public QWidget
{
    Q_OBJECT
public:
    explicit ToolNewPhoneSpecsPage(QVariantMap arguments, QWidget *parent = nullptr);
    ~ToolNewPhoneSpecsPage() override;

    const NewPhoneSpecsState &state() const { return m_state; }
    int imageIndex() const { return m_imageIndex; }
    void selectItem(int matchedIndex);
    // Turns the picture pager to `index` (kept within the pictures).
    void showImage(int index);

    void goShopHome();
    QCoro::Task<void> contactStore();
    QCoro::Task<void> showWechatQr();
    QCoro::Task<void> shareGroup();
    QString shareText() const;

    // Replaces the share service (tests).
    void setShareServiceForTesting(std::unique_ptr<StubShareMediaService> service);

private:
    void retranslate();
    QCoro::Task<boost::json::object> readStoreRecord();
    void rebuild();
    QWidget *imageSection();
    QWidget *infoCard();
    QWidget *matchedCard();
    QWidget *detailCard();
    QWidget *actionBar();
    void toast(const QString &text);

    QString m_adminBase;
    NewPhoneSpecsState m_state;
    int m_imageIndex = 0;
    std::unique_ptr<StubShareMediaService> m_share;
    QVBoxLayout *m_contentLayout = nullptr;
    QWidget *m_content = nullptr;
    QPointer<SwipePager> m_pager;
    QPointer<QLabel> m_counter;
    QList<QPair<QPushButton *, QString>> m_actionButtons;
};
