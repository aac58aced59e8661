// Fixture tables made of the telling rows of the dictionaries, so the translator is tested independently of the
// data files.
#pragma once

#include "core/localization/translation_catalog.h"

#include <memory>

// Builds a new catalog on each call, so tests share no state. Several keys stand in more than one
// table with different texts, and the text returned shows which table won.
inline std::shared_ptr<TranslationCatalog> fixtureCatalog()
{
    TranslationTables t;
    // common.gotIt and financeListPage.tabs.income have other wording in zhFull, so the two
    // Chinese tables can be told apart.
    t.zhCore = {{"common.cancel", "取消"}, {"common.gotIt", "我知道了"}, {"about.currentVersion", "当前 v{version}"},
                {"lang.zh", "中文"}, {"lang.en", "英文"}, {"lang.ug", "维吾尔文"}, {"common.currencyYuan", "元"},
                {"financeListPage.tabs.income", "入账"}, {"privacy.consent.agree", "同意"}};
    t.ugCore = {{"common.cancel", "بىكار قىلىش"}, {"about.currentVersion", "نۆۋەتتىكى v{version}"},
                {"lang.zh", "خەنزۇچە"}, {"lang.en", "ئىنگلىزچە"}, {"lang.ug", "ئۇيغۇرچە"},
                {"common.currencyYuan", " يۈەن"}, {"privacy.consent.agree", "قوشۇلۇش"}};
    // stocktakePage.title has no Uyghur row and xianyuPage.title no English one, which gives each
    // language a gap to fall back from.
    t.zhFull = {{"common.gotIt", "知道了"}, {"financeListPage.tabs.income", "收入"}, {"common.copy", "复制"},
                {"stocktakePage.title", "库存盘点"}, {"xianyuPage.title", "闲鱼"},
                {"financeListPage.date.monthSuffix", "月"}, {"langName.zh", "中文"}};
    // The empty monthSuffix is a row that exists with an empty text, a different case from a
    // missing row. langName.en stands in this table alone.
    t.enFull = {{"common.send", "Send"}, {"langName.en", "English"}, {"common.copy", "Copy"},
                {"stocktakePage.title", "Stocktake"}, {"financeListPage.date.monthSuffix", ""},
                {"common.currencyYuan", "¥"}, {"langName.zh", "Chinese"}, {"common.cancel", "Cancel (full)"}};
    t.ugFull = {{"common.copy", "كۆچۈرۈش"}, {"xianyuPage.title", "شيەنيۈ"}, {"langName.zh", "خەنزۇچە"},
                {"common.cancel", "shadowed by the Uyghur core"}};
    t.enOverrides = {{"about.currentVersion", "Current v{version}"}, {"common.cancel", "Cancel"}};
    t.primaryEnglishLiterals = {{"取消", "Cancel"}, {"在库", "In Stock"}, {"确认", "Confirm"}};
    // 取消 is also in the primary table with another text, so the order of the two literal tables
    // shows.
    t.secondaryEnglishLiterals = {{"中文", "Chinese"}, {"维吾尔文", "Uyghur"}, {"英文", "英文"}, {"供", "供"},
                                  {"取消", "Cancel (secondary)"}, {"（选填）", "(选填)"}};
    t.primaryUyghurLiterals = {{"关闭", "تاقاش"}, {"取消", "بىكار قىلىش"}};
    t.secondaryUyghurLiterals = {{"供", "T"}, {" 至 ", " - "}, {"（选填）", "（تاللاشچان）"},
                                 {"{count}张上传失败", "{count} دانە يۈكلەش مەغلۇپ بولدى"},
                                 {"关闭", "shadowed by the primary table"}};
    // The tables are moved into the catalog, so t must not be read after this.
    return std::make_shared<TranslationCatalog>(std::move(t));
}
