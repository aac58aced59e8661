// The two-pane category picker of smart stock-in: the shop's brands (main categories) on the left, the models of
// the highlighted brand on the right, one search field over both. A press on a model closes it with the choice;
// "关闭" or a press outside closes it without one. The filter rules are plain functions.
#pragma once

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class QWidget;

namespace smart_entry {

// A brand's model entries in leaf form; a brand without children is its own single entry. Entries without an id
// and later repeats of an id are dropped.
boost::json::array pickerSubCategories(const boost::json::object &brand);
bool pickerMatchesKeyword(const QString &keyword, const boost::json::object &item, const QString &extra = {});
// Brands that match themselves or through one of their models.
boost::json::array filterCategoryPickerMains(const boost::json::array &mains, const QString &keyword);
// All models of a brand that matches itself, else those that match with the brand's name.
boost::json::array filterCategoryPickerSubs(const boost::json::object &main, const QString &keyword);
// The brand of the page's selection (by parent name, else by model id), else 0; -1 for no brands.
int initialMainCategoryIndex(const boost::json::array &mains, const QString &selectedParentName,
                             const QString &selectedCategoryId);

} // namespace smart_entry

struct SmartEntryCategoryChoice {
    boost::json::object main;
    boost::json::object sub;
};

// What the picker's add tiles and edit mode change. Unset `save` and `remove`: no maintenance (no tiles, no edit
// mode). The two prompts default to the picker's own dialogs; tests answer them.
struct SmartEntryCategoryPickerMaintenance {
    // (record, editing, isSubCategory, name, brand) -> the saved record, or none (the owner showed why).
    std::function<QCoro::Task<std::optional<boost::json::object>>(boost::json::object, bool, bool, QString,
                                                                  boost::json::object)>
        save;
    // (id, isSubCategory) -> true once deleted.
    std::function<QCoro::Task<bool>(QString, bool)> remove;
    // The brands to show after a change, read anew from the owner.
    std::function<boost::json::array()> reloadMains;
    // (initial name, title, brand name or empty) -> the trimmed name, or none.
    std::function<QCoro::Task<std::optional<QString>>(QWidget *over, QString, QString, QString)> askName;
    // (question) -> true for "确定删除".
    std::function<QCoro::Task<bool>(QWidget *over, QString)> confirmDelete;
};

struct SmartEntryCategoryPickerOptions {
    boost::json::array mains;
    QString selectedParentName;
    QString selectedCategoryId;
    std::chrono::milliseconds searchDelay{180};
    SmartEntryCategoryPickerMaintenance maintenance;
};

// The name dialog of the add and edit actions: "所属品牌：" and the brand when given, a field of at most 20
// characters labelled "名称", "取消" and "保存". The trimmed name, or none when cancelled or left blank.
QCoro::Task<std::optional<QString>> showSmartEntryCategoryNameInput(QWidget *over, QString initialName, QString title,
                                                                    QString parentName);

// Modal over the page's window; 0.72 x its width (640..920) by 0.82 x its height (520..760).
QCoro::Task<std::optional<SmartEntryCategoryChoice>> showSmartEntryCategoryPicker(QWidget *page,
                                                                                   SmartEntryCategoryPickerOptions options);
