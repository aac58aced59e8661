// The small containers of the keyword search: maps and sets keyed by 64-bit numbers, a set of texts keyed by
// their hashes, a set of a few characters and a trie with its edges in one array. A part's expansion and the
// walk over a text look them up for every step, form and position, a few dozen times each, where Qt's hashed
// containers and one allocation per node cost more than the rest of the work. Kept apart so that each can be
// tested on its own (tests/core/product/search_flat_tables_test.cpp).
#pragma once

#include <QStringView>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace search_variants {

// The key a table takes from a text's 64-bit hash: the whole hash, or (a test's setting, passed where the
// tables are made) only its lowest `bits`, so that different texts share keys and every path that tells such
// texts apart is taken.
struct HashKeys {
    int bits = 64;
    bool full() const { return bits >= 64; }
    quint64 operator()(quint64 hash) const { return full() ? hash : hash & ((quint64(1) << bits) - 1); }
};

// Open addressing with linear probing; each key once.
template<typename Value>
class FlatMap64
{
public:
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    bool contains(quint64 key) const { return find(key) != nullptr; }
    const Value *find(quint64 key) const
    {
        if (m_size == 0)
            return nullptr;
        for (std::size_t i = slotOf(key);; i = (i + 1) & m_mask) {
            const Entry &e = m_entries[i];
            if (!e.used)
                return nullptr;
            if (e.key == key)
                return &e.value;
        }
    }
    Value value(quint64 key, Value fallback = Value{}) const
    {
        const Value *found = find(key);
        return found ? *found : fallback;
    }
    // Adds `key` with `value` unless it is there; true when added.
    bool insert(quint64 key, Value value = Value{})
    {
        if ((m_size + 1) * 2 > m_entries.size())
            grow();
        for (std::size_t i = slotOf(key);; i = (i + 1) & m_mask) {
            Entry &e = m_entries[i];
            if (!e.used) {
                e = Entry{key, std::move(value), true};
                ++m_size;
                return true;
            }
            if (e.key == key)
                return false;
        }
    }
    // Room for `count` entries without growing.
    void reserve(std::size_t count)
    {
        std::size_t capacity = 16;
        while (capacity < 2 * count)
            capacity *= 2;
        if (capacity <= m_entries.size())
            return;
        std::vector<Entry> old = std::exchange(m_entries, std::vector<Entry>(capacity));
        m_mask = capacity - 1;
        m_shift = 64 - std::countr_zero(capacity);
        m_size = 0;
        for (Entry &e : old) {
            if (e.used)
                insert(e.key, std::move(e.value));
        }
    }
    void clear()
    {
        m_entries.clear();
        m_size = 0;
        m_mask = 0;
        m_shift = 60;
    }
    // Calls `f(key, value)` for every entry.
    template<typename F>
    void forEach(F &&f) const
    {
        for (const Entry &e : m_entries) {
            if (e.used)
                f(e.key, e.value);
        }
    }

private:
    struct Entry {
        quint64 key = 0;
        Value value{};
        bool used = false;
    };
    std::size_t slotOf(quint64 key) const { return std::size_t((key * 0x9E3779B97F4A7C15ULL) >> m_shift); }
    void grow() { reserve(std::max<std::size_t>(8, m_entries.size())); }

    std::vector<Entry> m_entries;
    std::size_t m_size = 0;
    std::size_t m_mask = 0;
    int m_shift = 60;
};

struct NoValue {};
using FlatSet64 = FlatMap64<NoValue>;

// Texts, each once, found by their hash and then compared: two texts with one hash are two entries. Each text
// gets a number, in the order added, which the tables that hold such texts keep in place of the hash (numbers
// never collide).
class HashedTexts
{
public:
    explicit HashedTexts(HashKeys keys = {}) : m_keys(keys) {}

    std::size_t size() const { return m_spans.size(); }
    // The number of `text` (whose hash is `hash`), or -1.
    int find(quint64 hash, std::u16string_view text) const
    {
        if (m_spans.empty())
            return -1;
        const quint64 key = m_keys(hash);
        for (std::size_t i = slotOf(key);; i = (i + 1) & m_mask) {
            const Slot &s = m_slots[i];
            if (s.id < 0)
                return -1;
            if (s.key == key && textOf(s.id) == text)
                return s.id;
        }
    }
    bool contains(quint64 hash, std::u16string_view text) const { return find(hash, text) >= 0; }
    // The number of `text`, added unless it is there; `added` tells which.
    int insert(quint64 hash, std::u16string_view text, bool *added = nullptr)
    {
        if ((m_spans.size() + 1) * 2 > m_slots.size())
            grow();
        const quint64 key = m_keys(hash);
        for (std::size_t i = slotOf(key);; i = (i + 1) & m_mask) {
            Slot &s = m_slots[i];
            if (s.id < 0) {
                s = Slot{key, int(m_spans.size())};
                m_spans.emplace_back(std::uint32_t(m_chars.size()), std::uint32_t(text.size()));
                m_chars.append(text);
                m_hashes.push_back(hash);
                if (added)
                    *added = true;
                return s.id;
            }
            if (s.key == key && textOf(s.id) == text) {
                if (added)
                    *added = false;
                return s.id;
            }
        }
    }
    std::u16string_view textOf(int id) const
    {
        const auto &[at, size] = m_spans[std::size_t(id)];
        return std::u16string_view(m_chars).substr(at, size);
    }
    quint64 hashOf(int id) const { return m_hashes[std::size_t(id)]; }

private:
    struct Slot {
        quint64 key = 0;
        int id = -1; // -1: free
    };
    std::size_t slotOf(quint64 key) const { return std::size_t((key * 0x9E3779B97F4A7C15ULL) >> m_shift); }
    void grow()
    {
        const std::size_t capacity = std::max<std::size_t>(16, 2 * m_slots.size());
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(capacity));
        m_mask = capacity - 1;
        m_shift = 64 - std::countr_zero(capacity);
        for (const Slot &s : old) {
            if (s.id < 0)
                continue;
            std::size_t i = slotOf(s.key);
            while (m_slots[i].id >= 0)
                i = (i + 1) & m_mask;
            m_slots[i] = s;
        }
    }

    HashKeys m_keys;
    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    int m_shift = 60;
    std::u16string m_chars;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_spans; // by number: where its text lies in m_chars
    std::vector<quint64> m_hashes;                                // by number: its full hash
};

// A few characters (the first or last ones of a part's variants), each once: a folded bitmap answers most
// look-ups, the list the rest.
class CharSet
{
public:
    void insert(char16_t c)
    {
        const std::uint64_t bit = std::uint64_t(1) << (c & 63);
        std::uint64_t &word = m_bits[(c >> 6) & 15];
        if ((word & bit) && std::find(m_chars.cbegin(), m_chars.cend(), c) != m_chars.cend())
            return;
        word |= bit;
        m_chars.push_back(c);
    }
    void unite(const CharSet &other)
    {
        for (const char16_t c : other.m_chars)
            insert(c);
    }
    std::vector<char16_t>::const_iterator begin() const { return m_chars.cbegin(); }
    std::vector<char16_t>::const_iterator end() const { return m_chars.cend(); }

private:
    std::array<std::uint64_t, 16> m_bits{};
    std::vector<char16_t> m_chars;
};

// A trie of texts by UTF-16 unit: each node's children in a list of edges (a few each), all edges in one array
// (a part's trie has thousands of nodes: one allocation each cost more than the rest of making it), the root
// node 0, and a payload on every node (what ends there).
template<typename Payload>
class Trie
{
public:
    Trie() : m_nodes(1) {}

    // The child of `node` by `c`; 0 (the root, no one's child) when there is none.
    std::uint32_t child(std::uint32_t node, char16_t c) const
    {
        for (std::uint32_t e = m_nodes[node].firstEdge; e != 0; e = m_edges[e].next) {
            if (m_edges[e].c == c)
                return m_edges[e].child;
        }
        return 0;
    }
    // The node where `text` ends; 0 when it is not in the trie (or empty).
    std::uint32_t nodeOf(std::u16string_view text) const
    {
        std::uint32_t node = 0;
        for (const char16_t c : text) {
            node = child(node, c);
            if (node == 0)
                return 0;
        }
        return node;
    }
    // The node where `text` ends, made as needed.
    std::uint32_t add(std::u16string_view text)
    {
        std::uint32_t node = 0;
        for (const char16_t c : text) {
            std::uint32_t next = child(node, c);
            if (next == 0) {
                next = std::uint32_t(m_nodes.size());
                m_edges.push_back(Edge{c, next, m_nodes[node].firstEdge});
                m_nodes[node].firstEdge = std::uint32_t(m_edges.size() - 1);
                m_nodes.emplace_back();
            }
            node = next;
        }
        return node;
    }
    Payload &operator[](std::uint32_t node) { return m_nodes[node].payload; }
    const Payload &operator[](std::uint32_t node) const { return m_nodes[node].payload; }

private:
    struct Edge {
        char16_t c;
        std::uint32_t child;
        std::uint32_t next; // the next edge of the same node; 0 ends the list
    };
    struct Node {
        std::uint32_t firstEdge = 0;
        Payload payload{};
    };
    std::vector<Node> m_nodes;
    std::vector<Edge> m_edges = std::vector<Edge>(1); // edge 0 stands for none
};

// A Qt text as the UTF-16 units the tables read.
inline std::u16string_view unitsOf(QStringView text)
{
    return std::u16string_view(reinterpret_cast<const char16_t *>(text.data()), std::size_t(text.size()));
}

} // namespace search_variants
