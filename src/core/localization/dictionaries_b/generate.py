#!/usr/bin/env python3
"""Generates the C++ row files of the translation tables of namespaces "lang" to "xianyuPage".

Sources (UTF-8, tab-separated) live in source/:
  <namespace>.tsv           one row per key:  key <TAB> Chinese <TAB> English <TAB> Uyghur [<TAB> tables]
                            A line "#tables: zf ef uf" sets the tables that hold the namespace's keys; the optional
                            fifth column lists the tables of one key instead. Table codes:
                              zc  Chinese core      uc  Uyghur core      eo  English overrides
                              zf  Chinese full      ef  English full     uf  Uyghur full
                            A text "<empty>" is the empty text, "\\n" a line break; "-" marks a language no table of the key needs.
                            Leading and trailing spaces are kept.
  secondary/<area>.tsv      the secondary literal tables, one file per area of the app (common, auth, shell, ...):
                            Chinese source text <TAB> English <TAB> Uyghur
                            "-" marks a text that one of the two tables does not hold. The files are read in the
                            order of their sorted names; a Chinese text may appear in several files only with the
                            same translations (and once per file); anything else stops the script and names both places.

The English of a Chinese core text reaches English users only through the secondary English table, so every core
key that neither the English full dictionary nor the overrides hold gets a row "Chinese text -> its English" here,
unless an area file already maps that Chinese text to English.

Output: one .inc file per dictionary and namespace (zh_core/, ug_core/, zh_full/, en_full/, ug_full/,
en_overrides/), secondary_english.inc, secondary_uyghur.inc and part_b.cpp. The build compiles the generated files
only; run this script after editing a source and commit its output.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "source")

TABLES = {
    "zc": ("zh_core", "zhCore", 0),
    "uc": ("ug_core", "ugCore", 2),
    "zf": ("zh_full", "zhFull", 0),
    "ef": ("en_full", "enFull", 1),
    "uf": ("ug_full", "ugFull", 2),
    "eo": ("en_overrides", "enOverrides", 1),
}
SORTED_TABLES = {"zf", "ef", "uf"}
PLACEHOLDER = re.compile(r"\{[A-Za-z]+\}")


def fail(message):
    sys.exit("generate.py: " + message)


def snake(name):
    return re.sub(r"([A-Z])", lambda m: "_" + m.group(1).lower(), name)


def text_of(cell):
    return "" if cell == "<empty>" else cell.replace("\\n", "\n")


def c_string(text):
    out = []
    for ch in text:
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        else:
            out.append(ch)
    # A literal ending in a hex escape never occurs: texts are plain UTF-8.
    return '"' + "".join(out) + '"'


def read_tsv(path):
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip():
                continue
            yield number, line


def read_namespace(path):
    namespace = os.path.basename(path)[:-4]
    default_tables = None
    name = None
    rows = []
    for number, line in read_tsv(path):
        if line.startswith("#namespace:"):
            name = line.split(":", 1)[1].strip()
            continue
        if line.startswith("#tables:"):
            default_tables = line.split(":", 1)[1].split()
            continue
        if line.startswith("#"):
            continue
        cells = line.split("\t")
        if len(cells) not in (4, 5):
            fail(f"{path}:{number}: expected 4 or 5 columns, got {len(cells)}")
        key, zh, en, ug = cells[:4]
        tables = cells[4].split() if len(cells) == 5 else default_tables
        if not tables or any(t not in TABLES for t in tables):
            fail(f"{path}:{number}: bad tables {tables}")
        rows.append({"key": f"{name}.{key}", "texts": (zh, en, ug), "tables": tables, "where": f"{path}:{number}"})
    if name is None or snake(name) != namespace:
        fail(f"{path}: '#namespace:' line missing or not matching the file name")
    return name, rows


def check_row(row):
    zh, en, ug = row["texts"]
    for table in row["tables"]:
        language = TABLES[table][2]
        if row["texts"][language] == "-":
            fail(f"{row['where']}: {row['key']} needs a text for {TABLES[table][1]}")
    base = set(PLACEHOLDER.findall(zh)) if zh != "-" else set()
    for text in (en, ug):
        if text != "-" and base and not base <= set(PLACEHOLDER.findall(text)):
            fail(f"{row['where']}: {row['key']} loses a placeholder of {zh!r} in {text!r}")


def write(path, content):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(content)


def inc_lines(pairs):
    return "".join(f"{{{c_string(k)}, {c_string(v)}}},\n" for k, v in pairs)


LITERAL_TABLES = ("secondary_english", "secondary_uyghur")  # in the order of the columns after the Chinese text


def read_secondary_literals(folder):
    """Rows of both secondary literal tables from the area files, in sorted file order.

    Returns {table: [(Chinese, translation)]}. A Chinese text that two lines give different translations fails.
    """
    literals = {table: [] for table in LITERAL_TABLES}
    seen = {}  # Chinese text -> (translations, where)
    files = sorted(f for f in os.listdir(folder) if f.endswith(".tsv")) if os.path.isdir(folder) else []
    if not files:
        fail(f"{folder}: no area files")
    for file in files:
        path = os.path.join("secondary", file)
        for number, line in read_tsv(os.path.join(folder, file)):
            if line.startswith("#"):
                continue
            where = f"{path}:{number}"
            cells = line.split("\t")
            if len(cells) != 3:
                fail(f"{where}: expected 3 columns (Chinese, English, Uyghur), got {len(cells)}")
            source = text_of(cells[0])
            texts = tuple(None if cell == "-" else text_of(cell) for cell in cells[1:])
            if not source:
                fail(f"{where}: empty source text")
            if texts == (None, None):
                fail(f"{where}: {source!r} has neither an English nor a Uyghur text")
            base = set(PLACEHOLDER.findall(source))
            for text in texts:
                if text is not None and base and not base <= set(PLACEHOLDER.findall(text)):
                    fail(f"{where}: placeholder lost in {text!r}")
            if source in seen:
                earlier, earlier_where = seen[source]
                if earlier_where.startswith(path + ":"):
                    fail(f"{where}: duplicate source text {source!r} (line {earlier_where.rsplit(':', 1)[1]})")
                if earlier != texts:
                    fail(f"{where}: {source!r} is translated differently in {earlier_where}")
                continue  # the same row in two areas: the tables hold it once
            seen[source] = (texts, where)
            for table, text in zip(LITERAL_TABLES, texts):
                if text is not None:
                    literals[table].append((source, text))
    return literals


def main():
    namespaces = []
    for file in sorted(os.listdir(SOURCE)):
        if file.endswith(".tsv") and not file.startswith("secondary_"):
            namespaces.append(read_namespace(os.path.join(SOURCE, file)))
    namespaces.sort(key=lambda item: item[0].encode())

    blocks = {code: [] for code in TABLES}  # code -> [(namespace, [(key, text)])]
    core_english = []  # (Chinese text, English, key) of core keys that only _dictEn translates
    for name, rows in namespaces:
        seen = set()
        for row in rows:
            if row["key"] in seen:
                fail(f"{row['where']}: duplicate key {row['key']}")
            seen.add(row["key"])
            check_row(row)
        for code, (_, _, language) in TABLES.items():
            pairs = [(r["key"], text_of(r["texts"][language])) for r in rows if code in r["tables"]]
            if code in SORTED_TABLES:
                pairs.sort(key=lambda p: p[0].encode())
            if pairs:
                blocks[code].append((name, pairs))
        for r in rows:
            if "zc" in r["tables"] and "ef" not in r["tables"] and "eo" not in r["tables"]:
                core_english.append((text_of(r["texts"][0]), text_of(r["texts"][1]), r["key"]))

    literals = read_secondary_literals(os.path.join(SOURCE, "secondary"))

    # Core texts that only _dictEn translates: add their English unless the source table already maps them.
    english = dict(literals["secondary_english"])
    for zh, en, key in core_english:
        if zh == en or key == "lang.en":
            continue
        if zh in english:
            if english[zh] != en:
                fail(f"{key}: secondary English maps {zh!r} to {english[zh]!r}, the key wants {en!r}")
            continue
        english[zh] = en
        literals["secondary_english"].append((zh, en))

    generated = "// Generated by generate.py from source/; edit the source and run the script.\n"
    for code, (folder, _, _) in TABLES.items():
        for name, pairs in blocks[code]:
            write(os.path.join(HERE, folder, snake(name) + ".inc"), generated + inc_lines(pairs))
    for table, rows in literals.items():
        write(os.path.join(HERE, table + ".inc"), generated + inc_lines(rows))

    out = [generated, '#include "core/localization/dictionaries.h"\n\n', "namespace {\n\n"]
    arrays = {code: [] for code in TABLES}
    for code, (folder, enum, _) in TABLES.items():
        for name, _ in blocks[code]:
            array = f"{enum}_{name}"
            arrays[code].append(array)
            out.append(f"const TranslationRow {array}[] = {{\n"
                       f'#include "core/localization/dictionaries_b/{folder}/{snake(name)}.inc"\n}};\n')
    for table, enum in (("secondary_english", "secondaryEnglishLiterals"),
                        ("secondary_uyghur", "secondaryUyghurLiterals")):
        arrays[enum] = [enum + "_rows"]
        out.append(f"const TranslationRow {enum}_rows[] = {{\n"
                   f'#include "core/localization/dictionaries_b/{table}.inc"\n}};\n')
    out.append("\n#define QNZ_BLOCK(array) TranslationRows{array, sizeof(array) / sizeof(array[0])}\n\n")
    out.append("} // namespace\n\n")
    out.append("std::vector<TranslationRows> translationRowsPartB(DictionaryId id)\n{\n    switch (id) {\n")
    for code, (_, enum, _) in TABLES.items():
        out.append(f"    case DictionaryId::{enum}:\n        return {{\n")
        out.extend(f"            QNZ_BLOCK({a}),\n" for a in arrays[code])
        out.append("        };\n")
    for enum in ("secondaryEnglishLiterals", "secondaryUyghurLiterals"):
        out.append(f"    case DictionaryId::{enum}:\n        return {{QNZ_BLOCK({arrays[enum][0]})}};\n")
    out.append("    case DictionaryId::primaryEnglishLiterals:\n"
               "    case DictionaryId::primaryUyghurLiterals:\n        break;\n    }\n    return {};\n}\n")
    write(os.path.join(HERE, "part_b.cpp"), "".join(out))

    counts = {code: sum(len(p) for _, p in blocks[code]) for code in TABLES}
    print("rows:", ", ".join(f"{TABLES[c][1]} {n}" for c, n in counts.items()),
          f"secondaryEnglish {len(literals['secondary_english'])}",
          f"secondaryUyghur {len(literals['secondary_uyghur'])}")


if __name__ == "__main__":
    main()
