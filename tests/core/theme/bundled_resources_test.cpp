// Every file that a resources/<area>.qrc lists is readable at its resource path in a linked binary, and no two
// areas claim the same path; the bundled fonts carry their licence.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRawFont>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <map>

namespace {

struct Entry {
    QString path; // ":/prefix/alias-or-file"
    QString source; // the .qrc file that lists it
};

// Walks the XML once, carrying the prefix of the latest qresource element to the file elements
// that follow it. A file that cannot be opened gives an empty list, which the calling test reports
// as a failure.
std::vector<Entry> entriesOf(const QString &qrcPath)
{
    std::vector<Entry> entries;
    QFile file(qrcPath);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    QXmlStreamReader xml(&file);
    QString prefix;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("qresource")) {
            prefix = xml.attributes().value(QLatin1String("prefix")).toString();
        } else if (xml.name() == QLatin1String("file")) {
            // The alias is read before the text, because readElementText moves the reader on to
            // the closing tag, where the attributes are gone.
            const QString alias = xml.attributes().value(QLatin1String("alias")).toString();
            const QString listed = xml.readElementText().trimmed();
            QString path = prefix;
            if (!path.endsWith(QLatin1Char('/')))
                path += QLatin1Char('/');
            // An alias replaces the listed name, as in Qt's resource compiler. With prefix
            // "/fonts" and no alias, "OFL.txt" becomes ":/fonts/OFL.txt"; a prefix of "/" gets no
            // second slash.
            path += alias.isEmpty() ? listed : alias;
            entries.push_back({QLatin1Char(':') + QDir::cleanPath(path), QFileInfo(qrcPath).fileName()});
        }
    }
    // Malformed XML also ends the loop, so without this check a truncated list would pass for a
    // complete one.
    EXPECT_FALSE(xml.hasError()) << qrcPath.toStdString() << ": " << xml.errorString().toStdString();
    return entries;
}

} // namespace

TEST(BundledResources, EveryAreaFileIsRegisteredAndNoPathIsClaimedTwice)
{
    const QDir folder(QStringLiteral(QNZ_SOURCE_DIR "/resources"));
    const QStringList qrcFiles = folder.entryList({QStringLiteral("*.qrc")}, QDir::Files, QDir::Name);
    // With no list found the loop below would check nothing and still pass.
    ASSERT_FALSE(qrcFiles.isEmpty());
    std::map<QString, QString> owners;
    for (const QString &name : qrcFiles) {
        const std::vector<Entry> entries = entriesOf(folder.filePath(name));
        EXPECT_FALSE(entries.empty()) << name.toStdString();
        for (const Entry &entry : entries) {
            // The leading colon makes Qt look among the resources linked into the binary, not on
            // the disk.
            EXPECT_TRUE(QFile::exists(entry.path)) << entry.path.toStdString() << " of " << name.toStdString();
            // emplace leaves an existing entry alone, so on a clash the iterator still names the
            // first list that claimed the path.
            const auto [it, added] = owners.emplace(entry.path, entry.source);
            EXPECT_TRUE(added) << entry.path.toStdString() << " is listed by " << it->second.toStdString() << " and "
                               << entry.source.toStdString();
        }
    }
}

namespace {
namespace bundled_resources_test {

// The Windows-platform (UTF-16) records of a font's name table, by name id.
std::map<int, QString> windowsNames(const QByteArray &table)
{
    std::map<int, QString> names;
    // Reads a big-endian 16-bit number: bytes 01 02 give 258. Past the end it gives -1, which no
    // stored value can equal.
    const auto word = [&table](qsizetype at) {
        return at + 2 <= table.size() ? int(quint8(table[at])) << 8 | quint8(table[at + 1]) : -1;
    };
    // An empty table makes the count -1, so the loop never runs and the map stays empty.
    const int count = word(2);
    const int strings = word(4);
    for (int i = 0; i < count; ++i) {
        // The header takes 6 bytes and each record 12, so record 2 starts at byte 30. The offset
        // at +10 is the last field: if it can be read, so can those before it.
        const qsizetype record = 6 + 12 * qsizetype(i);
        if (word(record) != 3 || word(record + 10) < 0)
            continue;
        // A record's offset counts from the start of the string storage, not of the table.
        const qsizetype start = strings + word(record + 10);
        const int length = word(record + 8);
        QString text;
        for (qsizetype at = start; at + 1 < start + length; at += 2)
            text += QChar(char16_t(word(at)));
        // A name id may recur for several languages; emplace keeps the first one met.
        names.emplace(word(record + 6), text);
    }
    return names;
}

} // namespace bundled_resources_test
} // namespace

// The faces the program holds name the one licence they are under, and its text is held beside them.
TEST(BundledResources, TheBundledFontsCarryTheirLicence)
{
    QFile licence(QStringLiteral(":/fonts/OFL.txt"));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(licence.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Copyright 2004-2010 Uyghur Computer Science Association")));
    EXPECT_TRUE(text.contains(QStringLiteral("SIL OPEN FONT LICENSE Version 1.1")));
    const QStringList faces = QDir(QStringLiteral(":/fonts")).entryList({QStringLiteral("*.ttf")}, QDir::Files);
    // The exact count guards the loop: with no face found, its checks would be skipped without a
    // failure.
    ASSERT_EQ(faces.size(), 2);
    for (const QString &face : faces) {
        SCOPED_TRACE(face.toStdString());
        QFile file(QStringLiteral(":/fonts/") + face);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::map<int, QString> names = bundled_resources_test::windowsNames(QRawFont(file.readAll(), 12).fontTable("name"));
        // at() throws for a missing id, so the three ids read below are required first. A font
        // that fails to load ends here too, with an empty map.
        ASSERT_TRUE(names.count(13) && names.count(14) && names.count(10));
        EXPECT_EQ(names.at(13).toStdString(), "This Font Software is licensed under the SIL Open Font License, Version 1.1. "
                                              "This license is available with a FAQ at: https://openfontlicense.org");
        EXPECT_EQ(names.at(14).toStdString(), "https://openfontlicense.org");
        // The modification is dated, in the face and in the licence's head alike.
        const QRegularExpression dated(QStringLiteral("made on (\\d{4}-\\d\\d-\\d\\d)"));
        // Without a match the captured day is empty, and the text searched for in the licence
        // shrinks to "made on ", hence the separate check for emptiness.
        const QString day = dated.match(names.at(10)).captured(1);
        EXPECT_FALSE(day.isEmpty()) << names.at(10).toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("made on ") + day)) << day.toStdString();
        for (const auto &[id, name] : names)
            EXPECT_FALSE(name.contains(QStringLiteral("LGPL"))) << id << ": " << name.toStdString();
    }
}
