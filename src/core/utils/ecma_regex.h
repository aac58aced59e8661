// Patterns in this code base are written with ECMAScript semantics (as the rules were first written).
// QRegularExpression is PCRE2: its \s, $ and . differ. ecmaRegex() rewrites a pattern so that it matches
// what an ECMAScript engine would, and compiles it once.
//
// What is rewritten (outside and inside character classes as fits):
//   \s, \S  -> the ECMAScript white-space set (Unicode spaces, U+FEFF, line terminators)
//   \d, \w, \b stay ASCII, as in ECMAScript (PCRE2 without UCP is ASCII too)
//   $       -> end of input only (PCRE2 also matches before a final "\n") unless `multiline`
//   .       -> any character but \n, \r, U+2028, U+2029 (PCRE2 only excludes \n)
#pragma once

#include <QRegularExpression>
#include <QString>

struct EcmaRegexOptions {
    bool caseInsensitive = false;
    bool multiline = false;
};

QString ecmaToPcrePattern(const QString &pattern, EcmaRegexOptions options = {});
QRegularExpression ecmaRegex(const QString &pattern, EcmaRegexOptions options = {});

// ECMAScript's String.prototype.trim(): strips the ECMAScript white-space set at both ends
// (QString::trimmed() misses U+FEFF and does not agree on every space character).
QString ecmaTrim(const QString &text);
bool isEcmaWhiteSpace(QChar c);
// ECMAScript's LineTerminator: where "." stops and a line ends (\n, \r, U+2028, U+2029).
bool isEcmaLineTerminator(QChar c);
