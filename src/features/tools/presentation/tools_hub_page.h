// One page for the small tools of "/pkg-tools/" routes without a page of their own, chosen by substrings of the
// route path: the shop-poster link (also for product-share routes), the barcode-print aid (a product by id and the
// print log), the store's attribute rows (list, add, delete; the list reloads when pulled down from its top, or
// on F5) and quick notes kept on the device under
// "cache_note_list_v1" ({"notes": [{text, time}], "ts"}). Any other path shows a short placeholder.
#pragma once

#include <QVariantMap>
#include <QWidget>
#include <boost/json/object.hpp>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class ToolsHubPage : public QWidget
{
    Q_OBJECT
public:
    enum class Tool { notes, specs, barcode, poster, placeholder };

    ToolsHubPage(QString routePath, QVariantMap arguments, QWidget *parent = nullptr);

    // "条码打印", "新机规格", "门店便签", "海报模板", "商品分享" or "工具中心", by the first substring found.
    static QString titleFor(const QString &routePath);
    static Tool toolFor(const QString &routePath);
    // URI-decoded JSON of an object, else plain JSON of an object, else empty.
    static boost::json::object decodePayloadMap(const QString &text);

    Tool tool() const { return m_tool; }
    QString status() const { return m_status; }
    bool isBusy() const { return m_busy; }
    const boost::json::array &notes() const { return m_notes; }
    const QList<boost::json::object> &specs() const { return m_specs; }
    const boost::json::object &product() const { return m_product; }

    QCoro::Task<void> generatePoster();
    QCoro::Task<void> loadProductForPrint();
    QCoro::Task<void> recordPrint();
    QCoro::Task<void> loadSpecs();
    // The reload a pull on the attribute list asks for; the list shows it is loading until it ends.
    QCoro::Task<void> refreshSpecsByPull();
    QCoro::Task<void> addSpec();
    QCoro::Task<void> deleteSpec(QString id);
    void addNote(const QString &text);
    void deleteNote(int index);

Q_SIGNALS:
    void changed();

private:
    void retranslate();
    void hydrateNotes();
    void saveNotes();
    void setBusy(bool busy);
    void setStatus(const QString &status);
    void rebuild();
    QWidget *posterBody();
    QWidget *barcodeBody();
    QWidget *specBody();
    QWidget *noteBody();
    QWidget *placeholderBody();

    QString m_routePath;
    QVariantMap m_arguments;
    Tool m_tool;
    QString m_status;
    bool m_busy = false;
    bool m_pullRefreshing = false;
    boost::json::array m_notes;
    QList<boost::json::object> m_specs;
    boost::json::object m_product;

    QVBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_body = nullptr;
    QLineEdit *m_noteInput = nullptr;
    QLineEdit *m_brand = nullptr;
    QLineEdit *m_model = nullptr;
    QLineEdit *m_specName = nullptr;
    QLineEdit *m_specValue = nullptr;
    QLineEdit *m_productId = nullptr;
    QLabel *m_title = nullptr;
};
