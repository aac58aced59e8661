// The sample shop with records typed in the dictionaries' own words: customers called "现金" and "散客", a repair
// of a "华为" whose fault reads "换电池", a trade-in, a supplier and a staff member named with words the client
// translates, a store called "我的店铺" and a model category named so too, besides many more such words drawn
// from the literal tables themselves. A screen that shows one of them must show it as typed in every language;
// a screen that sends the shop's data through the dictionaries shows "Cash" instead.
//
//   const TypedWordsShop typed = typedWordsShop();
//   ScreenWalk walk({.fixturesDir = ..., .prepareShop = typed.prepare, .shopWrites = typed.writes});
//   ... untypedShopTexts(shownTexts(window), typed.anchored) ...
#pragma once

#include "support/untranslated_texts.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <boost/json.hpp>

#include <functional>
#include <utility>

class SampleShop;

struct TypedWordsShop {
    // Puts the records that live in the shop itself first: the repair, the supplier, the staff member, the
    // store's name and the model category of the newest product.
    std::function<void(SampleShop &)> prepare;
    // The customers and the trade-in, added through the shop's own endpoints (they go first in their lists).
    QList<std::pair<QString, boost::json::object>> writes;
    // Each typed word with a text of its record that no dictionary changes (its phone, its order number).
    QList<TypedShopText> anchored;
    // Typed words shown without such a text beside them (the store's name, the category): each must show as
    // typed somewhere.
    QStringList anywhere;
};

// The Chinese texts of the literal tables that a customer or an item could be called: two to four Chinese
// characters and nothing else, translated otherwise into English and Uyghur; `count` of them, spread over the
// tables' whole order, always the same ones.
QStringList dictionaryWords(int count);

TypedWordsShop typedWordsShop();
