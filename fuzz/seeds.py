#!/usr/bin/env python3
"""Cuts the game's tables into seeds of one entry each: fuzz/seeds.py OUT_DIR TABLE.json...

A whole table of 10 to 40 KB made every execution parse forty entries; one entry is what the
parser's paths hang on, and a mutation that copies parts of one seed into another still builds
tables of several. An object table gives {"key": row} per key and an array table [row] per
element. A row that is itself a JSON text holding a list (a chest's prizes, a character's outfits)
is cut once more, so a seed holds a single prize or outfit; in an array table the row keeps its
place behind empty lists, since the place says which chest the prizes belong to. With --rows first,
rows stay whole (a mission set is three missions and is read as one)."""
import json
import os
import sys


def inner_list(row):
    if not isinstance(row, str):
        return None
    try:
        value = json.loads(row)
    except ValueError:
        return None
    return value if isinstance(value, list) and len(value) > 1 else None


def cuts(doc, whole_rows):
    if isinstance(doc, dict):
        for key, row in doc.items():
            items = None if whole_rows else inner_list(row)
            for item in items or [row]:
                yield {key: json.dumps([item], separators=(",", ":")) if items else row}
    elif isinstance(doc, list):
        for place, row in enumerate(doc):
            items = None if whole_rows else inner_list(row)
            for item in items or [row]:
                if items:
                    yield ["[]"] * place + [json.dumps([item], separators=(",", ":"))]
                else:
                    yield [row]


def main():
    args = sys.argv[1:]
    whole_rows = args[:1] == ["--rows"]
    if whole_rows:
        args = args[1:]
    out = args[0]
    os.makedirs(out, exist_ok=True)
    for path in args[1:]:
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        stem = os.path.splitext(os.path.basename(path))[0]
        seen = set()
        for n, seed in enumerate(cuts(doc, whole_rows)):
            text = json.dumps(seed, separators=(",", ":"), ensure_ascii=False)
            if text in seen:
                continue
            seen.add(text)
            with open(os.path.join(out, f"{stem}-{n}.json"), "w", encoding="utf-8") as f:
                f.write(text)


if __name__ == "__main__":
    main()
