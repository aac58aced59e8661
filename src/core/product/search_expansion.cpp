// The expansion of a keyword part (search_expansion.h). A step's text is hashed from the pieces of the form it
// changes and made only when no form has that text: most steps lead to a form made before, and such a step adds
// nothing, neither the text nor its compact and shorthand forms.
#include "core/product/search_expansion.h"

#include <QHash>

#include <algorithm>

namespace search_variants {

using namespace search_text;

quint64 pieceHash(QStringView text)
{
    quint64 h = 0;
    for (const QChar c : text)
        h = h * pieceHashBase + c.unicode() + 1;
    return h;
}

// The texts and aliases are short, where a plain search beats QString::replace's matcher, made afresh for every
// call.
QString replaced(const QString &text, const QString &from, const QString &to)
{
    const QStringView t(text);
    const qsizetype n = from.size();
    QString out;
    out.reserve(text.size() + std::max<qsizetype>(0, to.size() - n) * (text.size() / std::max<qsizetype>(1, n)));
    qsizetype at = 0;
    for (qsizetype i = 0; i + n <= t.size();) {
        if (t[i] == from.front() && t.sliced(i, n) == QStringView(from)) {
            out.append(t.sliced(at, i - at));
            out.append(to);
            i += n;
            at = i;
        } else {
            ++i;
        }
    }
    out.append(t.sliced(at));
    return out;
}

// Whether `form` is `text` with the alias of length `aliasSize` at `places` put as `to` (`size` long).
namespace {

bool isReplaced(QStringView form, QStringView text, const std::vector<qsizetype> &places, qsizetype aliasSize,
                QStringView to, qsizetype size)
{
    if (form.size() != size)
        return false;
    qsizetype f = 0;
    qsizetype from = 0;
    for (const qsizetype place : places) {
        if (form.sliced(f, place - from) != text.sliced(from, place - from) || form.sliced(f + place - from, to.size()) != to)
            return false;
        f += place - from + to.size();
        from = place + aliasSize;
    }
    return form.sliced(f) == text.sliced(from);
}

} // namespace

KeywordForms expandKeywordForms(const QString &text, int maxSteps, HashKeys keys)
{
    KeywordForms result;
    const QString n = normalize(text);
    if (n.isEmpty())
        return result;
    // The forms by their hash's key: the first form of each key, and any later one with a key taken (kept
    // apart by its text, so that two texts are never taken for one).
    FlatMap64<int> byHash;
    QHash<QString, int> sharedHash;
    QList<int> frontier;
    // Whether a form's compact and shorthand forms were added with it: true for the texts steps made, not for
    // the forms added as another's. Forms come in order of their steps, so a step that makes a text made before
    // (most of them do) adds nothing that text did not add then.
    std::vector<bool> ownFormsAdded;
    const auto addHashed = [&](const QString &form, quint64 h, int depth) {
        const int *first = byHash.find(keys(h));
        if (first && result.forms.at(*first).first == form)
            return *first;
        if (first) {
            const auto found = sharedHash.constFind(form);
            if (found != sharedHash.constEnd())
                return *found;
        }
        const int id = int(result.forms.size());
        if (first)
            sharedHash.insert(form, id);
        else
            byHash.insert(keys(h), id);
        result.forms.append({form, depth});
        ownFormsAdded.push_back(false);
        frontier.append(id);
        return id;
    };
    const auto add = [&](const QString &form, int depth) {
        return form.isEmpty() ? -1 : addHashed(form, pieceHash(form), depth);
    };
    add(n, 0);
    ownFormsAdded[0] = true;
    add(stripSpaces(n), 0);
    for (const QString &form : expandModelShorthand(n))
        add(form, 0);

    const AliasIndex &index = aliasIndex();
    std::vector<quint64> aliasHashes;
    for (const QString &alias : index.aliases)
        aliasHashes.push_back(pieceHash(alias));
    HashPowers power;
    std::vector<quint64> prefix; // prefix[i]: the hash of the form's first i units
    std::vector<qsizetype> places; // where the alias stands in the form, left to right, not overlapping
    int steps = 0;
    for (int depth = 1; depth <= 3 && !frontier.isEmpty(); ++depth) {
        const QList<int> current = std::exchange(frontier, {});
        for (const int rId : current) {
            const QString r = result.forms.at(rId).first;
            const AliasSet present = aliasesIn(r);
            if (result.expanded.size() <= std::size_t(rId)) {
                result.expanded.resize(std::size_t(rId) + 1);
                result.aliases.resize(std::size_t(rId) + 1);
            }
            result.expanded[std::size_t(rId)] = true;
            result.aliases[std::size_t(rId)] = present;
            if (present.none())
                continue;
            const QStringView rv(r);
            prefix.assign(1, 0);
            for (const QChar c : rv)
                prefix.push_back(prefix.back() * pieceHashBase + c.unicode() + 1);
            const auto sliceHash = [&](qsizetype from, qsizetype to) {
                return prefix[std::size_t(to)] - prefix[std::size_t(from)] * power(to - from);
            };
            for (std::size_t at = present._Find_first(); at < maxAliasCount; at = present._Find_next(at)) {
                const auto &[first, end] = index.groups[index.groupOf[at]];
                const QString &a = index.aliases[at];
                places.clear();
                for (qsizetype i = rv.indexOf(a); i >= 0; i = rv.indexOf(a, i + a.size()))
                    places.push_back(i);
                const std::size_t row = result.stepTargets.size();
                result.stepRows.insert(quint64(rId) << 8 | at, std::uint32_t(row));
                result.stepTargets.resize(row + (end - first), 0);
                for (std::size_t to = first; to < end; ++to) {
                    if (++steps > maxSteps) {
                        result.complete = false;
                        return result;
                    }
                    // The text the step makes, hashed from the form's pieces and the alias put in; it is
                    // made only when no form has that text.
                    const QString &b = index.aliases[to];
                    quint64 h = 0;
                    qsizetype from = 0;
                    for (const qsizetype place : places) {
                        h = (h * power(place - from) + sliceHash(from, place)) * power(b.size()) + aliasHashes[to];
                        from = place + a.size();
                    }
                    h = h * power(rv.size() - from) + sliceHash(from, rv.size());
                    const qsizetype size = rv.size() + qsizetype(places.size()) * (b.size() - a.size());
                    const int *known = byHash.find(keys(h));
                    const bool madeBefore = known && isReplaced(result.forms.at(*known).first, rv, places, a.size(), b, size);
                    if (madeBefore && ownFormsAdded[std::size_t(*known)]) {
                        result.stepTargets[row + (to - first)] = *known;
                        continue;
                    }
                    // A form added as another's (a compact or shorthand form) and made again by a step adds its
                    // own forms now, as every text a step makes does: the step that leaves a form as it is
                    // ("pro max" for "pro max") makes it too.
                    // A normalised text with one normalised alias put for another is normalised already.
                    const QString ns = madeBefore ? result.forms.at(*known).first : replaced(r, a, b);
                    const int nsId = madeBefore ? *known : ns.isEmpty() ? -1 : addHashed(ns, h, depth);
                    result.stepTargets[row + (to - first)] = nsId;
                    if (nsId < 0 || ownFormsAdded[std::size_t(nsId)])
                        continue;
                    ownFormsAdded[std::size_t(nsId)] = true;
                    if (ns.contains(QLatin1Char(' ')))
                        add(stripSpaces(ns), depth);
                    if (mayHoldModelShorthand(ns)) { // else its only form is the compact one, just added
                        for (const QString &form : expandModelShorthand(ns))
                            add(form, depth);
                    }
                }
            }
        }
    }
    result.steps = steps;
    return result;
}

} // namespace search_variants
