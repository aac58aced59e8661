// Whether a stock category takes new phones, used phones or accessories.
#pragma once

#include "core/utils/json_value.h"

#include <QString>

#include <optional>

class EntryCategoryType
{
public:
    EntryCategoryType() = delete;

    // "new", "used" or "accessory"; a category without its own for_new_phone flag follows its parent.
    static QString of(const json::object &category, const json::object *parent = nullptr);
    static bool matches(const json::object &category, const QString &type, const json::object *parent = nullptr);
    static bool isAccessory(const json::object &category);

private:
    // 1, 0 or nothing: booleans and the integer texts "0"/"1" (also "+1", "0x1"); anything else is nothing.
    static std::optional<int> flag(const json::value *value);
};
