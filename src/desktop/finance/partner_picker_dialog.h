// The frame the customer and supplier pickers share: a dialog that pages through the store's partners as the
// list is scrolled, filters the loaded rows locally as the user types (each row's search text prepared once),
// offers "新增并选择", and closes with the chosen row. What differs (endpoint, texts, ordering, the row, the
// result record) comes from the picker's configuration.
#pragma once

#include "core/lists/debouncer.h"
#include "core/network/response_parser.h"
#include "core/product/search_matcher.h"
#include "core/utils/json_value.h"
#include "desktop/finance/partner_form.h"
#include "desktop/shell/desktop_barrier_dialog.h"

#include <QHash>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class PagedListLoader;
class QScrollArea;
class QVBoxLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class Text;

// The prepared search texts of a list of rows: one haystack per row, made when the rows arrive (a row seen
// before under the same id keeps its haystack) and reused on every keystroke.
class PartnerSearchIndex
{
public:
    using Values = std::function<json::array(const json::object &)>;
    using Key = std::function<QString(const json::object &)>;

    PartnerSearchIndex(Values values, Key key);
    void setRows(const json::array &rows);
    // The rows that match `query` (all of them for a blank one), in their order.
    std::vector<int> filter(const QString &query) const;
    int size() const { return int(m_rows.size()); }

private:
    SearchHaystack haystackOf(const json::object &row);

    Values m_values;
    Key m_key;
    std::vector<SearchHaystack> m_rows;
    QHash<QString, SearchHaystack> m_cache; // by id; emptied when it grows past 4000
};

struct PartnerPickerConfig {
    QString objectName;
    QString title;
    QString searchHint;
    QString emptyText;
    QString footerKey;       // the sentence row of the footer, "sentence.customers"
    QString footerPattern;   // its Chinese, "共 {count} 位客户"
    QString loadAction;      // "加载客户"
    QString invalidToast;    // a row without a name
    int pageSize = 20;
    // The card in a window of a given size; none: the window less 120 each way, kept within 420 to 640.
    DesktopBarrierDialog::SizeRule size;
    // The store's active partners, `pageSize` a page: the first page always afresh, later ones from the read
    // cache for `laterPagesCache`; `shareFirstPage`: the first page joins an identical read in flight.
    QString endpoint;
    std::chrono::milliseconds laterPagesCache{0};
    bool shareFirstPage = true;
    ResponseParser::Keys listKeys;
    std::vector<std::string_view> idKeys;
    std::function<void(json::array &)> sort; // optional: the order of the whole list after each page
    // The members a search looks in.
    std::vector<std::string_view> searchKeys;
    std::function<QString(const json::object &)> idOf;
    std::function<QString(const json::object &)> nameOf;
    std::function<QWidget *(const json::object &, QWidget *parent)> buildRow;
    // The add form; the record to choose, or none when it was closed.
    std::function<QCoro::Task<std::optional<json::object>>(QWidget *parent)> addAndSelect;
    // What the picker closes with for a chosen row.
    std::function<json::object(const json::object &)> result;
};

class PartnerPickerDialog : public DesktopBarrierDialog
{
public:
    PartnerPickerDialog(QWidget *parent, PartnerPickerConfig config);
    ~PartnerPickerDialog() override;

    QCoro::Task<void> load(bool reset);
    void setSearchText(const QString &text);
    // Chooses `row`: ignored once a row was chosen; a row without a name is refused with a toast.
    void select(const json::object &row);
    QCoro::Task<void> addAndSelect();

    const json::array &items() const { return m_items; }
    json::array visibleItems();
    bool isLoading() const { return m_loading; }
    bool isLoadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_hasMore; }
    const QString &query() const { return m_query; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<json::object> &chosen() const { return m_chosen; }
    QString tr(const QString &zh) const;

private:
    void refresh();
    void rebuildRows();
    void onScroll(int value);

    PartnerPickerConfig m_config;
    PagedListLoader *m_loader = nullptr;
    PartnerSearchIndex m_index;
    Debouncer *m_searchDebounce = nullptr;
    QString m_typed;
    QString m_query;
    json::array m_items;
    bool m_loading = true;
    bool m_loadingMore = false;
    bool m_hasMore = true;
    bool m_selecting = false;
    std::optional<QString> m_error;
    std::optional<json::object> m_chosen;
    quint64 m_generation = 0;
    QString m_storeId;
    int m_visibleCount = 0;

    QLineEdit *m_search = nullptr;
    QToolButton *m_clear = nullptr;
    QPushButton *m_addButton = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    Text *m_footer = nullptr;
};

// Opens the picker and completes with the chosen record, or none when it was closed without a choice.
QCoro::Task<std::optional<json::object>> runPartnerPicker(QWidget *parent, PartnerPickerConfig config);

// ---- "新增并选择" ----------------------------------------------------------------------------------------------

// The add form of a picker, saved with `partnerFormBody` and made into the record the picker chooses.
struct PartnerAddConfig {
    PartnerFormSpec form;
    QString nameMissing; // the toast for a blank name
    QString endpoint;
    PartnerBodyShape body;
    bool blankImages = false; // an empty `images` list after the notes
    QLatin1StringView refreshFlag; // marked once saved, for the screens that list these partners
    QString failureAction;         // the failure toast's action: "保存客户"
    // Buttons beside "保存并选择", made for the form ("粘贴识别").
    std::function<QList<QWidget *>(const PartnerForm &)> extraActions;
    // The record to choose, from the reply and the body that was sent.
    std::function<json::object(const json::object &reply, const json::object &sent)> chosen;
};

// Opens the add form over the picker `parent`; completes with the record to choose, or none when the form was
// closed.
QCoro::Task<std::optional<json::object>> addPartnerAndSelect(QWidget *parent, PartnerAddConfig config);

// The saved record's text of `key`, else the text sent under it.
json::value savedOrSent(const json::object &saved, const json::object &sent, std::string_view key);
