#!/usr/bin/python3
"""How often `vexlora-recode --codepage auto` gives back text as it was written, per language
and length, beside uchardet, chardet and charset-normalizer on the same samples; how often
each garbling kind is repaired right; and how many wrong answers claim a confidence of 0.99
or more. The text is held out of the statistics: the translations of LibreOffice's Calc,
Writer and Impress (libreoffice-l10n-*), which make_letter_pairs.sh never counts, and the
Russian fortunes of fortunes-ru. Of the samples, those whose CRC-32 is odd chose the
confidence's temperature (kTemperature in core/guess/codepage_guess.cpp), so only the even
half is measured here. Garblings are made by Python's codecs, not our tables.
  garbling_bench.py RECODER [SAMPLES_PER_CELL [MISSES_FILE]]"""

import codecs
import concurrent.futures
import os
import random
import subprocess
import sys
import zlib

import chardet
import charset_normalizer

# A byte a page leaves undefined is read as the C1 control of its value, as Windows and
# web browsers read it; some viewers show U+FFFD instead.
codecs.register_error("c1", lambda e: (chr(e.object[e.start]), e.start + 1))

RECODER = sys.argv[1]
PER_CELL = int(sys.argv[2]) if len(sys.argv) > 2 else 300
MISSES = sys.argv[3] if len(sys.argv) > 3 else None
LANGUAGES = [("ru", "Russian"), ("uk", "Ukrainian"), ("be", "Belarusian"), ("bg", "Bulgarian"),
             ("sr", "Serbian"), ("mk", "Macedonian")]
FORTUNES = "/usr/share/games/fortunes/ru"
SOURCES = LANGUAGES + [("fortunes", "Russian, fortunes-ru")]
# Python's codec and the recoder's name of each page.
PAGES = [("koi8_r", "KOI8-R"), ("koi8_u", "KOI8-U"), ("cp866", "CP866"),
         ("iso8859_5", "ISO-8859-5"), ("mac_cyrillic", "MacCyrillic"), ("cp855", "CP855"),
         ("cp1251", "WINDOWS-1251")]
OTHER_PAGES = PAGES[:-1]
LENGTHS = (24, 48, None)
MODULES = ["sc", "sw", "sd"]


def messages(locale):
    texts = []
    for module in MODULES:
        path = f"/usr/lib/libreoffice/program/resource/{locale}/LC_MESSAGES/{module}.mo"
        out = subprocess.run(["msgunfmt", path], capture_output=True, text=True).stdout
        for line in out.splitlines():
            if line.startswith("msgstr"):
                text = line.split('"', 1)[1].rsplit('"', 1)[0]
                text = text.replace("\\n", " ").replace("\\t", " ").replace('\\"', '"').replace("~", "")
                if text:
                    texts.append(text)
    return texts


def fortunes():
    """The paragraphs of the fortune files: the texts between "%" lines and blank lines."""
    texts = []
    for name in sorted(os.listdir(FORTUNES)):
        path = os.path.join(FORTUNES, name)
        if name.endswith(".dat") or os.path.islink(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            paragraph = []
            for line in f.read().split("\n") + ["%"]:
                if line.strip(" \t\r") in ("", "%"):
                    if paragraph:
                        texts.append("\n".join(paragraph))
                    paragraph = []
                else:
                    paragraph.append(line)
    return texts


def texts_of(source):
    return fortunes() if source == "fortunes" else messages(source)


def cyrillic(text):
    letters = [c for c in text if c.isalpha()]
    return letters and sum("\u0400" <= c <= "\u04ff" for c in letters) * 2 >= len(letters)


def measured(text):
    """The half of the samples the bench measures; the other half tuned the confidence."""
    return zlib.crc32(text.encode("utf-8")) % 2 == 0


def samples(texts, length, half=measured):
    if length is None:
        chosen = [t for t in texts if len(t) >= 60 and cyrillic(t)]
    else:
        joined = " ".join(texts)
        chosen = [joined[i:i + length] for i in range(0, len(joined) - length, length)
                  if cyrillic(joined[i:i + length])]
    return [t for t in chosen if half(t)]


def ours(data):
    """What --codepage auto gives back, and the confidence of the repair it guessed."""
    done = subprocess.run([RECODER, "--codepage", "auto", "--to-utf8", "--verbose"], input=data,
                          capture_output=True)
    confidence = 0.0
    for line in done.stderr.decode("utf-8", "replace").splitlines():
        if "guessed " in line:
            confidence = float(line.rsplit("  ", 1)[1])
    return done.stdout, confidence


def decode(data, encoding):
    try:
        return data.decode(encoding) if encoding else None
    except (LookupError, UnicodeDecodeError):
        return None


def theirs(data):
    results = {"chardet": decode(data, chardet.detect(data)["encoding"])}
    best = charset_normalizer.from_bytes(data).best()
    results["charset-normalizer"] = decode(data, best.encoding if best else None)
    out = subprocess.run(["uchardet"], input=data, capture_output=True).stdout.decode().strip()
    results["uchardet"] = decode(data, out)
    return results


def measure_language(args):
    source, length, page, texts = args
    right = {"vexlora": 0, "uchardet": 0, "chardet": 0, "charset-normalizer": 0}
    total = 0
    misses = []
    for text in texts:
        try:
            data = text.encode(page)
        except UnicodeEncodeError:
            continue
        total += 1
        output, confidence = ours(data)
        if output.decode("utf-8", "replace") == text:
            right["vexlora"] += 1
        else:
            misses.append((f"{source} {length} {page}", confidence, text))
        for name, got in theirs(data).items():
            right[name] += got == text
    return source, length, total, right, misses


def cp1251_shown_as(text, page):
    return text.encode("cp1251").decode(page, "replace").encode("cp1251", "replace")


def utf8_shown_as(text, page, errors):
    return text.encode("utf-8").decode(page, errors).encode("utf-8")


# Each kind: how its bytes are made from the text and the sample's number, and the options
# that repair it. Kinds over several pages take them in turn.
def nth(pages, i):
    return pages[i % len(pages)]


PAGE_PAIRS = [(a, b) for a in OTHER_PAGES for b in OTHER_PAGES if a != b]
KINDS = [
    ("UTF-8", lambda t, i: t.encode("utf-8"), lambda i: ["--from-utf8"]),
    ("UTF-8 shown as WINDOWS-1251, saved as UTF-8",
     lambda t, i: utf8_shown_as(t, "cp1251", "c1"),
     lambda i: ["--shown-as-utf8", "WINDOWS-1251", "--from-utf8"]),
    ("UTF-8 shown as WINDOWS-1251 (0x98 as U+FFFD), saved as UTF-8",
     lambda t, i: utf8_shown_as(t, "cp1251", "replace"),
     lambda i: ["--shown-as-utf8", "WINDOWS-1251", "--from-utf8"]),
    ("UTF-8 shown as KOI8-R, saved as UTF-8",
     lambda t, i: utf8_shown_as(t, "koi8_r", "strict"),
     lambda i: ["--shown-as-utf8", "KOI8-R", "--from-utf8"]),
    ("WINDOWS-1251 shown as WINDOWS-1252, saved as UTF-8",
     lambda t, i: t.encode("cp1251").decode("cp1252", "c1").encode("utf-8"),
     lambda i: ["--shown-as-utf8", "WINDOWS-1252"]),
] + [
    (f"WINDOWS-1251 shown as {name}, saved", lambda t, i, page=page: cp1251_shown_as(t, page),
     lambda i, name=name: ["--shown-as", name])
    for page, name in OTHER_PAGES
] + [
    ("WINDOWS-1251 shown as one page, saved, then as another (each pair in turn)",
     lambda t, i: cp1251_shown_as(cp1251_shown_as(t, nth(PAGE_PAIRS, i)[0][0]).decode("cp1251"),
                                  nth(PAGE_PAIRS, i)[1][0]),
     lambda i: ["--shown-as", nth(PAGE_PAIRS, i)[0][1], "--shown-as", nth(PAGE_PAIRS, i)[1][1]]),
]


# Past this share of its letters lost on the way, a sample is too little of the text to
# read, and it is counted apart.
READABLE_LOSS = 1 / 5


def lost_share(repaired, text):
    """The share of the text's letters that the garbling put "?" for, which no repair can
    give back: where the kind's own repair differs from the text."""
    letters = sum(c.isalpha() for c in text)
    if len(repaired) != len(text):
        return 1.0
    return sum(a != b for a, b in zip(repaired, text)) / max(letters, 1)


def measure_kind(args):
    """A sample is right when --codepage auto gives back what the kind's own repair gives
    back: its text, but for the "?" the garbling put for what a page lacks."""
    kind, length, texts = args
    _, garble, repair = next(k for k in KINDS if k[0] == kind)
    readable = {"right": 0, "total": 0, "lossy": 0}
    unreadable = {"right": 0, "total": 0}
    misses = []
    for i, text in enumerate(texts):
        try:
            data = garble(text, i)
        except (UnicodeEncodeError, UnicodeDecodeError):
            continue
        expected = subprocess.run([RECODER] + repair(i) + ["--to-utf8"], input=data,
                                  capture_output=True).stdout
        lost = lost_share(expected.decode("utf-8", "replace"), text)
        cell = readable if lost <= READABLE_LOSS else unreadable
        cell["total"] += 1
        if cell is readable and lost > 0:
            readable["lossy"] += 1
        output, confidence = ours(data)
        if output == expected:
            cell["right"] += 1
        else:
            misses.append((f"{kind} {length}", confidence, text))
    return kind, length, readable, unreadable, misses


def percent(part, whole):
    # Rounded down, so that a miss never shows as 100.00%.
    return f"{int(part / whole * 10000) / 100:.2f}%" if whole else "-"


def main():
    random.seed(1251)
    corpus = {source: texts_of(source) for source, _ in SOURCES}
    jobs = []
    for source, _ in SOURCES:
        for length in LENGTHS:
            chosen = samples(corpus[source], length)
            random.shuffle(chosen)
            for page, _ in PAGES:
                jobs.append((source, length, page, chosen[:PER_CELL]))
    kind_jobs = []
    for kind in KINDS:
        for length in (48, None):
            texts = []
            for locale, _ in LANGUAGES:
                chosen = samples(corpus[locale], length)
                random.shuffle(chosen)
                texts += chosen[:PER_CELL // 3]
            kind_jobs.append((kind[0], length, texts))
    with concurrent.futures.ProcessPoolExecutor(6) as pool:
        results = list(pool.map(measure_language, jobs))
        kinds = list(pool.map(measure_kind, kind_jobs))

    names = ["vexlora", "uchardet", "chardet", "charset-normalizer"]
    print("| Text | Length | samples | " + " | ".join(names) + " |")
    print("|---|---|---:|" + "---:|" * len(names))
    for source, label in SOURCES:
        for length in LENGTHS:
            rows = [r for r in results if r[0] == source and r[1] == length]
            total = sum(r[2] for r in rows)
            cells = [percent(sum(r[3][n] for r in rows), total) for n in names]
            size = "paragraphs" if length is None else f"{length} characters"
            print(f"| {label} | {size} | {total} | " + " | ".join(cells) + " |")
    print("\n| Kind | 48 characters | paragraphs | of these, lost letters | lost more than a "
          "fifth of their letters |\n|---|---:|---:|---:|---:|")
    for kind in KINDS:
        cells = []
        lossy = unreadable_right = unreadable_total = 0
        for length in (48, None):
            _, _, readable, unreadable, _ = next(k for k in kinds
                                                 if k[0] == kind[0] and k[1] == length)
            cells.append(f"{percent(readable['right'], readable['total'])} of {readable['total']}")
            lossy += readable["lossy"]
            unreadable_right += unreadable["right"]
            unreadable_total += unreadable["total"]
        print(f"| {kind[0]} | " + " | ".join(cells) + f" | {lossy} | "
              f"{percent(unreadable_right, unreadable_total)} of {unreadable_total} |")

    misses = [m for r in results for m in r[4]] + [m for k in kinds for m in k[4]]
    answers = sum(r[2] for r in results) + sum(k[2]["total"] + k[3]["total"] for k in kinds)
    confident = [m for m in misses if m[1] >= 0.99]
    print(f"\n{len(misses)} wrong of {answers} answers; {len(confident)} of the wrong claim a "
          f"confidence of 0.99 or more (goal: at most 1 in 100 of them)")
    if MISSES:
        with open(MISSES, "w", encoding="utf-8") as f:
            for where, confidence, text in sorted(misses, key=lambda m: -m[1]):
                f.write(f"{confidence:.2f}\t{where}\t{text!r}\n")


if __name__ == "__main__":
    main()
