// The cleaning of a failure text before it becomes a sentence for the user: the prefixes that exception text
// forms put in front of the message ("ApiException (400): ", "HttpClientError [bad response]: ",
// "AppImageUploadException: ", "Exception: ") are removed, white space is folded and repeated colons merged,
// until nothing changes.
#pragma once

#include <QString>

#include <initializer_list>
#include <string_view>

// The text cleaned, in time linear in its length: the result of repeating messageCleaningPass until it
// changes nothing.
QString cleanedMessageText(const QString &text);

// One pass of the rules: every prefix removed (in the order above, each over the whole text), every run of
// white space made one blank, every run of colons with blanks between them made its first colon, trimmed.
// A removal can join the text around it into a new prefix, which the next pass removes.
QString messageCleaningPass(const QString &text);

// The text trimmed, without the failure prefixes it starts with, one after the other: "ApiException:",
// "ApiException (400):", "Exception:", and "<kind>:" or "<kind> [...]:" for each of `kinds`, each with the blanks
// after it. Nothing inside the text is touched. Linear in the text.
QString withoutLeadingFailurePrefixes(const QString &text, std::initializer_list<std::u16string_view> kinds);
