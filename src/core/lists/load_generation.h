// A stale-reply guard: every load takes a new generation, and a reply is applied only while its generation is
// still the current one. Bumping it without a load (a reset, a filter change) drops every reply in flight.
#pragma once

#include <QtGlobal>

class LoadGeneration
{
public:
    // Starts a new load and returns its generation; every earlier generation is stale from now on.
    quint64 next() { return ++m_current; }
    // Drops every load in flight without starting a new one.
    void invalidate() { ++m_current; }
    bool isCurrent(quint64 generation) const { return generation == m_current; }
    quint64 current() const { return m_current; }

private:
    quint64 m_current = 0;
};
