// One recognised text to one record of twenty phone facts: the box and About readers first, then the generic
// readers, field by field.
#include "core/recognition/local_text_recognition.h"
#include "features/smart_entry/presentation/smart_entry_reader_support.h"
#include "features/smart_entry/presentation/smart_entry_readers.h"

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
namespace smart_entry_extract_info {

using Reader = std::function<QString()>;

// The first non-empty value; a later reader runs only when the earlier ones found nothing.
QString firstOf(std::initializer_list<Reader> readers)
{
    for (const Reader &reader : readers) {
        QString value = reader();
        if (!value.isEmpty())
            return value;
    }
    return {};
}

} // namespace smart_entry_extract_info
} // namespace

namespace smart_entry {

ExtractedInfo extractInfo(const QString &text)
{
    using smart_entry_extract_info::firstOf;
    QString t = text;
    // U+FEFF becomes a line break before the text is split, so pieces joined by that character are
    // read as separate lines. Every reader below that takes `t` or `lines` sees this form.
    t.replace(QChar(0xFEFF), u'\n');
    const QStringList lines = normalizedOcrLines(t);
    // The Apple test wins: the Android test runs only when it fails, so at most one of `a` and `d`
    // is read from the text and the other stays at its defaults.
    const bool apple = looksLikeAppleAboutText(lines);
    const bool android = !apple && looksLikeAndroidAboutText(lines);
    const bool about = apple || android;

    const PackageInfo p = extractPackageInfo(t);
    const AppleAboutInfo a = apple ? extractAppleAboutInfo(t) : AppleAboutInfo{};
    const AndroidAboutInfo d = android ? extractAndroidAboutInfo(lines) : AndroidAboutInfo{};

    // The brand of the whole text serves two fields; read it once, when first needed.
    std::optional<QString> textBrand;
    // The cached optional also remembers an empty answer, so a text without a brand is still
    // searched just once.
    const auto brandOfText = [&] {
        if (!textBrand)
            textBrand = extractBrand(t);
        return *textBrand;
    };

    ExtractedInfo info;
    // `s` leaves out what `extractStorage` finds, because the RAM reader below is handed `s` as
    // the storage already known.
    const QString s = firstOf({[&] { return p.storage; }, [&] { return a.storage; }, [&] { return d.storage; },
                              [&] { return extractMemorySpec(t); }});
    info.storage = s.isEmpty() ? extractStorage(t) : s;
    info.ram = firstOf({[&] { return p.ram; }, [&] { return d.ram; }, [&] { return extractRam(t); },
                       [&] { return extractStandaloneAboutRam(lines, s); }});
    // A box that shows only its second number fills `info.imei` with it, and `info.imei2` then
    // holds the same number. The last resort differs by page: About screens have a reader of their
    // own, other texts take the best IMEI found anywhere.
    info.imei = firstOf({[&] { return p.imei; }, [&] { return p.imei2; }, [&] { return extractLabeledImei(t); }, [&] {
        return about ? extractAboutPageImeiFallback(t) : LocalTextRecognition::extractBestImei(t);
    }});
    // On an Android About page its own brand goes before the box reader's; in all other cases the
    // box reader is asked first.
    if (android && !d.brand.isEmpty())
        info.brand = d.brand;
    else
        info.brand = firstOf({[&] { return p.brand; }, [&] { return a.brand; }, [&] { return d.brand; },
                             [&] { return brandOfText(); }});
    // The brand to strip comes from the reader that gave the model, so a box model is not stripped
    // by a brand read elsewhere. An Apple About model is taken as it stands.
    if (android && !d.model.isEmpty())
        info.model = stripBrandFromModelText(d.model, d.brand);
    else if (!p.model.isEmpty())
        info.model = stripBrandFromModelText(p.model, p.brand);
    else if (!a.model.isEmpty())
        info.model = a.model;
    else
        info.model = stripBrandFromModelText(extractModel(t), brandOfText());
    // On an About page the colour stays empty, even when the text holds a colour word.
    if (!about)
        info.color = firstOf({[&] { return p.color; }, [&] { return extractColor(t); }});
    info.battery = extractBattery(t);
    info.condition = extractCondition(t);
    info.barcode = extractBarcode(t);
    info.serialNumber = firstOf({[&] { return p.serialNumber; }, [&] { return a.serialNumber; },
                                [&] { return extractSerialNumber(t); }});
    info.partNumber = firstOf({[&] { return p.partNumber; }, [&] { return a.partNumber; },
                              [&] { return extractApplePartNumber(t); }});
    info.imei2 = p.imei2;
    info.meid = p.meid;
    info.productionDate = p.productionDate;
    info.regulatoryModel = p.regulatoryModel;
    info.cmiitId = p.cmiitId;
    info.materialCode = p.materialCode;
    info.standard = p.standard;
    info.version = firstOf({[&] { return d.version; }, [&] { return extractVersion(t); }});
    info.network = firstOf({[&] { return p.network; }, [&] { return extractNetwork(t); }});
    return info;
}

} // namespace smart_entry
