// How gtest prints a QString in a failure message: the text itself, in quotes. One definition for every test
// file (test files share translation units in unity batches).
#pragma once
#include <QString>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
