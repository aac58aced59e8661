// Text rules of the desktop tables and cards: the first value worth showing, and money.
#pragma once

#include <QString>
#include <boost/json.hpp>

// The trimmed text form of the first value that is not null, not blank and not "null" in any letter case;
// the empty text when there is none.
QString desktopFirstNonEmpty(const boost::json::array &values);

// The money text of a value: "--" for null or blank; a text already starting with "¥" or "￥" unchanged; a
// number (thousands commas allowed) as "¥" and the number without separators, with no decimals when it is whole
// and exactly two otherwise ("¥-35.50" for -35.5); any other text (such as "面议") unchanged.
QString desktopMoney(const boost::json::value &value);

// desktopMoney with a negative number written the way the rest of the client writes one: "-¥35.50". For the
// tables and cards whose own rule leaves the sign's place open; a text that came with its own "¥" stays as it came.
QString desktopSignedMoney(const boost::json::value &value);
