// Every file that a resources/<area>.qrc lists is readable at its resource path in a linked binary, and no two
// areas claim the same path.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <map>

namespace {

struct Entry {
    QString path; // ":/prefix/alias-or-file"
    QString source; // the .qrc file that lists it
};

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
            const QString alias = xml.attributes().value(QLatin1String("alias")).toString();
            const QString listed = xml.readElementText().trimmed();
            QString path = prefix;
            if (!path.endsWith(QLatin1Char('/')))
                path += QLatin1Char('/');
            path += alias.isEmpty() ? listed : alias;
            entries.push_back({QLatin1Char(':') + QDir::cleanPath(path), QFileInfo(qrcPath).fileName()});
        }
    }
    EXPECT_FALSE(xml.hasError()) << qrcPath.toStdString() << ": " << xml.errorString().toStdString();
    return entries;
}

} // namespace

TEST(BundledResources, EveryAreaFileIsRegisteredAndNoPathIsClaimedTwice)
{
    const QDir folder(QStringLiteral(QNZ_SOURCE_DIR "/resources"));
    const QStringList qrcFiles = folder.entryList({QStringLiteral("*.qrc")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(qrcFiles.isEmpty());
    std::map<QString, QString> owners;
    for (const QString &name : qrcFiles) {
        const std::vector<Entry> entries = entriesOf(folder.filePath(name));
        EXPECT_FALSE(entries.empty()) << name.toStdString();
        for (const Entry &entry : entries) {
            EXPECT_TRUE(QFile::exists(entry.path)) << entry.path.toStdString() << " of " << name.toStdString();
            const auto [it, added] = owners.emplace(entry.path, entry.source);
            EXPECT_TRUE(added) << entry.path.toStdString() << " is listed by " << it->second.toStdString() << " and "
                               << entry.source.toStdString();
        }
    }
}
