// Reading the backend's replies: every body becomes one record (a JSON object), `success` is coerced to a
// boolean, and a few rules decide when a record is a failure, which message it carries, whether it is worth
// caching and whether a failure means the login session is no longer valid. Pure rules of the API client.
#pragma once

#include "core/network/api_exception.h"

#include <QByteArray>
#include <QString>
#include <boost/json.hpp>

#include <optional>
#include <string_view>

namespace ApiReply {

// The member that carries the caller's session hint inside a failure payload.
inline constexpr std::string_view sessionHintKey = "__session_invalid_hint";

// The member the client adds to a reply it answered from its earlier copy because the read itself failed:
// {"stored_at": when the copy was stored, ms since the epoch; "reason": the failure's sentence}. A screen that
// shows such a reply says that its figures are the last ones, not this read's.
inline constexpr std::string_view earlierCopyKey = "__earlier_copy";
// The sentence of the failed read a reply stands in for, when the reply is an earlier copy (the reason may be
// empty); nullopt for a reply of the read itself.
std::optional<QString> earlierCopyReason(const boost::json::object &reply);

// A reply body as received to the normalised record:
//   object            -> that object, `success` coerced
//   array             -> {"success": true, "data": the array}
//   blank             -> {"success": false, "message": "响应为空", "raw": the body}
//   anything else     -> {"success": false, "message": "Invalid response format", "raw": the cleaned body}
// Malformed UTF-8 is replaced, a leading byte-order mark and surrounding blanks are dropped, loose JSON is
// repaired (LooseJson::decode).
boost::json::object normalize(std::string_view body);
boost::json::object normalize(const QByteArray &body);
// The JSON of a reply body read as normalize() reads it (mark and blanks dropped, loose JSON repaired, a lone
// escaped surrogate read as U+FFFD, malformed UTF-8 replaced), without the record made of it: for callers with
// their own envelope. nullopt when the body is blank or holds no JSON.
std::optional<boost::json::value> decodeBody(std::string_view body);
// The record for "no reply at all" (a transport failure without a body).
boost::json::object normalizeMissing();

// Rewrites `success` in place: numbers are true only when equal to 1; texts only for "1", "true", "ok",
// "success", "yes" (trimmed, any case); absent and boolean values stay.
void coerceSuccessFlag(boost::json::object &record);

// True only when `success` is present and false, a number not above 0, or one of the words
// "0", "false", "no", "fail", "failed", "error".
bool isExplicitFailurePayload(const boost::json::object &payload);

// The first non-blank of `message`, `msg`, `error` (the text "null" counts as blank); else `fallback`; else
// "网络请求失败" without a status (or below 1); else "请求失败(<status>)", composed from its row (it reads in the
// user's language wherever it is shown).
QString messageFromResponse(const boost::json::object &payload, std::optional<int> statusCode,
                            const QString &fallback = {});

// A copy of the payload with the hint (trimmed, lower-cased) under sessionHintKey; the payload itself when
// the hint is blank.
boost::json::object attachSessionInvalidHint(boost::json::object payload, const QString &hint);

// Whether a reply carries anything beyond its envelope: used to keep empty answers out of the read cache.
bool hasMeaningfulContent(const boost::json::value &value, int depth = 0);
bool shouldCachePayload(const boost::json::object &payload);

// Session-invalid rules on a raised failure.
QString sessionInvalidHint(const ApiException &exception);
QString sessionInvalidErrorCode(const ApiException &exception);
bool looksLikeSessionInvalid(const ApiException &exception);
// The sentence shown in the session-expiry dialog.
QString normalizeSessionInvalidMessage(const ApiException &exception);
// "logged_in_elsewhere", "device_replaced", "session_expired" or "session_invalid".
QString extractSessionInvalidReason(const ApiException &exception);

} // namespace ApiReply
