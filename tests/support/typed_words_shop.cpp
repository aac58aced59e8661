/*
 * Draws words that the dictionaries translate and types them into shop records, so that a screen
 * translating such a record can be caught. The words come out in a repeatable order and are handed
 * out one by one, so the order of the calls decides which record gets which word. Customers and
 * the trade-in become endpoint writes, while the other records go into a callback that edits the
 * sample shop directly. Along the way each typed word is paired with a phone or repair number of
 * its record, or listed as having no such anchor.
 */
#include "support/typed_words_shop.h"

#include "core/localization/translation_catalog.h"
#include "support/sample_shop/sample_shop.h"

#include <QSet>

#include <algorithm>

namespace {
namespace typed_words_shop {

// An empty text passes, since there is no character to refuse; the caller rules it out by length
// first.
bool isHanOnly(const QString &text)
{
    const QList<uint> codes = text.toUcs4();
    return std::all_of(codes.begin(), codes.end(), [](uint c) { return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF); });
}

// The words every fixture shop holds whatever the tables draw: the ones a user met translated.
const QStringList &fixedWords()
{
    // The draw below skips these words, so they appear only where they are placed by hand.
    static const QStringList words{QStringLiteral("现金"), QStringLiteral("散客"), QStringLiteral("换电池"),
                                   QStringLiteral("华为"), QStringLiteral("我的店铺")};
    return words;
}

json::string js(const QString &text)
{
    // The size passed on counts bytes, not characters: "现金" is 2 characters but 6 bytes.
    const QByteArray utf8 = text.toUtf8();
    return json::string(utf8.constData(), std::size_t(utf8.size()));
}

} // namespace typed_words_shop
} // namespace

QStringList dictionaryWords(int count)
{
    using namespace typed_words_shop;
    const TranslationTables tables = TranslationTables::fromBuild();
    const std::shared_ptr<TranslationCatalog> catalog = TranslationCatalog::builtIn();
    QSet<QString> found;
    for (const auto *rows : {&tables.primaryEnglishLiterals, &tables.secondaryEnglishLiterals}) {
        for (const TranslationRow &row : *rows) {
            const QString chinese = QString::fromUtf8(row.key);
            // The size counts UTF-16 units. The characters isHanOnly accepts take one unit each,
            // so 2 to 4 units are 2 to 4 characters.
            if (chinese.size() < 2 || chinese.size() > 4 || !isHanOnly(chinese) || fixedWords().contains(chinese))
                continue;
            const std::optional<QString> english = catalog->literal(QStringLiteral("en"), chinese);
            const std::optional<QString> uyghur = catalog->literal(QStringLiteral("ug"), chinese);
            // A word whose translation is missing, empty or equal to itself would look the same
            // translated or not, and could reveal nothing.
            if (english && uyghur && *english != chinese && *uyghur != chinese && !english->isEmpty() && !uyghur->isEmpty())
                found.insert(chinese);
        }
    }
    // A QSet has no fixed order; sorting makes the draw the same on each run with the same tables.
    QStringList all(found.begin(), found.end());
    std::sort(all.begin(), all.end());
    QStringList drawn;
    // Steps evenly through the sorted words: of 300 words, a count of 30 takes places 0, 10, 20
    // and so on. With fewer words than the count some repeat: 10 words and a count of 30 give each
    // three times.
    for (int i = 0; i < count && !all.isEmpty(); ++i)
        drawn << all.at(qsizetype((qint64(i) * all.size()) / count));
    return drawn;
}

TypedWordsShop typedWordsShop()
{
    using typed_words_shop::js;
    // The records below take 22 words: 10 for customers, 3 for the trade-in, 4 for repairs, 3 for
    // the supplier, 1 for the staff member and 1 for the category. A new record that needs more
    // than the 8 left gets the fallback word repeatedly.
    QStringList words = dictionaryWords(30);
    const auto next = [&words] { return words.isEmpty() ? QStringLiteral("配货") : words.takeFirst(); };
    TypedWordsShop shop;

    // Customers: each added goes first, so the last two ("现金", "散客") head the list.
    struct Customer {
        QString name, phone, address, notes;
    };
    QList<Customer> customers;
    // The loop's number ends the phone, which gives each customer an anchor of its own.
    for (int i = 0; i < 6; ++i)
        customers.append({next(), QStringLiteral("1360000001%1").arg(i), QString(), QString()});
    customers.append({QStringLiteral("散客"), QStringLiteral("13600000021"), next(), next()});
    customers.append({QStringLiteral("现金"), QStringLiteral("13600000022"), next(), next()});
    for (const Customer &c : customers) {
        shop.writes.append({QStringLiteral("/api/add-customer.php"),
                            json::object{{"name", js(c.name)}, {"phone", js(c.phone)}, {"address", js(c.address)}, {"notes", js(c.notes)}}});
        // The first six customers have no address or notes. An empty text is contained in any
        // shown text, so anchoring it would check nothing.
        for (const QString &typed : {c.name, c.address, c.notes})
            if (!typed.isEmpty())
                shop.anchored.append({typed, c.phone});
    }

    // A trade-in.
    const QString item = next(), seller = next(), recycleNotes = next();
    const QString recyclePhone = QStringLiteral("13600000031");
    shop.writes.append({QStringLiteral("/api/add-recycle-simple.php"),
                        json::object{{"item_name", js(item)}, {"real_name", js(seller)}, {"phone", js(recyclePhone)},
                                     {"notes", js(recycleNotes)}, {"price", "520"}}});
    for (const QString &typed : {item, seller, recycleNotes})
        shop.anchored.append({typed, recyclePhone});

    // The two newest repairs: a brand's word as the model and a fault the dictionaries hold, then drawn words.
    struct Repair {
        QString no, customer, phone, model, fault;
    };
    // Braced lists are evaluated left to right, so the words go to customer, model and fault in
    // that order.
    const QList<Repair> repairs{{QStringLiteral("WX20260318102"), next(), QStringLiteral("13600000042"), next(), next()},
                                {QStringLiteral("WX20260318101"), next(), QStringLiteral("13600000041"), QStringLiteral("华为"),
                                 QStringLiteral("换电池")}};
    for (const Repair &r : repairs)
        for (const QString &typed : {r.customer, r.model, r.fault})
            shop.anchored.append({typed, r.no});

    const QString supplierName = next(), supplierAddress = next(), supplierNotes = next();
    const QString supplierPhone = QStringLiteral("13600000051");
    for (const QString &typed : {supplierName, supplierAddress, supplierNotes})
        shop.anchored.append({typed, supplierPhone});

    const QString staffName = next();
    const QString staffPhone = QStringLiteral("13600000061");
    shop.anchored.append({staffName, staffPhone});

    const QString category = next();
    // Neither word has a number of its record to stand beside, so they are only expected
    // somewhere.
    shop.anywhere = {QStringLiteral("我的店铺"), category};

    // Captured by value, because the callback runs after this function's locals are gone.
    shop.prepare = [=](SampleShop &sample) {
        sample.renameStore("我的店铺");
        for (const Repair &r : repairs) {
            // The last digit of the repair number makes the id: a number ending in 102 gives
            // 990102. Each repair is put in front of the one before, so the one ending in 101
            // heads the list.
            json::object repair{{"id", 990100 + r.no.right(1).toInt()}, {"repair_no", js(r.no)}, {"store_id", js(QString::fromStdString(sample.storeId()))},
                                {"customer_name", js(r.customer)}, {"customer_phone", js(r.phone)}, {"device_model", js(r.model)},
                                {"fault_desc", js(r.fault)}, {"status", "pending"}, {"created_at", "2026-03-18 09:00:00"}};
            sample.repairs().insert(sample.repairs().begin(), std::move(repair));
        }
        sample.suppliers().insert(sample.suppliers().begin(),
                                  json::object{{"id", 509}, {"supplier_id", 509}, {"name", js(supplierName)}, {"contact_person", ""},
                                               {"phone", js(supplierPhone)}, {"address", js(supplierAddress)}, {"notes", js(supplierNotes)}});
        json::array &staff = sample.staff();
        // Goes second, behind the staff member already in front, or first when the list is empty.
        staff.insert(staff.begin() + (staff.empty() ? 0 : 1),
                     json::object{{"id", 20009}, {"user_id", 20009}, {"staff_id", 20009}, {"name", js(staffName)},
                                  {"nickname", js(staffName)}, {"phone", js(staffPhone)}, {"role", "staff"}, {"user_type", "staff"},
                                  {"is_boss", 0}, {"status", "active"}});
        // The model category of the newest product, renamed, with the products and sales that name it.
        const json::object *newest = sample.products().empty() ? nullptr : sample.products().front().if_object();
        // Without a product or a category id there is nothing to rename; the records above are
        // already in by then.
        const std::string id = newest ? sample::text(*newest, "category_id") : std::string();
        if (id.empty())
            return;
        for (json::value &main : sample.categories()) {
            // The key is looked for first because operator[] would add a null "children" to a
            // category that has none.
            json::array *children = main.as_object().contains("children") ? main.as_object()["children"].if_array() : nullptr;
            if (!children)
                continue;
            for (json::value &child : *children)
                if (sample::text(child.as_object(), "id") == id)
                    child.as_object()["name"] = js(category);
        }
        // Products and sales carry their own copy of the category's name, which must change along
        // with the category.
        for (json::array *records : {&sample.products(), &sample.sales()})
            for (json::value &record : *records)
                if (json::object *row = record.if_object(); row && sample::text(*row, "category_id") == id)
                    (*row)["category_name"] = js(category);
    };
    return shop;
}
