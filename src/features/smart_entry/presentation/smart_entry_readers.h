// Readers of recognised phone text for smart stock-in: normalisation, identifiers (IMEI, barcode, serial and
// part numbers), memory and storage, colours, brand and model, About screens and retail-box labels, and the
// fact record that combines them. Every function is a pure function of its arguments: no state, no cache, no
// failure; a reader that finds nothing returns the empty text (or the empty record).
//
// Patterns follow ECMAScript semantics (ASCII \d, \w and \b; Unicode \s) and are compiled once (ecmaRegex).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace smart_entry {

// ---- text normalisation and identifiers -------------------------------------------------------------------

QString normalizeOcrText(const QString &text);
QStringList normalizedOcrLines(const QString &text);
QString extractTextBetweenLabels(const QString &text, const QStringList &startLabels, const QStringList &endLabels);
// The text with every white-space character removed.
QString compactText(const QString &text);

bool hasExplicitImeiCue(const QString &text);
bool hasAboutPageDeviceIdCue(const QString &text);
QString extractLabeledImei(const QString &text);
QString extractAboutPageImeiFallback(const QString &text);
bool isValidImei(const QString &value);
int countPossibleImeiCandidates(const QString &text);
QString normalizeDigitLookalikes(const QString &text);

QString extractBarcode(const QString &text);
QString normalizeBarcodeValue(const QString &text);
QString extractCondition(const QString &text);
QString extractBattery(const QString &text);
QString extractNetwork(const QString &text);
QString extractVersion(const QString &text);
QString matchVersionAlias(const QString &text);

// ---- memory and storage -----------------------------------------------------------------------------------

struct MemoryPair {
    int ram = 0;
    QString storage; // canonical storage text
};

bool isValidRamSize(int gigabytes);
QString normalizeStorageText(const QString &text);
QString buildMemorySpec(int ram, const QString &storage);
QString normalizeMemorySpecValue(const QString &text);
std::optional<MemoryPair> extractMemoryCombo(const QString &text);
QString extractMemorySpec(const QString &text);
QString extractRam(const QString &text);
QString extractRamNearLabel(const QStringList &lines);
QString extractStandaloneAboutRam(const QStringList &lines, const QString &storage);
QString extractStorage(const QString &text);
QString extractStorageNearTotalLabel(const QStringList &lines, const QString &compactWholeText);
QString extractStorageValue(const QString &text);
QString extractStandaloneStorageValue(const QString &line);

// ---- colours ----------------------------------------------------------------------------------------------

struct ColorAliasGroup {
    QString displayName;
    QStringList aliases;
};

const QList<ColorAliasGroup> &colorAliasGroups();
QString extractColor(const QString &text);
QString matchColorAlias(const QString &text);
bool containsColorAlias(const QString &text, const QString &alias);
QString asciiAliasPattern(const QString &alias);
int findColorAliasIndex(const QString &text);
QString normalizePackageColor(const QString &text);
bool isLikelyExactColor(const QString &text);

// ---- brand and model --------------------------------------------------------------------------------------

struct SmartBrandAliasGroup {
    QString id;
    QString displayName;
    QStringList aliases;
};

// The 29 rows, always searched in this order.
const QList<SmartBrandAliasGroup> &brandAliasGroups();
QString normalizeBrandAlias(const QString &text);
QList<SmartBrandAliasGroup> findBrandAliasGroups(const QString &text);
QString extractBrand(const QString &text);
QString detectBrandFromModel(const QString &text);
QString normalizeBrandDisplay(const QString &text);

QString extractModel(const QString &text);
QString extractOnePlusModel(const QString &text);
QString normalizeOnePlusVariant(const QString &text);
QString normalizeKnownModel(const QString &text);
QString normalizePhoneModel(const QString &text);
QString cleanModelText(const QString &text);
QString stripModelNoise(const QString &text);
QString stripBrandFromModelText(const QString &model, const QString &brandHint);
bool isApplePartNumber(const QString &text);

QString extractModelFromAndroidAboutLines(const QStringList &lines, const QString &brandHint = {});
bool isProcessorSpecLine(const QString &line);
bool isLikelyAboutValueNoise(const QString &text);
QString extractGluedStorageAboutModel(const QString &text);
QString extractBrandedModelFromAboutLine(const QString &line);
QString extractKnownBrandSeriesModel(const QString &line);
QString extractSeriesModelFromAboutLine(const QString &line, const QString &brandHint);

// ---- About screens ----------------------------------------------------------------------------------------

struct AndroidAboutInfo {
    QString brand;
    QString model;
    QString storage;
    QString ram;
    QString version;
};

struct AppleAboutInfo {
    QString brand;
    QString model;
    QString storage;
    QString serialNumber;
    QString partNumber;
};

bool looksLikeAndroidAboutText(const QStringList &lines);
bool looksLikeAppleAboutText(const QStringList &lines);
AndroidAboutInfo extractAndroidAboutInfo(const QStringList &lines);
QString extractAboutValueAfterLabel(const QStringList &lines);
int scoreAboutModelCandidate(const QString &found, const QString &cleaned);
QString cleanAboutModelValue(const QString &text);
QString extractHonorMagicAboutModel(const QStringList &lines);

AppleAboutInfo extractAppleAboutInfo(const QString &text);
QString extractAppleModelFromText(const QString &text);
QString extractIpadModelFromText(const QString &text);
bool looksLikeAppleModelText(const QString &text);
QString extractApplePartNumber(const QString &text);
QString normalizeApplePartNumber(const QString &text);
QString extractSerialNumber(const QString &text);
QString extractAppleAboutSerialNumber(const QStringList &lines, const QString &compact);
QString cleanSerialNumber(const QString &text);

// ---- retail boxes -----------------------------------------------------------------------------------------

struct PackageInfo {
    QString brand;
    QString model;
    QString color;
    QString storage;
    QString ram;
    QString imei;
    QString imei2;
    QString meid;
    QString serialNumber;
    QString productionDate;
    QString partNumber;
    QString regulatoryModel;
    QString cmiitId;
    QString materialCode;
    QString standard;
    QString network;
};

PackageInfo extractPackageInfo(const QString &text);
// Whether the text, reduced to A-Z and 0-9, holds the code of a box model the readers know ("PJF110").
bool containsKnownPackageModelCode(const QString &text);
bool hasPackageInfo(const PackageInfo &info);
PackageInfo mergePackageInfo(const PackageInfo &primary, const PackageInfo &fallback);
bool isBrandOnlyModel(const QString &text);
QString extractLongDigitCode(const QString &text);
QString cleanPackageValue(const QString &text);
QString extractRegulatoryModel(const QStringList &lines, const QString &joined);
QString extractCmiitId(const QString &compactUpperJoined);
QString extractProductionDate(const QStringList &lines, const QString &joined);

struct ModelColorSplit {
    QString color;
    QString model;
};
ModelColorSplit splitModelAndColor(const QString &line);

// ---- the fact record --------------------------------------------------------------------------------------

struct ExtractedInfo {
    QString brand;
    QString model;
    QString color;
    QString storage;
    QString battery;
    QString condition;
    QString imei;
    QString barcode;
    QString serialNumber;
    QString partNumber;
    QString ram;
    QString imei2;
    QString meid;
    QString productionDate;
    QString regulatoryModel;
    QString cmiitId;
    QString materialCode;
    QString standard;
    QString version;
    QString network;

    bool operator==(const ExtractedInfo &) const = default;
};

ExtractedInfo extractInfo(const QString &text);
// True when the text is an Android About screen that gave model and storage but no RAM.
bool isAndroidAboutPartialMemoryResult(const ExtractedInfo &facts, const QString &text);

} // namespace smart_entry
