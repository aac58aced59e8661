/*
 * Finds the catalogue row meant by a typed brand and model, offers that row's colours and
 * capacities, and compares typed values with option lists. catalog() parses the text table once;
 * findModel() turns brand and model into compact needles and returns the first row in table order
 * that passes its brand and pattern tests. The resolving, compatibility and de-duplication
 * functions never read the catalogue: they work on the lists passed in and share the same memory,
 * capacity and colour keys. The only shared state is function-local statics, built on first use
 * and constant afterwards.
 */
#include "core/product/model_spec_catalog.h"

#include "core/utils/ecma_regex.h"
#include "core/product/product_display.h"

#include <QRegularExpression>
#include <QSet>

#include <vector>

namespace {
namespace model_spec_catalog {

// One catalogue row, written as '|'-separated lists so the table reads as data.
struct CatalogRowText {
    // Read with fromLatin1, as is the brand, so both columns must stay plain ASCII; the other text
    // columns are read as UTF-8.
    const char *id;
    // Must be a key of brandAliasesOf() and brandWords(). With an unknown brand the alias list is
    // empty, so the row never gets a brand hit, and a strict row could then never be returned.
    const char *brand; // "apple", "huawei", "honor", "xiaomi", "redmi", "oppo", "vivo", "iqoo", "samsung", "oneplus"
    bool strict;       // recognised only when the brand is recognised too
    // Must be written as compactModelText() writes its result, lower case and without blanks,
    // because the search is case-sensitive. A full-width plus is not folded into "+", which is why
    // some rows list both spellings.
    const char *modelPatterns; // compact model names (see compactModelText)
    // fieldDefaults() offers this column for apple rows without memory combinations; when the
    // memories column is filled, that one is offered instead.
    const char *storages;      // capacities in the order offered
    // A row may leave this and its neighbours empty, as oppo_a6_plus does: the model is then
    // known, but no storage or colour is suggested for it.
    const char *memories;      // RAM+storage combinations; none for Apple
    const char *colors;
};

// Order matters: a lookup returns the first row that matches.
const CatalogRowText catalogRows[] = {
    {"iphone_18_pro_max", "apple", true, "iphone18promax|18promax", "256GB|512GB|1TB|2TB", "", "黑色|银色|冰川蓝色|勃艮第酒红色"},
    {"iphone_18_pro", "apple", true, "iphone18pro|18pro", "256GB|512GB|1TB", "", "黑色|银色|冰川蓝色|勃艮第酒红色"},
    {"iphone_duo", "apple", false, "iphoneduo", "256GB|512GB|1TB", "", "黑色|白色"},
    {"iphone_18", "apple", false, "iphone18", "256GB|512GB", "", "黑色|白色|浅蓝色|浅绿色"},
    {"iphone_17_pro_max", "apple", true, "iphone17promax|17promax", "256GB|512GB|1TB|2TB", "", "银色|宇宙橙色|深蓝色"},
    {"iphone_17_pro", "apple", true, "iphone17pro|17pro", "256GB|512GB|1TB", "", "银色|宇宙橙色|深蓝色"},
    {"iphone_air", "apple", true, "iphoneair|iphone17air|17air", "256GB|512GB|1TB", "", "天蓝色|浅金色|云白色|深空黑色"},
    {"iphone_17", "apple", false, "iphone17", "256GB|512GB", "", "薰衣草紫色|青雾蓝色|鼠尾草绿色|白色|黑色"},
    {"iphone_17e", "apple", true, "iphone17e|17e", "256GB|512GB", "", "黑色|白色|粉色"},
    {"iphone_16_pro_max", "apple", true, "iphone16promax|16promax", "256GB|512GB|1TB", "", "沙漠色钛金属|原色钛金属|白色钛金属|黑色钛金属"},
    {"iphone_16_pro", "apple", true, "iphone16pro|16pro", "128GB|256GB|512GB|1TB", "", "沙漠色钛金属|原色钛金属|白色钛金属|黑色钛金属"},
    {"iphone_16_plus", "apple", true, "iphone16plus|16plus", "128GB|256GB|512GB", "", "群青色|深青色|粉色|白色|黑色"},
    {"iphone_16e", "apple", true, "iphone16e|16e", "128GB|256GB|512GB", "", "黑色|白色"},
    {"iphone_16", "apple", false, "iphone16", "128GB|256GB|512GB", "", "群青色|深青色|粉色|白色|黑色"},
    {"iphone_15_pro_max", "apple", true, "iphone15promax|15promax", "256GB|512GB|1TB", "", "原色钛金属|蓝色钛金属|白色钛金属|黑色钛金属"},
    {"iphone_15_pro", "apple", true, "iphone15pro|15pro", "128GB|256GB|512GB|1TB", "", "原色钛金属|蓝色钛金属|白色钛金属|黑色钛金属"},
    {"iphone_15_plus", "apple", true, "iphone15plus|15plus", "128GB|256GB|512GB", "", "粉色|黄色|绿色|蓝色|黑色"},
    {"iphone_15", "apple", false, "iphone15", "128GB|256GB|512GB", "", "粉色|黄色|绿色|蓝色|黑色"},
    {"iphone_14_pro_max", "apple", true, "iphone14promax|14promax", "128GB|256GB|512GB|1TB", "", "暗紫色|金色|银色|深空黑色"},
    {"iphone_14_pro", "apple", true, "iphone14pro|14pro", "128GB|256GB|512GB|1TB", "", "暗紫色|金色|银色|深空黑色"},
    {"iphone_14_plus", "apple", true, "iphone14plus|14plus", "128GB|256GB|512GB", "", "蓝色|紫色|黄色|午夜色|星光色|红色"},
    {"iphone_14", "apple", false, "iphone14", "128GB|256GB|512GB", "", "蓝色|紫色|黄色|午夜色|星光色|红色"},
    {"iphone_13_pro_max", "apple", true, "iphone13promax|13promax", "128GB|256GB|512GB|1TB", "", "远峰蓝色|苍岭绿色|金色|银色|石墨色"},
    {"iphone_13_pro", "apple", true, "iphone13pro|13pro", "128GB|256GB|512GB|1TB", "", "远峰蓝色|苍岭绿色|金色|银色|石墨色"},
    {"iphone_13", "apple", false, "iphone13mini|iphone13|13mini", "128GB|256GB|512GB", "", "粉色|蓝色|午夜色|星光色|红色|绿色"},
    {"iphone_12_pro_max", "apple", true, "iphone12promax|12promax", "128GB|256GB|512GB", "", "海蓝色|金色|银色|石墨色"},
    {"iphone_12_pro", "apple", true, "iphone12pro|12pro", "128GB|256GB|512GB", "", "海蓝色|金色|银色|石墨色"},
    {"iphone_12", "apple", false, "iphone12mini|iphone12|12mini", "64GB|128GB|256GB", "", "紫色|蓝色|绿色|红色|白色|黑色"},
    {"iphone_11_pro_max", "apple", true, "iphone11promax|11promax", "64GB|256GB|512GB", "", "暗夜绿色|金色|银色|深空灰色"},
    {"iphone_11_pro", "apple", true, "iphone11pro|11pro", "64GB|256GB|512GB", "", "暗夜绿色|金色|银色|深空灰色"},
    {"iphone_11", "apple", false, "iphone11", "64GB|128GB|256GB", "", "紫色|黄色|绿色|黑色|白色|红色"},
    {"iphone_se", "apple", true, "iphonese|iphonese3|iphonese2", "64GB|128GB|256GB", "", "星光色|午夜色|红色"},
    {"huawei_mate90_rs", "huawei", false, "mate90rs|mate90非凡大师", "1TB|2TB", "24G+1TB|24G+2TB", "玄黑|瑞红|皓白"},
    {"huawei_mate90_pro_max", "huawei", false, "mate90promax", "512GB|1TB", "16G+512G|16G+1TB", "曜石黑|雪域白|深海蓝|云杉绿"},
    {"huawei_mate90_pro", "huawei", false, "mate90pro", "256GB|512GB|1TB", "12G+256G|12G+512G|12G+1TB", "曜石黑|雪域白|深海蓝|云杉绿"},
    {"huawei_mate90", "huawei", false, "mate90", "256GB|512GB|1TB", "12G+256G|12G+512G|12G+1TB", "曜石黑|雪域白|深海蓝|云杉绿"},
    {"huawei_mate_xt2", "huawei", false, "matext2", "256GB|512GB|1TB", "16G+256G|16G+512G|16G+1TB", "玄黑|瑞红|皓白"},
    {"huawei_pura_x_view", "huawei", false, "puraxview", "256GB|512GB", "12G+256G|12G+512G", "曜石黑|雪域白|星河蓝"},
    {"huawei_mate80_rs", "huawei", false, "mate80rs|mate80非凡大师", "512GB|1TB", "20G+512G|20G+1TB", "玄黑|瑞红|皓白"},
    {"huawei_mate80_pro_max", "huawei", false, "mate80promax", "512GB|1TB", "16G+512G|16G+1TB", "曜石黑|雪域白|天青蓝|暖阳金"},
    {"huawei_mate80_pro_plus", "huawei", false, "mate80pro+|mate80proplus|mate80pro＋", "512GB|1TB|2TB", "16G+512G|16G+1TB|24G+1TB|24G+2TB", "极光青|极昼金|极夜黑|极地银"},
    {"huawei_mate80_pro", "huawei", false, "mate80pro", "256GB|512GB|1TB", "12G+256G|12G+512G|16G+1TB", "曜石黑|雪域白|天青蓝|暖阳金"},
    {"huawei_mate80", "huawei", false, "mate80", "256GB|512GB", "12G+256G|12G+512G", "曜石黑|雪域白|天青蓝|暖阳金"},
    {"huawei_pura90_pro_max", "huawei", false, "pura90promax", "512GB|1TB", "16G+512G|16G+1TB", "羽砂黑|羽砂白|樱语粉|冰晶蓝"},
    {"huawei_pura90_pro", "huawei", false, "pura90pro", "256GB|512GB|1TB", "12G+256G|12G+512G|16G+1TB", "羽砂黑|羽砂白|樱语粉|冰晶蓝"},
    {"huawei_pura90", "huawei", false, "pura90", "256GB|512GB", "12G+256G|12G+512G", "羽砂黑|羽砂白|樱语粉|冰晶蓝"},
    {"huawei_pura80_ultra", "huawei", false, "pura80ultra|pura80u", "512GB|1TB", "16G+512G|16G+1TB", "曜金黑|璨白"},
    {"huawei_pura80_pro_plus", "huawei", false, "pura80pro+|pura80proplus|pura80pro＋", "512GB|1TB", "16G+512G|16G+1TB", "曜石黑|雪域白"},
    {"huawei_pura80_pro", "huawei", false, "pura80pro", "256GB|512GB|1TB", "12G+256G|12G+512G|12G+1TB", "曜石黑|雪域白|金丝银锦|樱语粉"},
    {"huawei_pura80", "huawei", false, "pura80", "256GB|512GB", "12G+256G|12G+512G", "曜石黑|雪域白|金丝银锦|樱语粉|冰晶蓝"},
    {"huawei_mate70_rs", "huawei", false, "mate70rs|mate70非凡大师", "512GB|1TB", "16G+512G|16G+1TB", "玄黑|瑞红|皓白"},
    {"huawei_mate70_pro_plus", "huawei", false, "mate70pro+|mate70proplus|mate70pro＋", "512GB|1TB", "16G+512G|16G+1TB", "墨韵黑|羽衣白|金丝银锦|飞天青"},
    {"huawei_mate70_pro", "huawei", false, "mate70pro", "256GB|512GB|1TB", "12G+256G|12G+512G|12G+1TB", "曜石黑|雪域白|风信紫|云杉绿"},
    {"huawei_mate70", "huawei", false, "mate70", "256GB|512GB|1TB", "12G+256G|12G+512G|12G+1TB", "曜石黑|雪域白|风信紫|云杉绿"},
    {"huawei_mate60_pro", "huawei", false, "mate60pro", "256GB|512GB|1TB", "12G+256G|12G+512G|12G+1TB", "雅丹黑|白沙银|南糯紫|雅川青"},
    {"huawei_mate60_pro_plus", "huawei", false, "mate60pro+|mate60proplus|mate60pro＋", "512GB|1TB", "16G+512G|16G+1TB", "砚黑|宣白"},
    {"huawei_mate60_rs", "huawei", false, "mate60rs|mate60非凡大师", "512GB|1TB", "16G+512G|16G+1TB", "玄黑|瑞红"},
    {"huawei_mate60", "huawei", false, "mate60", "256GB|512GB|1TB", "12G+256G|12G+512G|12G+1TB", "雅丹黑|白沙银|南糯紫|雅川青"},
    {"huawei_pura70_ultra", "huawei", false, "pura70ultra|pura70u", "512GB|1TB", "16G+512G|16G+1TB", "星芒黑|星芒白|摩卡棕|香颂绿"},
    {"huawei_pura70_pro_plus", "huawei", false, "pura70pro+|pura70proplus|pura70pro＋", "512GB|1TB", "16G+512G|16G+1TB", "魅影黑|光织银|弦乐白"},
    {"huawei_pura70_pro", "huawei", false, "pura70pro", "256GB|512GB|1TB", "12G+256G|12G+512G|12G+1TB", "罗兰紫|羽砂黑|雪域白|星闪银"},
    {"huawei_pura70", "huawei", false, "pura70", "256GB|512GB|1TB", "12G+256G|12G+512G|12G+1TB", "羽砂黑|雪域白|樱玫红|冰晶蓝"},
    {"huawei_nova16_se", "huawei", false, "nova16se", "256GB|512GB", "8G+256G|12G+256G|12G+512G", "曜金黑|樱语粉|冰晶蓝"},
    {"huawei_nova14_ultra", "huawei", false, "nova14ultra", "512GB|1TB", "16G+512G|16G+1TB", "曜金黑|羽砂紫|冰晶蓝"},
    {"huawei_nova14_pro", "huawei", false, "nova14pro", "256GB|512GB|1TB", "12G+256G|12G+512G|12G+1TB", "曜金黑|羽砂白|羽砂紫|冰晶蓝"},
    {"huawei_nova14", "huawei", false, "nova14", "256GB|512GB|1TB", "12G+256G|12G+512G|12G+1TB", "曜金黑|羽砂白|羽砂紫|冰晶蓝"},
    {"huawei_nova13_pro", "huawei", false, "nova13pro", "256GB|512GB|1TB", "12G+256G|12G+512G|12G+1TB", "星耀黑|洛登绿|羽砂白|羽砂紫"},
    {"huawei_nova13", "huawei", false, "nova13", "256GB|512GB|1TB", "12G+256G|12G+512G|12G+1TB", "星耀黑|洛登绿|羽砂白|羽砂紫"},
    {"huawei_nova12_pro", "huawei", false, "nova12pro", "256GB|512GB", "12G+256G|12G+512G", "曜金黑|樱语白|12号色|烟云灰"},
    {"huawei_nova12", "huawei", false, "nova12", "256GB|512GB", "8G+256G|8G+512G", "曜金黑|樱语白|12号色|烟云灰"},
    {"huawei_pocket2", "huawei", false, "pocket2", "256GB|512GB|1TB", "12G+256G|12G+512G|16G+1TB", "雅黑|雅白|芋紫|钒金"},
    {"huawei_mate_x5", "huawei", false, "matex5", "256GB|512GB|1TB", "12G+256G|12G+512G|16G+512G|16G+1TB", "羽砂黑|羽砂白|青山黛|幻影紫"},
    {"honor_magic9_pro_max", "honor", false, "magic9promax", "512GB|1TB", "16G+512G|16G+1TB", "雪域白|绒黑色|天海青"},
    {"honor_magic9_pro", "honor", false, "magic9pro", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "雪域白|绒黑色|天海青|日照金"},
    {"honor_magic9_super", "honor", false, "magic9超能版|magic9超级版", "256GB|512GB", "12G+256G|12G+512G|16G+512G", "爆米黄|橄榄青|幕布黑|开场白"},
    {"honor_magic9", "honor", false, "magic9", "256GB|512GB|1TB", "12G+256G|12G+512G|16G+512G|16G+1TB", "雪域白|绒黑色|天海青|柔和粉"},
    {"honor_robot_phone", "honor", false, "robotphone|honorrobotphone", "512GB|1TB", "16G+512G|16G+1TB", "曜石黑|星河银"},
    {"honor_magic8_pro", "honor", false, "magic8pro", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "雪域白|绒黑色|天海青|日照金"},
    {"honor_magic8", "honor", false, "magic8", "256GB|512GB|1TB", "12G+256G|12G+512G|16G+512G|16G+1TB", "雪域白|绒黑色|天海青|柔和粉"},
    {"xiaomi_18_fold", "xiaomi", true, "xiaomi18fold|小米18fold|mi18fold|18fold", "512GB|1TB", "16G+512G|16G+1TB", "黑色|白色|钛金色"},
    {"xiaomi_18_pro_max", "xiaomi", true, "xiaomi18promax|小米18promax|mi18promax|18promax", "512GB|1TB", "16G+512G|16G+1TB", "黑色|白色|冷烟紫|远山蓝"},
    {"xiaomi_18_pro", "xiaomi", true, "xiaomi18pro|小米18pro|mi18pro|18pro", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "黑色|白色|冷烟紫|远山蓝"},
    {"xiaomi_18", "xiaomi", true, "xiaomi18|小米18|mi18", "256GB|512GB|1TB", "12G+256G|12G+512G|16G+512G|16G+1TB", "黑色|白色|冷烟紫|远山蓝"},
    {"xiaomi_17_ultra", "xiaomi", true, "xiaomi17ultra|小米17ultra|mi17ultra|17ultra", "512GB|1TB", "16G+512G|16G+1TB", "黑色|白色|钛金色"},
    {"xiaomi_17_pro_max", "xiaomi", true, "xiaomi17promax|小米17promax|mi17promax|17promax", "512GB|1TB", "16G+512G|16G+1TB", "黑色|白色|冷烟紫|远山蓝"},
    {"xiaomi_17_pro", "xiaomi", true, "xiaomi17pro|小米17pro|mi17pro|17pro", "256GB|512GB|1TB", "12G+256G|12G+512G|16G+512G|16G+1TB", "黑色|白色|冷烟紫|远山蓝"},
    {"xiaomi_17", "xiaomi", true, "xiaomi17|小米17|mi17", "256GB|512GB|1TB", "12G+256G|12G+512G|16G+512G|16G+1TB", "黑色|白色|冰川蓝|微光粉"},
    {"xiaomi_16_ultra", "xiaomi", true, "xiaomi16ultra|小米16ultra|mi16ultra|16ultra", "512GB|1TB", "16G+512G|16G+1TB", "黑色|白色|钛金色"},
    {"xiaomi_16_pro_max", "xiaomi", true, "xiaomi16promax|小米16promax|mi16promax|16promax", "512GB|1TB", "16G+512G|16G+1TB", "黑色|白色|紫色"},
    {"xiaomi_16_pro", "xiaomi", true, "xiaomi16pro|小米16pro|mi16pro|16pro", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "黑色|白色|紫色"},
    {"xiaomi_16", "xiaomi", true, "xiaomi16|小米16|mi16", "256GB|512GB|1TB", "12G+256G|12G+512G|16G+512G|16G+1TB", "黑色|白色|浅蓝色|浅绿色"},
    {"redmi_k90_pro_max", "redmi", false, "k90promax|redmik90promax", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "黑色|白色|浅紫色|水蓝色"},
    {"redmi_k90", "redmi", false, "k90|redmik90", "256GB|512GB|1TB", "12G+256G|16G+256G|12G+512G|16G+512G|16G+1TB", "黑色|浅紫色|水蓝色|白色"},
    {"oppo_find_x10_pro_max", "oppo", false, "findx10promax", "512GB|1TB", "16G+512G|16G+1TB", "暗夜黑|白月光|星野蓝"},
    {"oppo_find_x10_pro", "oppo", false, "findx10pro", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "暗夜黑|白月光|星野蓝"},
    {"oppo_find_x10_e", "oppo", false, "findx10e", "256GB|512GB", "12G+256G|12G+512G", "暗夜黑|白月光"},
    {"oppo_find_x10", "oppo", false, "findx10", "256GB|512GB|1TB", "12G+256G|12G+512G|16G+512G|16G+1TB", "暗夜黑|白月光|星野蓝|晨曦粉"},
    {"oppo_a7_pro_max", "oppo", false, "a7promax", "256GB|512GB", "12G+256G|12G+512G", "墨玉黑|月光白|松石绿"},
    {"oppo_a7_pro", "oppo", false, "a7pro", "256GB|512GB", "8G+256G|12G+256G|12G+512G", "墨玉黑|月光白|松石绿"},
    {"oppo_a5_pro", "oppo", false, "a5pro", "256GB|512GB", "8G+256G|12G+256G|12G+512G", "石英白|墨玉黑|松石青"},
    {"oppo_a5_energy", "oppo", false, "a5活力版|a5energyedition", "128GB|256GB", "8G+128G|8G+256G|12G+256G", "玉石绿|水晶紫|琥珀黑"},
    {"oppo_a5x", "oppo", false, "a5x", "128GB|256GB", "6G+128G|8G+256G", "星夜黑|海洋蓝"},
    {"oppo_a5", "oppo", true, "oppoa5|a5", "128GB|256GB", "8G+128G|8G+256G|12G+256G", "玉石绿|水晶紫|琥珀黑"},
    {"oppo_a6_plus", "oppo", true, "a6plus", "", "", ""},
    {"oppo_a3x", "oppo", false, "a3x", "64GB|128GB", "4G+64G|4G+128G|6G+128G", "星辰黑|闪耀紫|海洋蓝"},
    {"oppo_k15x", "oppo", false, "k15x|oppok15x", "256GB|512GB", "8G+256G|12G+256G|12G+512G", "玄武黑|冰川蓝|晨光白"},
    {"oppo_k15s", "oppo", false, "k15s|oppok15s", "256GB|512GB", "12G+256G|12G+512G|16G+512G", "玄武黑|冰川蓝|晨光白"},
    {"oppo_find_x9_ultra", "oppo", false, "findx9ultra", "512GB|1TB", "16G+512G|16G+1TB", "松石绿|银月白|曜石黑"},
    {"oppo_find_x9_pro", "oppo", false, "findx9pro|findx9spro|findx9s", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "钛石灰|雪山白|深空黑"},
    {"oppo_find_x9", "oppo", false, "findx9", "256GB|512GB|1TB", "12G+256G|12G+512G|16G+512G|16G+1TB", "钛石灰|雪山白|深空黑|丝绒红"},
    {"vivo_x500_pro_max", "vivo", false, "x500promax", "512GB|1TB", "16G+512G|16G+1TB", "钛色|白月光|至黑"},
    {"vivo_x500_pro", "vivo", false, "x500pro", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "钛色|白月光|至黑|星光蓝"},
    {"vivo_x500", "vivo", false, "x500", "256GB|512GB|1TB", "12G+256G|12G+512G|16G+512G|16G+1TB", "钛色|白月光|至黑|浅粉"},
    {"vivo_x300_ultra", "vivo", false, "x300ultra", "256GB|512GB|1TB", "12G+256G|12G+512G|16G+512G|16G+1TB", "胶片绿|黑Ka|银调"},
    {"vivo_x300_pro", "vivo", false, "x300pro|x300s", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "纯粹黑|原野绿|雪白"},
    {"vivo_x300", "vivo", false, "x300", "256GB|512GB|1TB", "12G+256G|12G+512G|16G+512G|16G+1TB", "纯粹黑|原野绿|雪白|揽月粉"},
    {"iqoo_16", "iqoo", false, "iqoo16", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "传奇版|赛道版|驰骋版"},
    {"iqoo_15_ultra", "iqoo", false, "iqoo15ultra", "512GB|1TB", "16G+512G|16G+1TB", "传奇版|赛道版"},
    {"iqoo_15t", "iqoo", true, "iqoo15t|15t", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "风暴黑|电光蓝"},
    {"iqoo_15", "iqoo", false, "iqoo15", "256GB|512GB|1TB", "12G+256G|16G+256G|16G+512G|16G+1TB", "传奇版|赛道版|驰骋版"},
    {"samsung_s26_ultra", "samsung", false, "galaxys26ultra|s26ultra", "256GB|512GB|1TB", "12G+256G|12G+512G|16G+1TB", "钛黑|钛灰|钛银|钛蓝"},
    {"samsung_s26_plus", "samsung", false, "galaxys26+|galaxys26plus|s26+|s26plus", "256GB|512GB", "12G+256G|12G+512G", "幽夜紫|浅云蓝|旷宇黑|映雪白|镜月银|绯霞金"},
    {"samsung_s26", "samsung", true, "galaxys26|s26", "256GB|512GB", "12G+256G|12G+512G", "幽夜紫|浅云蓝|旷宇黑|映雪白"},
    {"oneplus_16", "oneplus", true, "oneplus16|一加16", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "黑色|白色|沙丘色"},
    {"oneplus_15", "oneplus", true, "oneplus15|一加15|oneplus15t|一加15t", "256GB|512GB|1TB", "12G+256G|16G+256G|16G+512G|16G+1TB", "砂岩黑|绝对黑|迷雾紫"},
    {"honor_magic7_pro", "honor", false, "magic7pro", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "月影灰|雪域白|天际蓝|绒黑色"},
    {"honor_magic7", "honor", false, "magic7", "256GB|512GB|1TB", "12G+256G|12G+512G|16G+512G|16G+1TB", "月影灰|雪域白|天际蓝|绒黑色"},
    {"honor_magic6_pro", "honor", false, "magic6pro", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "绒黑色|祁连雪|海湖青|天穹紫"},
    {"honor_magic6", "honor", false, "magic6", "256GB|512GB", "12G+256G|16G+256G|16G+512G", "绒黑色|祁连雪|海湖青|流云紫"},
    {"honor_300_ultra", "honor", true, "honor300ultra|300ultra", "512GB|1TB", "16G+512G|16G+1TB", "墨岩黑|茶卡青"},
    {"honor_300_pro", "honor", true, "honor300pro|300pro", "256GB|512GB", "12G+256G|12G+512G|16G+512G", "墨岩黑|茶卡青|沙漠金"},
    {"honor_300", "honor", true, "honor300|300", "256GB|512GB", "8G+256G|12G+256G|12G+512G|16G+512G", "墨岩黑|茶卡青|迷蝶紫|燕羽白"},
    {"honor_changwan_70c", "honor", false, "畅玩70c|changwan70c|honor畅玩70c", "128GB|256GB", "4G+128G|6G+128G|8G+256G", "幻夜黑|流光紫|天青色"},
    {"honor_200_pro", "honor", true, "honor200pro|200pro", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "绒黑色|天海青|月影白"},
    {"honor_200", "honor", true, "honor200|200", "256GB|512GB", "12G+256G|12G+512G|16G+512G", "绒黑色|天海青|月影白|珊瑚粉"},
    {"honor_x60_pro", "honor", true, "honorx60pro|x60pro", "256GB|512GB", "8G+256G|12G+256G|12G+512G", "燃橙色|天海青|幻夜黑|雪域白"},
    {"honor_x60", "honor", true, "honorx60|x60", "128GB|256GB|512GB", "8G+128G|8G+256G|12G+256G|12G+512G", "幻夜黑|雪域白|海湖青|月影灰"},
    {"honor_x50_pro", "honor", true, "honorx50pro|x50pro", "256GB|512GB", "12G+256G|12G+512G", "幻夜黑|雨后初晴|勃朗蓝"},
    {"honor_x50", "honor", true, "honorx50|x50", "128GB|256GB|512GB", "8G+128G|8G+256G|12G+256G|16G+512G", "雨后初晴|燃橙色|典雅黑|勃朗蓝"},
    {"xiaomi_15_ultra", "xiaomi", true, "xiaomi15ultra|小米15ultra|mi15ultra|15ultra", "512GB|1TB", "16G+512G|16G+1TB", "经典黑银|白色|松柏绿"},
    {"xiaomi_15_pro", "xiaomi", true, "xiaomi15pro|小米15pro|mi15pro|15pro", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "黑色|白色|亮银版|岩石灰"},
    {"xiaomi_15", "xiaomi", true, "xiaomi15|小米15|mi15|15", "256GB|512GB|1TB", "12G+256G|12G+512G|16G+512G|16G+1TB", "黑色|白色|浅草绿|丁香紫|亮银版"},
    {"xiaomi_mix_fold4", "xiaomi", false, "mixfold4|小米mixfold4", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "黑色|白色|蓝色"},
    {"xiaomi_mix_flip", "xiaomi", false, "mixflip|小米mixflip", "512GB|1TB", "12G+512G|16G+1TB", "黑色|白色|紫色"},
    {"xiaomi_civi4_pro", "xiaomi", false, "civi4pro|xiaomicivi4pro|小米civi4pro", "256GB|512GB", "12G+256G|12G+512G|16G+512G", "星空黑|柔雾粉|微风蓝|春野绿"},
    {"xiaomi_14_ultra", "xiaomi", true, "xiaomi14ultra|小米14ultra|mi14ultra|14ultra", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "黑色|白色|龙晶蓝"},
    {"xiaomi_14_pro", "xiaomi", true, "xiaomi14pro|小米14pro|mi14pro|14pro", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "黑色|白色|岩石青"},
    {"redmi_turbo4_pro", "redmi", false, "turbo4pro|redmiturbo4pro|turbo4pro+", "256GB|512GB|1TB", "12G+256G|16G+256G|12G+512G|16G+512G|16G+1TB", "白色|浅绿色|黑色"},
    {"redmi_turbo4", "redmi", false, "turbo4|redmiturbo4", "256GB|512GB", "12G+256G|16G+256G|12G+512G|16G+512G", "暗影黑|浅海青|雾影紫"},
    {"redmi_turbo3_pro", "redmi", false, "turbo3pro|redmiturbo3pro", "256GB|512GB", "12G+256G|16G+512G", "墨晶|青刃|冰钛"},
    {"redmi_turbo3", "redmi", false, "turbo3|redmiturbo3", "256GB|512GB|1TB", "12G+256G|16G+256G|12G+512G|16G+1TB", "墨晶|青刃|冰钛"},
    {"xiaomi_14", "xiaomi", true, "xiaomi14|小米14|mi14|14", "256GB|512GB|1TB", "8G+256G|12G+256G|16G+512G|16G+1TB", "黑色|白色|岩石青|雪山粉"},
    {"xiaomi_13_pro", "xiaomi", true, "xiaomi13pro|小米13pro|mi13pro|13pro", "128GB|256GB|512GB", "8G+128G|8G+256G|12G+256G|12G+512G", "黑色|白色|远山蓝|旷野绿"},
    {"xiaomi_13", "xiaomi", true, "xiaomi13|小米13|mi13|13", "128GB|256GB|512GB", "8G+128G|8G+256G|12G+256G|12G+512G", "黑色|白色|远山蓝|旷野绿"},
    {"redmi_k80_pro", "redmi", false, "k80pro|redmik80pro", "256GB|512GB|1TB", "12G+256G|12G+512G|16G+512G|16G+1TB", "雪岩白|山峦青|玄夜黑"},
    {"redmi_k80", "redmi", false, "k80|redmik80", "256GB|512GB|1TB", "12G+256G|16G+256G|12G+512G|16G+512G|16G+1TB", "雪岩白|山峦青|汐月蓝|玄夜黑"},
    {"redmi_k70_pro", "redmi", false, "k70pro|redmik70pro", "256GB|512GB|1TB", "12G+256G|16G+256G|16G+512G|24G+1TB", "墨羽|晴雪|浅茄紫|竹月蓝"},
    {"redmi_k70", "redmi", false, "k70|redmik70", "256GB|512GB|1TB", "12G+256G|12G+512G|16G+256G|16G+512G|16G+1TB", "墨羽|晴雪|浅茄紫|竹月蓝"},
    {"redmi_note14_pro_plus", "redmi", false, "note14pro+|note14proplus|note14pro＋", "256GB|512GB", "12G+256G|12G+512G|16G+512G", "子夜黑|星沙青|镜瓷白|暮光紫"},
    {"redmi_note14_pro", "redmi", false, "note14pro", "128GB|256GB|512GB", "8G+128G|8G+256G|12G+256G|12G+512G", "子夜黑|星沙青|镜瓷白|暮光紫"},
    {"redmi_note15", "redmi", false, "note15", "128GB|256GB", "8G+128G|8G+256G|12G+256G", "子夜黑|星沙青|镜瓷白"},
    {"redmi_note13", "redmi", false, "note13", "128GB|256GB", "6G+128G|8G+128G|8G+256G|12G+256G", "子夜黑|星沙白|时光蓝|镜瓷白"},
    {"oppo_find_x8_ultra", "oppo", false, "findx8ultra", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "月影黑|松影墨韵|晨曦白"},
    {"oppo_find_x8_pro", "oppo", false, "findx8pro", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "星野黑|浮光白|气泡粉|追风蓝"},
    {"oppo_find_x8", "oppo", false, "findx8", "256GB|512GB|1TB", "12G+256G|12G+512G|16G+512G|16G+1TB", "星野黑|浮光白|气泡粉|追风蓝"},
    {"oppo_find_x7_ultra", "oppo", false, "findx7ultra", "256GB|512GB", "12G+256G|16G+256G|16G+512G", "松影墨韵|大漠银月|海阔天空"},
    {"oppo_find_x7", "oppo", false, "findx7", "256GB|512GB|1TB", "12G+256G|16G+256G|16G+512G|16G+1TB", "星空黑|烟云紫|海阔天空|大漠银月"},
    {"oppo_reno13_pro", "oppo", false, "reno13pro", "256GB|512GB", "12G+256G|12G+512G|16G+512G", "午夜黑|星光粉|蝶蝶紫"},
    {"oppo_reno13", "oppo", false, "reno13", "256GB|512GB|1TB", "12G+256G|12G+512G|16G+512G|16G+1TB", "午夜黑|凝霜白|蝶蝶紫|心动粉"},
    {"oppo_reno14", "oppo", false, "reno14", "256GB|512GB|1TB", "12G+256G|12G+512G|16G+512G|16G+1TB", "月光白|蜜糖粉|薄荷青|深海黑"},
    {"oppo_reno12", "oppo", false, "reno12", "256GB|512GB", "12G+256G|12G+512G|16G+512G", "千禧银|柔和桃|乌木黑"},
    {"oppo_find_n3", "oppo", false, "findn3", "512GB|1TB", "16G+512G|16G+1TB", "千山绿|潜航黑|赤壁丹霞"},
    {"vivo_x200_ultra", "vivo", false, "x200ultra", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "锦绣红|银翼|岩羽黑"},
    {"vivo_x200_pro_mini", "vivo", false, "x200promini|x200pro迷你", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "简黑|微粉|钛青|白月光"},
    {"vivo_x200_pro", "vivo", false, "x200pro", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "简黑|钛灰|宝石蓝|白月光"},
    {"vivo_x200", "vivo", false, "x200", "256GB|512GB|1TB", "12G+256G|12G+512G|16G+512G|16G+1TB", "简黑|钛灰|宝石蓝|白月光"},
    {"vivo_x100_ultra", "vivo", false, "x100ultra", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "星际灰|白月光|钛色"},
    {"vivo_x100_pro", "vivo", false, "x100pro", "256GB|512GB", "12G+256G|16G+512G", "辰夜黑|白月光|落日橙|星迹蓝"},
    {"vivo_x100", "vivo", false, "x100", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "辰夜黑|白月光|落日橙|星迹蓝"},
    {"vivo_xfold3_pro", "vivo", false, "xfold3pro", "512GB|1TB", "16G+512G|16G+1TB", "薄翼黑|轻羽白"},
    {"vivo_xfold3", "vivo", false, "xfold3", "256GB|512GB", "12G+256G|16G+512G", "薄翼黑|轻羽白"},
    {"vivo_s60_pro", "vivo", true, "s60pro|vivos60pro", "256GB|512GB", "12G+256G|16G+512G", "曜夜黑|青花瓷|月白"},
    {"vivo_s60", "vivo", true, "s60|vivos60", "256GB|512GB", "8G+256G|12G+256G|12G+512G", "曜夜黑|青花瓷|月白|柔粉"},
    {"vivo_s30_pro", "vivo", true, "s30pro|vivos30pro", "256GB|512GB", "12G+256G|12G+512G|16G+512G", "可可黑|薄荷青|柠檬黄"},
    {"vivo_s30", "vivo", true, "s30|vivos30", "256GB|512GB", "12G+256G|12G+512G|16G+512G", "可可黑|薄荷青|桃桃粉|山岚蓝"},
    {"vivo_s20_pro", "vivo", true, "s20pro|vivos20pro", "256GB|512GB", "12G+256G|16G+512G", "松烟墨|紫气东来|玉露白"},
    {"vivo_s20", "vivo", true, "s20|vivos20", "256GB|512GB", "8G+256G|12G+256G|12G+512G|16G+512G", "松烟墨|凤羽紫|玉露白"},
    {"vivo_s19_pro", "vivo", true, "s19pro|vivos19pro", "256GB|512GB", "12G+256G|12G+512G|16G+512G", "烟雨青|剑影灰|迷雾紫"},
    {"vivo_s19", "vivo", true, "s19|vivos19", "256GB|512GB", "8G+256G|12G+256G|12G+512G|16G+512G", "烟雨青|山湖蓝|桃花扇|松烟墨"},
    {"vivo_s18_pro", "vivo", true, "s18pro|vivos18pro", "256GB|512GB", "12G+256G|16G+512G", "玄黑|花似锦|青澈"},
    {"vivo_s18", "vivo", true, "s18|vivos18", "256GB|512GB", "8G+256G|12G+256G|12G+512G|16G+512G", "玄黑|花似锦|菱紫|青澈"},
    {"vivo_y200_pro", "vivo", true, "y200pro|vivoy200pro", "256GB|512GB", "8G+256G|12G+256G|12G+512G", "星空黑|冰川蓝|桃花粉"},
    {"vivo_y200", "vivo", true, "y200|vivoy200", "128GB|256GB|512GB", "8G+128G|8G+256G|12G+256G|12G+512G", "星空黑|冰川蓝|桃花粉"},
    {"vivo_y100", "vivo", true, "y100|vivoy100", "128GB|256GB", "8G+128G|8G+256G|12G+256G", "月夜黑|浅金色|冰海蓝"},
    {"vivo_y78_plus", "vivo", true, "y78+|y78plus|vivoy78+|vivoy78plus", "128GB|256GB", "8G+128G|8G+256G|12G+256G", "月影黑|冰晶白|雾蓝色"},
    {"vivo_y78", "vivo", true, "y78|vivoy78", "128GB|256GB", "8G+128G|8G+256G|12G+256G", "月影黑|冰晶白|雾蓝色"},
    {"iqoo_13", "iqoo", false, "iqoo13", "256GB|512GB|1TB", "12G+256G|16G+256G|16G+512G|16G+1TB", "传奇版|赛道版|纳多灰|冰川白"},
    {"iqoo_12", "iqoo", false, "iqoo12", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "传奇版|赛道版|燃途版"},
    {"iqoo_neo11", "iqoo", false, "iqooneo11|neo11", "256GB|512GB|1TB", "12G+256G|16G+256G|16G+512G|16G+1TB", "夜岩黑|霜白|浪涌蓝"},
    {"iqoo_neo10_pro", "iqoo", false, "iqooneo10pro|neo10pro", "256GB|512GB|1TB", "12G+256G|16G+256G|16G+512G|16G+1TB", "拉力橙|驰光白|疾影黑"},
    {"iqoo_neo10", "iqoo", false, "iqooneo10|neo10", "256GB|512GB|1TB", "12G+256G|16G+256G|16G+512G|16G+1TB", "拉力橙|驰光白|疾影黑"},
    {"iqoo_neo9_pro", "iqoo", false, "iqooneo9pro|neo9pro", "256GB|512GB|1TB", "12G+256G|16G+256G|16G+512G|16G+1TB", "红白魂|格斗黑|星曜白"},
    {"iqoo_neo9", "iqoo", false, "iqooneo9|neo9", "256GB|512GB|1TB", "12G+256G|16G+256G|16G+512G|16G+1TB", "红白魂|格斗黑|航海蓝"},
    {"iqoo_neo8_pro", "iqoo", false, "iqooneo8pro|neo8pro", "512GB|1TB", "16G+512G|16G+1TB", "夜岩|赛点|冲浪"},
    {"iqoo_neo8", "iqoo", false, "iqooneo8|neo8", "256GB|512GB|1TB", "12G+256G|16G+256G|12G+512G|16G+1TB", "夜岩|赛点|冲浪"},
    {"iqoo_neo7_pro", "iqoo", false, "iqooneo7pro|neo7pro", "256GB|512GB", "8G+256G|12G+256G|12G+512G", "暗夜骑士|伯爵|几何黑"},
    {"iqoo_neo7", "iqoo", false, "iqooneo7|neo7", "128GB|256GB|512GB", "8G+128G|8G+256G|12G+256G|12G+512G", "几何黑|冰河蓝|电音橙"},
    {"iqoo_neo6", "iqoo", false, "iqooneo6|neo6", "128GB|256GB", "8G+128G|8G+256G|12G+256G", "黑爵|朋克|蓝冰"},
    {"iqoo_neo5", "iqoo", false, "iqooneo5|neo5", "128GB|256GB", "8G+128G|8G+256G|12G+256G", "夜影黑|云影蓝|像素橙"},
    {"iqoo_z11_turbo", "iqoo", false, "iqooz11turbo|z11turbo", "256GB|512GB", "12G+256G|16G+512G", "星光白|曜夜黑|薄荷绿"},
    {"iqoo_z11x", "iqoo", false, "iqooz11x|z11x", "128GB|256GB", "8G+128G|8G+256G|12G+256G", "星光白|曜夜黑|极光紫"},
    {"iqoo_z11", "iqoo", false, "iqooz11|z11", "256GB|512GB", "8G+256G|12G+256G|12G+512G", "星光白|曜夜黑|冰川蓝"},
    {"iqoo_z10_turbo_plus", "iqoo", false, "iqooz10turbo+|iqooz10turboplus|z10turbo+|z10turboplus", "256GB|512GB|1TB", "12G+256G|16G+256G|12G+512G|16G+512G|16G+1TB", "星光白|曜夜黑|沙漠橙"},
    {"iqoo_z9_turbo", "iqoo", false, "iqooz9turbo|z9turbo", "256GB|512GB", "12G+256G|16G+256G|16G+512G", "星芒白|曜夜黑|山野青"},
    {"iqoo_z9", "iqoo", false, "iqooz9|z9", "128GB|256GB|512GB", "8G+128G|8G+256G|12G+256G|12G+512G", "星芒白|曜夜黑|山野青"},
    {"iqoo_z8", "iqoo", false, "iqooz8|z8", "256GB|512GB", "8G+256G|12G+256G|12G+512G", "月瓷白|曜夜黑|星野青"},
    {"iqoo_z7", "iqoo", false, "iqooz7|z7", "128GB|256GB", "8G+128G|8G+256G|12G+256G", "原子黑|原子蓝|浅海蓝"},
    {"samsung_s25_ultra", "samsung", false, "galaxys25ultra|s25ultra", "256GB|512GB|1TB", "12G+256G|12G+512G|16G+1TB", "钛影黑|钛雾灰|钛丽银蓝|钛光银"},
    {"samsung_s25_plus", "samsung", false, "galaxys25+|galaxys25plus|s25+|s25plus", "256GB|512GB", "12G+256G|12G+512G", "冷川蓝|星夜黑|冰晶蓝|薄荷绿"},
    {"samsung_s25", "samsung", true, "galaxys25|s25", "256GB|512GB", "12G+256G|12G+512G", "冷川蓝|星夜黑|冰晶蓝|薄荷绿"},
    {"samsung_s24_ultra", "samsung", false, "galaxys24ultra|s24ultra", "256GB|512GB|1TB", "12G+256G|12G+512G|12G+1TB", "钛黑|钛灰|钛紫|钛黄"},
    {"samsung_s24_plus", "samsung", false, "galaxys24+|galaxys24plus|s24+|s24plus", "256GB|512GB", "12G+256G|12G+512G", "水墨黑|秘矿紫|雅岩灰|琥珀黄"},
    {"samsung_s24", "samsung", true, "galaxys24|s24", "256GB|512GB", "8G+256G|8G+512G", "水墨黑|秘矿紫|雅岩灰|琥珀黄"},
    {"samsung_s23_ultra", "samsung", false, "galaxys23ultra|s23ultra", "256GB|512GB|1TB", "12G+256G|12G+512G|12G+1TB", "悠远黑|悠柔白|悠野绿|悠雾紫"},
    {"samsung_s23_plus", "samsung", false, "galaxys23+|galaxys23plus|s23+|s23plus", "256GB|512GB", "8G+256G|8G+512G", "悠远黑|悠柔白|悠野绿|悠雾紫"},
    {"samsung_s23", "samsung", true, "galaxys23|s23", "128GB|256GB|512GB", "8G+128G|8G+256G|8G+512G", "悠远黑|悠柔白|悠野绿|悠雾紫"},
    {"samsung_zfold7", "samsung", false, "zfold7|fold7", "256GB|512GB|1TB", "12G+256G|12G+512G|16G+1TB", "星夜蓝|星夜黑|银影灰"},
    {"samsung_zfold6", "samsung", false, "zfold6|fold6", "256GB|512GB|1TB", "12G+256G|12G+512G|12G+1TB", "星夜银影|星夜粉影|星夜蓝影"},
    {"samsung_zfold5", "samsung", false, "zfold5|fold5", "256GB|512GB|1TB", "12G+256G|12G+512G|12G+1TB", "冰萃蓝|星河白|暗岩黑"},
    {"samsung_zflip7", "samsung", false, "zflip7|flip7", "256GB|512GB", "12G+256G|12G+512G", "蓝影黑|冰川蓝|珊瑚红|星夜黑"},
    {"samsung_zflip6", "samsung", false, "zflip6|flip6", "256GB|512GB", "12G+256G|12G+512G", "浅云蓝|薄荷绿|柠檬黄|星河白"},
    {"samsung_zflip5", "samsung", false, "zflip5|flip5", "256GB|512GB", "8G+256G|8G+512G", "冰薄荷|星河白|冰萃蓝|暗岩黑"},
    {"samsung_a55", "samsung", true, "galaxya55|a55", "128GB|256GB", "8G+128G|8G+256G|12G+256G", "冰咖色|冰柠色|冰藤色|冰墨色"},
    {"oneplus_13", "oneplus", true, "oneplus13|一加13", "256GB|512GB|1TB", "12G+256G|16G+512G|24G+1TB", "白露晨曦|蓝调时刻|黑曜秘境"},
    {"oneplus_12r", "oneplus", true, "oneplus12r|一加12r", "256GB|512GB", "12G+256G|16G+512G", "铁灰|冰川蓝"},
    {"oneplus_12", "oneplus", true, "oneplus12|一加12", "256GB|512GB|1TB", "12G+256G|16G+512G|24G+1TB", "岩黑|留白|苍绿"},
    {"oneplus_ace5_pro", "oneplus", true, "oneplusace5pro|一加ace5pro|ace5pro", "256GB|512GB|1TB", "12G+256G|16G+256G|16G+512G|16G+1TB", "潜航黑|月光白|紫鸢"},
    {"oneplus_ace3_pro", "oneplus", true, "oneplusace3pro|一加ace3pro|ace3pro", "256GB|512GB|1TB", "12G+256G|16G+512G|24G+1TB", "钛空镜银|绿野素青|超跑瓷白"},
    {"oneplus_ace3", "oneplus", true, "oneplusace3|一加ace3|ace3", "256GB|512GB|1TB", "12G+256G|16G+512G|16G+1TB", "星辰黑|月海蓝|鸣沙金"},
    {"oneplus_open", "oneplus", true, "oneplusopen|一加open", "512GB|1TB", "16G+512G|16G+1TB", "黑色|绿色"},
};

// The parsed form of a CatalogRowText. catalog() fills it by position, and several neighbouring
// fields have the same type, so swapping two lists here without changing catalog() would still
// compile and would mix up the data.
struct ModelStorageEntry {
    QString id;
    QString brand;
    // Derived from brand and not part of the table. The list is used to confirm the brand, while
    // brandWords() is used to rule a row out, and the two differ for some brands.
    QStringList brandAliases;
    QStringList modelPatterns;
    bool strict = false;
    QStringList storages;
    QStringList memories;
    QStringList colors;
};

// Turns one table column into a list, keeping the order of the entries, since that is the order in
// which options are offered and patterns are tried.
QStringList splitList(const char *text)
{
    const QString list = QString::fromUtf8(text);
    // Splitting an empty text would give a list holding one empty entry. The memories of an apple
    // row would then not be empty, and fieldDefaults() would offer one blank label instead of the
    // capacities.
    return list.isEmpty() ? QStringList() : list.split(QLatin1Char('|'));
}

// Words that show a row's brand in a text.
QStringList brandAliasesOf(const QString &brand)
{
    static const QHash<QString, QStringList> aliases = {
        {QStringLiteral("apple"), {QStringLiteral("iphone"), QStringLiteral("苹果"), QStringLiteral("apple")}},
        {QStringLiteral("huawei"), {QStringLiteral("华为"), QStringLiteral("huawei")}},
        {QStringLiteral("honor"), {QStringLiteral("荣耀"), QStringLiteral("honor")}},
        {QStringLiteral("xiaomi"), {QStringLiteral("小米"), QStringLiteral("xiaomi")}},
        {QStringLiteral("redmi"),
         {QStringLiteral("红米"), QStringLiteral("redmi"), QStringLiteral("小米"), QStringLiteral("xiaomi")}},
        {QStringLiteral("oppo"), {QStringLiteral("oppo")}},
        {QStringLiteral("vivo"), {QStringLiteral("vivo")}},
        {QStringLiteral("iqoo"), {QStringLiteral("iqoo"), QStringLiteral("vivo")}},
        {QStringLiteral("samsung"), {QStringLiteral("三星"), QStringLiteral("samsung"), QStringLiteral("galaxy")}},
        {QStringLiteral("oneplus"), {QStringLiteral("一加"), QStringLiteral("oneplus")}},
    };
    // A brand missing from the table yields an empty list, and textHasAny() answers false for an
    // empty list.
    return aliases.value(brand);
}

// The words that name each brand in a source text. Unlike the row aliases, Redmi does not count the Xiaomi
// words and iQOO does not count "vivo": a text naming only Xiaomi makes every Redmi row foreign.
const QList<QPair<QString, QStringList>> &brandWords()
{
    // The order of this list has no effect on the outcome: sourceHasForeignBrand() looks for the
    // row's own brand among all entries before it calls a text foreign.
    static const QList<QPair<QString, QStringList>> words = {
        {QStringLiteral("apple"), {QStringLiteral("iphone"), QStringLiteral("苹果"), QStringLiteral("apple")}},
        {QStringLiteral("huawei"), {QStringLiteral("华为"), QStringLiteral("huawei")}},
        {QStringLiteral("honor"), {QStringLiteral("荣耀"), QStringLiteral("honor")}},
        {QStringLiteral("xiaomi"), {QStringLiteral("小米"), QStringLiteral("xiaomi")}},
        {QStringLiteral("redmi"), {QStringLiteral("红米"), QStringLiteral("redmi")}},
        {QStringLiteral("oppo"), {QStringLiteral("oppo")}},
        {QStringLiteral("vivo"), {QStringLiteral("vivo")}},
        {QStringLiteral("iqoo"), {QStringLiteral("iqoo")}},
        {QStringLiteral("samsung"), {QStringLiteral("三星"), QStringLiteral("samsung"), QStringLiteral("galaxy")}},
        {QStringLiteral("oneplus"), {QStringLiteral("一加"), QStringLiteral("oneplus")}},
    };
    return words;
}

// The vector is never changed after it is built, so the row pointers that findModel() takes from
// it stay valid until the program's statics are destroyed. Adding rows at run time would break
// that.
const std::vector<ModelStorageEntry> &catalog()
{
    // The initialiser runs on the first call and only once, even when several threads arrive
    // together, so later lookups do not decode or split the table again.
    static const std::vector<ModelStorageEntry> entries = [] {
        std::vector<ModelStorageEntry> built;
        built.reserve(std::size(catalogRows));
        for (const CatalogRowText &row : catalogRows) {
            const QString brand = QString::fromLatin1(row.brand);
            // The values follow the declaration order of ModelStorageEntry, with the aliases
            // inserted between the brand and the patterns.
            built.push_back({QString::fromLatin1(row.id), brand, brandAliasesOf(brand), splitList(row.modelPatterns),
                             row.strict, splitList(row.storages), splitList(row.memories), splitList(row.colors)});
        }
        return built;
    }();
    return entries;
}

// Reduces each run of white space to one blank and trims the ends, so "  15   Pro " becomes "15
// Pro". Both normalizeText() overloads end here, which makes it the common ground for all
// comparisons.
QString collapseWhiteSpace(const QString &text)
{
    static const QRegularExpression runs = ecmaRegex(QStringLiteral("\\s+"));
    // replace() works in place, so it runs on a copy and leaves the caller's text alone.
    return ecmaTrim(QString(text).replace(runs, QStringLiteral(" ")));
}

QString withoutWhiteSpace(const QString &text)
{
    static const QRegularExpression runs = ecmaRegex(QStringLiteral("\\s+"));
    return QString(text).remove(runs);
}

// normalizeText, upper-cased, blanks removed: the form the capacity and memory patterns read.
QString capacitySubject(const QString &text)
{
    // Upper case lets the patterns spell the units one way: "12g + 256 gb" is read as "12G+256GB".
    // Removing the blanks also joins neighbours, so "12G 256G" becomes "12G256G", in which only
    // "256G" ends at a word boundary and counts as a capacity.
    return withoutWhiteSpace(ModelSpecCatalog::normalizeText(text).toUpper());
}

// Splits a memory text into RAM (group 1), storage (group 2) and the storage unit (group 3). The
// RAM unit is optional but the storage unit is required: "12+256G" matches, "12+256" does not.
// Several separators besides "+" are accepted, so "12G/256G" gives the same groups.
QRegularExpressionMatch memoryMatch(const QString &text)
{
    static const QRegularExpression pattern =
        ecmaRegex(QStringLiteral("(\\d+)\\s*(?:GB|G)?\\s*[+／/|｜丨-]\\s*(\\d+(?:\\.\\d+)?)\\s*(TB|T|GB|G)\\b"));
    // The match object keeps its own reference to the subject string, so captured() still works in
    // the callers after this temporary is gone. A match on a string view would not give that.
    return pattern.match(capacitySubject(text));
}

// A plain substring test without regard to case or word edges, so a brand word is also found when
// it is glued to the model, as in "xiaomi15".
bool textHasAny(const QString &text, const QStringList &words)
{
    const QString lower = text.toLower();
    for (const QString &word : words) {
        if (lower.contains(word.toLower()))
            return true;
    }
    return false;
}

// Tells whether a neighbouring character ends a model name. Only ASCII lower-case letters are
// tested, which is enough because needles are lower-cased before they get here.
bool isPatternBoundary(QChar c)
{
    const char16_t u = c.unicode();
    // Chinese characters count as boundaries. "mate70" is therefore found inside "mate70非凡大师", and
    // only the table order, with the longer name's row placed first, makes the lookup return the
    // special edition.
    return !((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+');
}

// The pattern occurs in the needle as a whole model name: not glued to a letter, digit or "+" on either side
// ("iphone15pro" does not match inside "iphone15promax", "mate60pro" not inside "mate60pro+").
bool matchesModelPattern(const QString &needle, const QString &pattern)
{
    // indexOf() finds an empty pattern at every position, so an empty pattern is refused before
    // the search starts.
    if (needle.isEmpty() || pattern.isEmpty())
        return false;
    // A glued occurrence does not end the search. For pattern "15" in "15pro,15" the first hit is
    // followed by "p" and fails, while the second stands between the comma and the end of the text
    // and is accepted. Advancing by one also covers overlapping hits.
    for (qsizetype at = needle.indexOf(pattern); at >= 0; at = needle.indexOf(pattern, at + 1)) {
        const qsizetype after = at + pattern.size();
        // The test for position 0 has to come first, because at(at - 1) would otherwise read in
        // front of the text; the next line guards the end in the same way.
        const bool startOk = at == 0 || isPatternBoundary(needle.at(at - 1));
        const bool endOk = after >= needle.size() || isPatternBoundary(needle.at(after));
        if (startOk && endOk)
            return true;
    }
    return false;
}

// Tells whether the text names some brand but not the row's own. A text without any brand word is
// not foreign, so unbranded input still reaches the pattern tests.
bool sourceHasForeignBrand(const QString &source, const ModelStorageEntry &row)
{
    const QString lower = source.toLower();
    bool found = false;
    for (const auto &[brand, words] : brandWords()) {
        if (!textHasAny(lower, words))
            continue;
        // The row's own brand outweighs every other one. A text with both "vivo" and "iqoo" keeps
        // the rows of both brands in play, whichever word comes first.
        if (brand == row.brand)
            return false;
        // Not yet an answer: a later entry of the list may still be the row's own brand.
        found = true;
    }
    return found;
}

// Builds the spellings of the input that are searched for patterns: the model alone, brand plus
// model, and the latter without its leading brand words. For brand "华为" and model "Mate 70 Pro"
// these are "mate70pro", "huaweimate70pro" and again "mate70pro", so two needles remain.
QStringList resolveNeedles(const QString &brand, const QString &model)
{
    // The group repeats, so several brand words in a row go at once: "xiaomiredmik80" is cut down
    // to "k80".
    static const QRegularExpression leadingBrands = ecmaRegex(
        QStringLiteral("^(huawei|honor|xiaomi|redmi|oppo|vivo|iqoo|samsung|galaxy|oneplus|apple|iphone)+"));
    const QString normalizedModel = ModelSpecCatalog::normalizeText(model);
    // Needed for patterns without a brand word: in "huaweimate70pro" the pattern "mate70pro" is
    // glued to the "i" before it and would be rejected.
    const QString first = ecmaTrim(ModelSpecCatalog::compactModelText(normalizedModel));
    // Needed when the pattern spans both inputs: brand "iPhone" with model "15" matches the
    // pattern "iphone15" only in this joined form.
    const QString second = ecmaTrim(ModelSpecCatalog::compactModelText(
        ModelSpecCatalog::normalizeText(brand) + QLatin1Char(' ') + normalizedModel));
    // Covers a brand word typed into the model field, where the first needle carries it too:
    // "华为Mate70Pro" still yields "mate70pro". The replacement is made on a copy because the second
    // needle is used as well.
    const QString third = ecmaTrim(QString(second).replace(leadingBrands, QString()));
    QStringList needles;
    for (const QString &needle : {first, second, third}) {
        // Can leave the list empty although something was typed, for instance when the input is
        // only "苹果" or "手机", since compactModelText() removes both words.
        if (!needle.isEmpty() && !needles.contains(needle))
            needles << needle;
    }
    return needles;
}

// Recognises patterns that are only a one- or two-digit number with an optional suffix, such as
// "15", "16e" or "15promax". More than one brand uses such names, so they mean nothing without a
// brand. "300" and "13mini" do not fall under this rule.
bool isBareNumberPattern(const QString &pattern)
{
    static const QRegularExpression bare =
        ecmaRegex(QStringLiteral("^\\d{1,2}(e|air|plus|pro|promax|ultra|fold|flip)?$"), {.caseInsensitive = true});
    return bare.match(pattern).hasMatch();
}

// Tells whether a short pattern is telling enough to stand without a brand. "k80" contains "k8"
// and passes; "k90" contains none of these words, so a bare "K90" is not recognised while a bare
// "K80" is.
bool hasSeriesWord(const QString &pattern)
{
    static const QStringList series = {
        QStringLiteral("iphone"), QStringLiteral("mate"),  QStringLiteral("pura"), QStringLiteral("find"),
        QStringLiteral("reno"),   QStringLiteral("magic"), QStringLiteral("note"), QStringLiteral("k7"),
        QStringLiteral("k8"),     QStringLiteral("x20"),   QStringLiteral("x10"),  QStringLiteral("fold"),
        QStringLiteral("flip"),   QStringLiteral("turbo"),
    };
    for (const QString &word : series) {
        if (pattern.contains(word))
            return true;
    }
    return false;
}

// Returns the first acceptable row, or null. A bare "15 Pro" fits the pattern "15pro" of two
// brands, but both rows are strict, so nothing is found; with "小米" as the brand, the iphone row is
// dropped as foreign and xiaomi_15_pro is returned.
const ModelStorageEntry *findModel(const QString &brand, const QString &model)
{
    // Keeps the words as typed, including the Chinese brand names that the needles no longer
    // contain. Brand and model are joined, so it makes no difference which field names the brand.
    const QString source = ModelSpecCatalog::normalizeText(brand) + QLatin1Char(' ') + ModelSpecCatalog::normalizeText(model);
    const QStringList needles = resolveNeedles(brand, model);
    // Without a needle no pattern could match, so the walk over the table is saved.
    if (needles.isEmpty())
        return nullptr;
    for (const ModelStorageEntry &row : catalog()) {
        bool brandHit = textHasAny(source, row.brandAliases);
        // The needles can show a brand that the source hides: "one plus 13" does not contain
        // "oneplus" until compactModelText() has joined the two words.
        for (const QString &needle : needles)
            brandHit = brandHit || textHasAny(needle, row.brandAliases);
        // This has to hold for rows that are not strict as well. "huawei x200" contains the
        // pattern "x200", which could match without a brand, and this test is what keeps it from
        // returning the vivo row.
        if (sourceHasForeignBrand(source, row))
            continue;
        // The patterns of a row are judged one by one: one that matches but is too weak without a
        // brand does not rule out the next pattern of the same row.
        for (const QString &pattern : row.modelPatterns) {
            // One needle is enough. The needles are different spellings of one input, so a pattern
            // is not expected in all of them.
            const bool matched = std::any_of(needles.begin(), needles.end(), [&](const QString &needle) {
                return matchesModelPattern(needle, pattern);
            });
            if (!matched)
                continue;
            // For strict rows the brand is required however long the pattern is, so
            // "iphone17promax" counts because the name itself contains an alias, while "17promax"
            // alone does not.
            if (row.strict && !brandHit)
                continue;
            // Only rows that are not strict get this far without a brand. The test must precede
            // the length rule below, because "15promax" has eight characters and would pass there.
            if (!brandHit && isBareNumberPattern(pattern))
                continue;
            // Without a brand, a pattern needs six characters or a series word. "mate70" passes by
            // length and "k80" by its series, while "a5x" is accepted only together with its
            // brand.
            if (brandHit || pattern.size() >= 6 || hasSeriesWord(pattern))
                return &row;
        }
    }
    return nullptr;
}

// Normalises the options as typed values are normalised and drops blank ones. Order and duplicates
// are kept, so the same option listed twice counts as two candidates.
QStringList normalizedOptions(const QStringList &options)
{
    QStringList normalized;
    for (const QString &option : options) {
        const QString text = ModelSpecCatalog::normalizeText(option);
        if (!text.isEmpty())
            normalized << text;
    }
    return normalized;
}

// A single option with "+" is enough to treat the whole list as RAM and storage pairs, so a list
// should not mix pairs with plain capacities.
bool hasCombination(const QStringList &options)
{
    return std::any_of(options.begin(), options.end(),
                       [](const QString &option) { return option.contains(QLatin1Char('+')); });
}

// Several candidates are as good as none: the caller gets empty text rather than an arbitrary
// pick.
QString onlyOne(const QStringList &taken)
{
    return taken.size() == 1 ? taken.first() : QString();
}

} // namespace model_spec_catalog
} // namespace

QString ModelSpecCatalog::normalizeText(const json::value &value)
{
    // JSON null becomes the word "null" and not empty text, so a later isEmpty() test treats it as
    // a value. The QString overload has no such case.
    if (value.is_null())
        return QStringLiteral("null");
    return model_spec_catalog::collapseWhiteSpace(normalizeProductText(value));
}

QString ModelSpecCatalog::normalizeText(const QString &text)
{
    return model_spec_catalog::collapseWhiteSpace(text);
}

// Builds the key under which two spellings of a colour are equal: "黑色" and "黑" both give "黑".
// Upper and lower case and inner blanks do not count either.
QString ModelSpecCatalog::normalizeColorKey(const QString &text)
{
    QString key = normalizeText(text).toLower();
    // Only one "色" at the very end goes, so "沙漠色钛金属" keeps the one in the middle. The text "色"
    // alone leaves an empty key, which isCompatible() treats as no match.
    if (key.endsWith(QStringLiteral("色")))
        key.chop(1);
    return model_spec_catalog::withoutWhiteSpace(key);
}

// Reduces a text to its storage size: "256g", "256 GB" and "12G+256G" all give "256GB". A number
// without a unit gives an empty key. Sizes are not converted, so "1024GB" and "1TB" stay
// different.
QString ModelSpecCatalog::normalizeCapacityKey(const QString &text)
{
    static const QRegularExpression combination =
        ecmaRegex(QStringLiteral("(\\d+)\\s*(?:GB|G)?\\s*\\+\\s*(\\d+(?:\\.\\d+)?)\\s*(TB|T|GB|G)\\b"));
    static const QRegularExpression capacity = ecmaRegex(QStringLiteral("(\\d+(?:\\.\\d+)?)\\s*(TB|T|GB|G)\\b"));
    const QString subject = model_spec_catalog::capacitySubject(text);
    // The patterns let through only T, TB, G and GB, so the first letter settles the unit and "1T"
    // becomes "1TB".
    const auto unit = [](const QString &u) { return u.startsWith(QLatin1Char('T')) ? QStringLiteral("TB") : QStringLiteral("GB"); };
    // The pair has to be tried first. On "12G+256G" the plain capacity pattern would stop at "12G"
    // and report the RAM as the storage size.
    QRegularExpressionMatch match = combination.match(subject);
    // Group 1, the RAM, is dropped on purpose in this key; normalizeMemoryKey() is the one that
    // keeps it.
    if (match.hasMatch())
        return match.captured(2) + unit(match.captured(3));
    match = capacity.match(subject);
    if (match.hasMatch())
        return match.captured(1) + unit(match.captured(2));
    return {};
}

// The key for RAM and storage together: "12GB+256GB", "12+256g" and "12G/256G" all give "12+256G",
// and "16G+1T" gives "16+1TB". A text without both numbers gives an empty key, which callers must
// check before comparing.
QString ModelSpecCatalog::normalizeMemoryKey(const QString &text)
{
    const QRegularExpressionMatch match = model_spec_catalog::memoryMatch(text);
    if (!match.hasMatch())
        return {};
    return match.captured(1) + QLatin1Char('+') + match.captured(2)
           + (match.captured(3).startsWith(QLatin1Char('T')) ? QStringLiteral("TB") : QStringLiteral("G"));
}

// Writes the label shown to users and is not meant as a key: "12+256GB" becomes "12G+256G", and
// "16+1T" becomes "16G+1TB".
QString ModelSpecCatalog::formatAndroidMemoryLabel(const QString &value)
{
    const QRegularExpressionMatch match = model_spec_catalog::memoryMatch(value);
    // A text that is not a pair is passed through with only its white space tidied, so a plain
    // "256GB" remains usable as a label.
    if (!match.hasMatch())
        return normalizeText(value);
    return match.captured(1) + QLatin1String("G+") + match.captured(2)
           + (match.captured(3).startsWith(QLatin1Char('T')) ? QStringLiteral("TB") : QStringLiteral("G"));
}

// Brings a model name into the form of the catalogue patterns: lower case, Latin brand words, no
// blanks, no bracketed remarks. "小米手机 15 Pro（国行）" becomes "xiaomi15pro". A pattern in the table
// can match only if it is written in this form.
QString ModelSpecCatalog::compactModelText(const QString &text)
{
    // These words are deleted and not translated, because the patterns of that brand start with
    // "iphone" or a number: "Apple iPhone 15" has to end as "iphone15".
    static const QRegularExpression apple = ecmaRegex(QStringLiteral("苹果|apple"), {.caseInsensitive = true});
    static const struct {
        QRegularExpression pattern;
        QString replacement;
    } brands[] = {
        {ecmaRegex(QStringLiteral("华为|huawei"), {.caseInsensitive = true}), QStringLiteral("huawei")},
        {ecmaRegex(QStringLiteral("荣耀|honor"), {.caseInsensitive = true}), QStringLiteral("honor")},
        {ecmaRegex(QStringLiteral("小米|xiaomi"), {.caseInsensitive = true}), QStringLiteral("xiaomi")},
        {ecmaRegex(QStringLiteral("红米|redmi"), {.caseInsensitive = true}), QStringLiteral("redmi")},
        {ecmaRegex(QStringLiteral("一加|oneplus|one\\s*plus"), {.caseInsensitive = true}), QStringLiteral("oneplus")},
        {ecmaRegex(QStringLiteral("三星|samsung"), {.caseInsensitive = true}), QStringLiteral("samsung")},
    };
    static const QRegularExpression arrows = ecmaRegex(QStringLiteral("[>＞]"));
    // The lazy ".*?" ends at the nearest closing bracket. In "mate70(国行)pro(黑)" it removes two
    // remarks and leaves "mate70pro"; a greedy match would swallow the "pro" between them. Opening
    // and closing brackets may differ in width.
    static const QRegularExpression bracketed = ecmaRegex(QStringLiteral("[（(].*?[）)]"));

    QString compact = normalizeText(text).toLower();
    compact.remove(apple);
    for (const auto &brand : brands)
        compact.replace(brand.pattern, brand.replacement);
    // The arrow becomes a blank that the next step removes, so a category path such as "华为>Mate70"
    // ends as "huaweimate70".
    compact.replace(arrows, QStringLiteral(" "));
    compact = model_spec_catalog::withoutWhiteSpace(compact);
    compact.remove(bracketed);
    // This generic word can stand between the brand and the number. Left in place, it would keep
    // "xiaomi手机15" from matching the pattern "xiaomi15".
    compact.remove(QStringLiteral("手机"));
    return compact;
}

// Looks only for brand words and does not consult the catalogue. It also accepts "ipad", for which
// the table has no row, so true here does not imply that isKnownModel() is true.
bool ModelSpecCatalog::looksLikeAppleBrand(const QString &brand, const QString &model)
{
    const QString source = (normalizeText(brand) + QLatin1Char(' ') + normalizeText(model)).toLower();
    return model_spec_catalog::textHasAny(source, {QStringLiteral("iphone"), QStringLiteral("ipad"), QStringLiteral("苹果"),
                               QStringLiteral("apple")});
}

bool ModelSpecCatalog::isKnownModel(const QString &brand, const QString &model)
{
    return model_spec_catalog::findModel(brand, model) != nullptr;
}

// Gives the id column of the matched row, or empty text when findModel() finds none. Since the
// first match wins, moving rows in the table can change the id returned for the same input.
QString ModelSpecCatalog::matchedModelId(const QString &brand, const QString &model)
{
    const model_spec_catalog::ModelStorageEntry *row = model_spec_catalog::findModel(brand, model);
    return row ? row->id : QString();
}

int ModelSpecCatalog::rowCount()
{
    return int(model_spec_catalog::catalog().size());
}

// False for exactly the two fields that fieldDefaults() answers from the catalogue.
bool ModelSpecCatalog::allowsGenericSuggestions(const QString &fieldKey)
{
    return fieldKey != QLatin1String("color") && fieldKey != QLatin1String("storage");
}

// Returns the options the matched row holds for one field. An empty list can mean an unknown
// model, a field the catalogue does not cover or a row with an empty column; the caller cannot
// tell these apart here.
QStringList ModelSpecCatalog::fieldDefaults(const QString &brand, const QString &fieldKey, const QString &model)
{
    const model_spec_catalog::ModelStorageEntry *row = model_spec_catalog::findModel(brand, model);
    // isCompatible() reads an empty option list as no restriction, so passing this result on for
    // an unknown model accepts every value.
    if (!row)
        return {};
    if (fieldKey == QLatin1String("color"))
        return row->colors;
    if (fieldKey == QLatin1String("storage")) {
        if (!row->memories.isEmpty()) {
            QStringList labels;
            // The table already uses the label form; going through the formatter also evens out an
            // entry written as "12+256GB".
            for (const QString &memory : row->memories)
                labels << formatAndroidMemoryLabel(memory);
            return labels;
        }
        // Plain capacities are offered for this brand only. Another brand's row without memory
        // combinations falls through to the empty list, since its capacities alone would not tell
        // the RAM.
        if (row->brand == QLatin1String("apple"))
            return row->storages;
    }
    return {};
}

// Maps a typed value to the one option it must mean and returns that option's normalised spelling,
// or empty text when none or several fit. It tries equal text first, then equal keys for storage
// and colour, and last, for colour only, a prefix.
QString ModelSpecCatalog::resolveRecommendedValue(const QStringList &options, const QString &fieldKey,
                                                  const QString &value)
{
    const QString normalizedValue = normalizeText(value);
    const QStringList normalized = model_spec_catalog::normalizedOptions(options);
    // With nothing typed or no usable option there is nothing to choose from; lists that hold only
    // blank entries end here too.
    if (normalizedValue.isEmpty() || normalized.isEmpty())
        return {};

    QStringList taken;
    for (const QString &option : normalized) {
        if (option.compare(normalizedValue, Qt::CaseInsensitive) == 0)
            taken << option;
    }
    // A direct hit ends the search. With no hit, or with the same option listed twice, the rules
    // of the field decide.
    if (taken.size() == 1)
        return taken.first();

    if (fieldKey == QLatin1String("storage")) {
        // The kind of list selects the key function, used for the value and the options alike.
        // Against "12G+256G" the value "12+256g" has the same memory key and resolves; in a list
        // of plain capacities "256g" finds "256GB".
        const auto key = model_spec_catalog::hasCombination(normalized) ? &ModelSpecCatalog::normalizeMemoryKey
                                                    : &ModelSpecCatalog::normalizeCapacityKey;
        const QString valueKey = key(normalizedValue);
        // Without this exit, a value with no readable size would equal every option that also has
        // an empty key. A plain "256GB" ends here when the options are pairs, because it does not
        // say which RAM is meant.
        if (valueKey.isEmpty())
            return {};
        // Hits of the exact comparison must go first, or they would be counted a second time.
        taken.clear();
        for (const QString &option : normalized) {
            if (key(option) == valueKey)
                taken << option;
        }
        return model_spec_catalog::onlyOne(taken);
    }

    if (fieldKey == QLatin1String("color")) {
        // Lets "黑" find "黑色". Unlike the storage branch, a failure here does not end the search,
        // because the prefix step follows.
        const QString valueKey = normalizeColorKey(normalizedValue);
        taken.clear();
        for (const QString &option : normalized) {
            if (normalizeColorKey(option) == valueKey)
                taken << option;
        }
        if (taken.size() == 1)
            return taken.first();
        taken.clear();
        // One character is too little to go on: with "深空黑色" as the only option starting with "深",
        // that single character would already select it. Two characters such as "宇宙" may complete
        // to "宇宙橙色".
        if (normalizedValue.size() >= 2) {
            for (const QString &option : normalized) {
                // Compares the text as typed and not the colour key, so "深空色" does not complete to
                // "深空黑色", while "深空" does.
                if (option.startsWith(normalizedValue, Qt::CaseInsensitive))
                    taken << option;
            }
        }
        return model_spec_catalog::onlyOne(taken);
    }
    // Fields other than storage and colour know only the exact comparison.
    return {};
}

// Tells whether a value may stay next to the given options. It needs one or more options with an
// equal key, not exactly one, and it accepts no colour prefixes: "宇宙" has to be resolved to the
// full name before it counts as compatible.
bool ModelSpecCatalog::isCompatible(const QStringList &options, const QString &fieldKey, const QString &value)
{
    // Comes before the test for an empty value, so without options even an empty value is
    // compatible.
    if (options.isEmpty())
        return true;
    const QString normalizedValue = normalizeText(value);
    if (normalizedValue.isEmpty())
        return false;
    if (fieldKey == QLatin1String("storage")) {
        // The options are not normalised beforehand, because the key functions do that themselves.
        if (model_spec_catalog::hasCombination(options)) {
            const QString valueKey = normalizeMemoryKey(normalizedValue);
            // With pairs on offer, the value must name both sizes: "256GB" is rejected against
            // "12G+256G".
            return !valueKey.isEmpty() && std::any_of(options.begin(), options.end(), [&](const QString &option) {
                return normalizeMemoryKey(option) == valueKey;
            });
        }
        const QString valueKey = normalizeCapacityKey(normalizedValue);
        // Plain capacity lists are more lenient: a text without a readable size, such as "256"
        // with no unit, is not judged and is let through.
        if (valueKey.isEmpty())
            return true;
        // The capacity key ignores RAM, so "12G+256G" is compatible with a list that offers
        // "256GB".
        return std::any_of(options.begin(), options.end(),
                           [&](const QString &option) { return normalizeCapacityKey(option) == valueKey; });
    }
    if (fieldKey == QLatin1String("color")) {
        const QString valueKey = normalizeColorKey(normalizedValue);
        return !valueKey.isEmpty() && std::any_of(options.begin(), options.end(), [&](const QString &option) {
            return normalizeColorKey(option) == valueKey;
        });
    }
    // Other fields are not bound to their suggestions; any text that is not blank is accepted.
    return true;
}

// Gives the key under which two suggestions count as the same entry. It is empty only for blank
// input, because texts without a special key fall back to their own lower-cased form.
QString ModelSpecCatalog::suggestionDedupeKey(const QString &fieldKey, const QString &value)
{
    const QString normalizedValue = normalizeText(value);
    if (normalizedValue.isEmpty())
        return {};
    if (fieldKey == QLatin1String("storage")) {
        // The memory key has to come first. The capacity key of both "12G+256G" and "16G+256G" is
        // "256GB", so asking for it first would merge two different options into one.
        const QString memory = normalizeMemoryKey(normalizedValue);
        if (!memory.isEmpty())
            return memory;
        const QString capacity = normalizeCapacityKey(normalizedValue);
        if (!capacity.isEmpty())
            return capacity;
    } else if (fieldKey == QLatin1String("color")) {
        const QString colour = normalizeColorKey(normalizedValue);
        if (!colour.isEmpty())
            return colour;
    }
    // Reached by all other fields and by storage or colour texts without a key of their own; a
    // storage entry "256" without a unit is thus compared as plain text.
    return normalizedValue.toLower();
}

// Keeps the first spelling of each entry and the order of the input. For colour, "黑色" followed by
// "黑" leaves "黑色"; in the opposite order "黑" would remain, so callers should put the preferred
// source first.
QStringList ModelSpecCatalog::dedupeSuggestions(const QString &fieldKey, const QStringList &values)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString &value : values) {
        const QString normalizedValue = normalizeText(value);
        if (normalizedValue.isEmpty())
            continue;
        const QString key = suggestionDedupeKey(fieldKey, normalizedValue);
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        // The tidied value goes into the list and not its key, which would show "12+256G" in place
        // of "12G+256G".
        result << normalizedValue;
    }
    return result;
}
