// The text rules every print page reads its records with: the first filled text (trimmed; empty and the
// placeholder "null", in lower case exactly, are not filled), a member's text and a map handed over as JSON text.
// Pure functions of texts and records.
#pragma once

#include <QString>
#include <QStringList>
#include <boost/json.hpp>

#include <initializer_list>
#include <string_view>

namespace PrintTexts {

// Trimmed texts; the first neither empty nor exactly "null".
QString firstNonEmpty(const QStringList &values);
// The member's text (valueText); empty when it is missing.
QString fieldText(const boost::json::object &record, std::string_view key);
// firstNonEmpty of the members named by `keys`, in that order.
QString firstField(const boost::json::object &record, std::initializer_list<std::string_view> keys);
// A map from JSON text, URI-encoded or not; empty when it is no map.
boost::json::object decodeMap(const QString &text);

} // namespace PrintTexts
