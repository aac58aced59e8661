// The state behind the new-phone spec chooser: the grouped model a shared link hands over (its units, colours and
// storages), the units matching the chosen colour and storage, the retail and peer price range texts, the pictures
// to show, and who may see the peer price. No waiting and no backend: the group travels in the link or under the
// preferences key "newPhoneGroupData".
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <boost/json/object.hpp>

#include <optional>

struct NewPhoneSpecsState {
    QString targetUserId;
    QString shareType;  // as given ("customer" when absent; an empty text stays empty)
    QString shareToken; // 1 to 512 characters and not "null", else empty

    boost::json::object group;
    QList<boost::json::object> items;
    QStringList colors;
    QStringList storages; // ascending by storage size
    QString selectedColor;
    QString selectedStorage;
    QList<boost::json::object> matchedItems;
    std::optional<boost::json::object> selectedItem;
    QString retailRangeText;
    QString transferRangeText;
    QStringList visibleImages;
    QString errorText;

    // Reads the arguments and the group (from the link, else the stored hand-off); `adminBase` prefixes relative
    // picture paths.
    static NewPhoneSpecsState load(const QVariantMap &arguments, const QString &adminBase);

    // Selecting a unit: its colour and storage become the choice and its pictures come first.
    void selectItem(const boost::json::object &item, const QString &adminBase);
    bool isSelected(const boost::json::object &item) const;
    QString pageTitle() const; // the group's name, else "选择规格"
    QString displayTitle() const; // name, else model, else "新机"
    bool canViewTransferPrice() const;
    // The share text: title and shop, the retail line, the peer line where allowed, the signature.
    QString shareText(const QString &shopName) const;

    // Helpers, public for the tests.
    static QString normalizeShareToken(const QString &text);
    static boost::json::object decodePayloadMap(const QString &text);
    static QString text(std::initializer_list<const boost::json::value *> values, const QString &fallback = {});
    static int storageSize(const QString &text);
    static std::optional<QString> rangeText(const QList<double> &values);
    static QStringList extractImages(const QList<const boost::json::value *> &values, const QString &adminBase);
    static QString normalizeImageUrl(const QString &text, const QString &adminBase);
    static QString selfUserId();

private:
    void updateMatched(const QString &adminBase);
    QStringList resolveVisibleImages(const QList<boost::json::object> &sources, const QString &adminBase) const;
};
