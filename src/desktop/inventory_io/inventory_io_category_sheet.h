// The category picker of the inventory export: main categories (brands) on the left, largest stock first, their
// categories (models) on the right, narrowed by a search over names and main names. It closes with the picked
// selection (`category_id`, `category_ids`, `label`, `path`), or with nothing when dismissed.
#pragma once

#include "desktop/inventory_io/inventory_io_category_tree.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLineEdit;
class QVBoxLayout;

class InventoryIoCategorySheet : public QWidget
{
    Q_OBJECT
public:
    explicit InventoryIoCategorySheet(inventory_io::CategoryTree tree, QWidget *parent = nullptr);

    QString selectedMain() const { return m_main; }
    void selectMain(const QString &main);
    void setQuery(const QString &query);
    // The main names in display order, and the entries the right column shows.
    QStringList mains() const;
    QList<inventory_io::CategoryNode> visibleEntries() const;
    void pickAll();
    void pick(const inventory_io::CategoryNode &node);

Q_SIGNALS:
    void picked(const json::object &selection);

private:
    void rebuildLists();

    inventory_io::CategoryTree m_tree;
    QString m_main = QStringLiteral("all");
    QString m_query;
    QLineEdit *m_search = nullptr;
    QVBoxLayout *m_mainList = nullptr;
    QVBoxLayout *m_subList = nullptr;
};

QCoro::Task<std::optional<json::object>> showInventoryIoCategorySheet(QWidget *parent, inventory_io::CategoryTree tree);
