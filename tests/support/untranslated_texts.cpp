/*
 * Splits texts into runs of Chinese characters and decides from each run and its neighbours
 * whether it is the shop's data or an untranslated caption. Known data texts are split the same
 * way and remembered by run, with the ways each one stood, and shown runs are looked up among
 * them. One check walks the texts of a window and reports the runs that nothing accounts for. The
 * other works the opposite way: it looks for typed shop words that appear translated although
 * their record is on screen.
 */
#include "support/untranslated_texts.h"

#include "core/localization/translation_catalog.h"
#include "features/account/presentation/clear_data_page.h"
#include "support/shown_texts.h"

namespace {
namespace untranslated_texts {

// Chinese punctuation is outside these ranges and ends a run: "删除，取消" is two runs.
bool isHan(char32_t c)
{
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)
           || (c >= 0x20000 && c <= 0x3FFFF);
}

} // namespace untranslated_texts
} // namespace

QList<HanRun> hanRuns(const QString &text)
{
    using untranslated_texts::isHan;
    const QList<uint> codes = text.toUcs4();
    // Places outside the text read as 0, which is no word character, so a run at either end of the
    // text counts as free there.
    const auto at = [&](qsizetype i) { return i >= 0 && i < codes.size() ? char32_t(codes[i]) : char32_t(0); };
    const auto isWordChar = [](char32_t c) { return c != 0 && QChar::isLetterOrNumber(c); };
    // The step leads away from the run, so three dots are read outwards on either side; a single
    // ellipsis character counts too.
    const auto isEllipsis = [&](qsizetype i, int step) {
        return at(i) == U'\u2026' || (at(i) == U'.' && at(i + step) == U'.' && at(i + 2 * step) == U'.');
    };
    QList<HanRun> runs;
    for (qsizetype i = 0; i < codes.size();) {
        if (!isHan(at(i))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < codes.size() && isHan(at(end)))
            ++end;
        HanRun run;
        for (qsizetype k = i; k < end; ++k) {
            const char32_t c = at(k);
            run.run += QString::fromUcs4(&c, 1);
        }
        // In "95新" the run "新" is bound before by the 5 and free after.
        run.boundBefore = isWordChar(at(i - 1));
        run.boundAfter = isWordChar(at(end));
        run.cutBefore = isEllipsis(i - 1, -1);
        run.cutAfter = isEllipsis(end, 1);
        runs.append(run);
        i = end;
    }
    return runs;
}

DataRuns::DataRuns()
{
    for (const QString &phrase : ClearDataTargetPage::confirmPhrases())
        add(phrase);
    // If the catalog has no such entry the empty text adds no run.
    add(TranslationCatalog::builtIn()->lookup(QStringLiteral("zh"), QStringLiteral("lang.zh")).value_or(QString()));
}

void DataRuns::add(const QString &text)
{
    for (const HanRun &run : hanRuns(text)) {
        // Ways of standing add up over all data texts. "95新" and "新A" together leave "新" free
        // after and free before, but not alone, which takes both sides free in one text.
        Standing &standing = m_runs[run.run];
        standing.alone = standing.alone || (!run.boundBefore && !run.boundAfter);
        standing.freeBefore = standing.freeBefore || !run.boundBefore;
        standing.freeAfter = standing.freeAfter || !run.boundAfter;
    }
}

bool DataRuns::holds(const HanRun &shown) const
{
    // A cut run needs only to be part of a known one, at the end the cut leaves whole: "换电…"
    // passes on "换电池". How the known run stood is not asked. When no part fits, the exact lookup
    // below still decides.
    if (shown.cutBefore || shown.cutAfter) {
        for (auto it = m_runs.cbegin(); it != m_runs.cend(); ++it) {
            const QString &known = it.key();
            if ((shown.cutAfter && !shown.cutBefore && known.startsWith(shown.run))
                || (shown.cutBefore && !shown.cutAfter && known.endsWith(shown.run))
                || (shown.cutBefore && shown.cutAfter && known.contains(shown.run)))
                return true;
        }
    }
    const auto found = m_runs.constFind(shown.run);
    if (found == m_runs.cend())
        return false;
    // Shown on its own on a side, it must have stood on its own on that side in the data too.
    if (!shown.boundBefore && !shown.boundAfter)
        return found->alone;
    // A side touched by a letter or digit asks nothing of the data: "5新" passes on "95新", whose
    // run was free after.
    return (shown.boundBefore || found->freeBefore) && (shown.boundAfter || found->freeAfter);
}

bool DataRuns::holdsAll(const QString &text) const
{
    const QList<HanRun> runs = hanRuns(text);
    return std::all_of(runs.begin(), runs.end(), [&](const HanRun &run) { return holds(run); });
}

bool isUntranslated(const ShownText &text, const DataRuns &data, ShopMarks marks)
{
    // Built once and never added to, so it holds just the texts shown in Chinese in every
    // language.
    static const DataRuns everyLanguage;
    // A widget that named its shop texts is judged by those alone; neither `data` nor `marks`
    // plays a part.
    if (text.mixed && text.paintedShopTexts) {
        DataRuns named;
        for (const QString &shop : *text.paintedShopTexts)
            named.add(shop);
        return !named.holdsAll(text.text);
    }
    if (text.shop && !text.mixed)
        return marks == ShopMarks::fromData && !data.holdsAll(text.text);
    // Only these places may hold reply or user text. Elsewhere a run found in `data` is no excuse,
    // and the text fails.
    const bool mixed = text.mixed || text.source == ShownText::Source::tableCell || text.source == ShownText::Source::textBox;
    return !(mixed ? data : everyLanguage).holdsAll(text.text);
}

bool showsAsTyped(const QList<ShownText> &texts, const QString &typed)
{
    const QList<HanRun> typedRuns = hanRuns(typed);
    // Only a text that is one Chinese run throughout is compared by run, so "现金" isn't found in
    // "现金支付". A text such as "A5" is sought as a plain substring.
    const bool chinese = typedRuns.size() == 1 && typedRuns.first().run == typed;
    return std::any_of(texts.begin(), texts.end(), [&](const ShownText &shown) {
        if (!chinese)
            return shown.text.contains(typed);
        const QList<HanRun> runs = hanRuns(shown.text);
        return std::any_of(runs.begin(), runs.end(), [&](const HanRun &run) { return run.run == typed; });
    });
}

QStringList untypedShopTexts(const QList<ShownText> &texts, const QList<TypedShopText> &typed)
{
    const std::shared_ptr<TranslationCatalog> catalog = TranslationCatalog::builtIn();
    QStringList faults;
    for (const TypedShopText &shopText : typed) {
        // The typed word counts wherever it shows, not only beside its anchor.
        if (!std::any_of(texts.begin(), texts.end(), [&](const ShownText &shown) { return shown.text.contains(shopText.anchor); })
            || showsAsTyped(texts, shopText.text))
            continue;
        // A screen may leave a field of the record out; it fails when the word shows in a language instead.
        QStringList translated;
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ug")}) {
            // An empty word would be contained in every shown text and report them all, so a
            // missing translation is skipped.
            const QString word = catalog->literal(language, shopText.text).value_or(QString()).trimmed();
            if (word.isEmpty())
                continue;
            for (const ShownText &shown : texts)
                if (shown.text.contains(word) && !translated.contains(shown.text))
                    translated << shown.text;
        }
        if (!translated.isEmpty())
            faults << QStringLiteral("\"%1\" where \"%2\" shows, read as %3")
                          .arg(shopText.text, shopText.anchor, translated.join(QStringLiteral(" | ")));
    }
    return faults;
}

QStringList untranslatedTexts(QWidget *window, const QStringList &data, ShopMarks marks)
{
    DataRuns known;
    for (const QString &text : data)
        known.add(text);
    QStringList faults;
    for (const ShownText &text : shownTexts(window)) {
        if (!isUntranslated(text, known, marks))
            continue;
        const QString line
            = QStringLiteral("\"%1\" (%2, %3)").arg(text.text, sourceName(text.source), describeWidget(text.widget));
        // Widgets with the same text, source and description share one line.
        if (!faults.contains(line))
            faults.append(line);
    }
    return faults;
}
