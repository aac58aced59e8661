// One short Chinese sentence for any failure, for toasts, dialogs and error lines. Raw exception text never
// reaches the user: these rules find the most useful message in a failure (the backend's own message where
// there is one), strip technical prefixes, map time-outs, network, certificate, login and malformed-reply
// failures and bare status texts to fixed sentences, replace texts that expose internals with a fallback that
// names the action, and shorten long texts. Pure functions, no state; they never throw.
//
// A failure may come as a std::exception_ptr (what a catch (...) block has), an exception object, a record
// (a reply map or text) or a plain message. Recognised exception types: ApiException, HttpClientError,
// TimeoutException, MissingPluginException and PlatformException; library faults (std::logic_error and the
// std::bad_* family, system errors) count as technical.
#pragma once

#include <QString>
#include <QStringList>
#include <boost/json.hpp>

#include <exception>
#include <optional>

// "操作失败，请稍后重试": the fallback when the caller gives none (an empty or blank fallback means this one).
QString defaultUserFacingFallback();

QString userFacingErrorMessage(std::exception_ptr error, const QString &fallback = {});
QString userFacingErrorMessage(const std::exception &error, const QString &fallback = {});
QString userFacingErrorMessage(const boost::json::value &error, const QString &fallback = {});
QString userFacingErrorMessage(const QString &message, const QString &fallback = {});

// Whether `message`, a result of userFacingErrorMessage with `fallback`, is one of this client's own sentences
// (a fixed sentence or the fallback), which reads in the user's language, rather than the backend's own text,
// which is shown as it came.
bool isClientFailureSentence(const QString &message, const QString &fallback = {});

// The sentence for a failed action such as "保存" or "加载供应商": "<action>失败：<reason>", or the action's own
// fallback "<action>失败，请稍后重试" when nothing better is known.
QString userFacingActionErrorMessage(std::exception_ptr error, const QString &action, const QString &fallback = {});
QString userFacingActionErrorMessage(const std::exception &error, const QString &action,
                                     const QString &fallback = {});
QString userFacingActionErrorMessage(const boost::json::value &error, const QString &action,
                                     const QString &fallback = {});
QString userFacingActionErrorMessage(const QString &message, const QString &action, const QString &fallback = {});

// The failure line of one step of a larger action that went through: "<step>失败：<reason>" ("上架小店失败：" and
// why), composed from its row. The reason is a sentence composed here (its parts then read in the user's
// language; a reason that is itself a failed action's sentence, "发布失败：<why>", says the failure once in every
// language, Chinese included: "上架小店失败：<why>"), a client sentence, or the backend's own text, kept as it came.
QString stepFailureSentence(const QString &step, const QString &reason);
// "商品已入库，但" followed by the lines joined with "；", every line read in the user's language.
QString stockedInButSentence(const QStringList &lines);

// The line of figures or a list that the client answered from its earlier copy because their own read failed:
// "更新失败，当前显示上次数据：" and the failure's sentence (read in the user's language), or without one
// "更新失败，当前显示上次数据".
QString earlierCopySentence(const QString &reason);

// Cleans a text before it is shown. A text that is nothing but a technical prefix comes back empty unless a
// status rule applies (the toast then shows nothing); the two functions above give the fallback instead.
QString sanitizeUserFacingMessage(const QString &text, const QString &fallback = {},
                                  std::optional<int> statusCode = std::nullopt);
