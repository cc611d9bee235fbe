#!/usr/bin/python3
"""How often `vexlora-recode --codepage auto` gives back text as it was written, per language
and length, beside uchardet, chardet and charset-normalizer on the same samples; and how
often each garbling kind is repaired right. The text is held out of the statistics: the
translations of LibreOffice's Calc, Writer and Impress (libreoffice-l10n-*), which
make_letter_pairs.sh never counts. Garblings are made by Python's codecs, not our tables.
  garbling_bench.py RECODER [SAMPLES_PER_CELL]"""

import concurrent.futures
import random
import subprocess
import sys

import codecs

import chardet
import charset_normalizer

# A byte a page leaves undefined is read as the C1 control of its value, as Windows reads
# it and as the recoder's tables do.
codecs.register_error("c1", lambda e: (chr(e.object[e.start]), e.start + 1))

RECODER = sys.argv[1]
PER_CELL = int(sys.argv[2]) if len(sys.argv) > 2 else 300
LANGUAGES = [("ru", "Russian"), ("uk", "Ukrainian"), ("be", "Belarusian"), ("bg", "Bulgarian"),
             ("sr", "Serbian"), ("mk", "Macedonian")]
PAGES = ["koi8_r", "koi8_u", "cp866", "iso8859_5", "mac_cyrillic", "cp855", "cp1251"]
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


def cyrillic(text):
    letters = [c for c in text if c.isalpha()]
    return letters and sum("\u0400" <= c <= "\u04ff" for c in letters) * 2 >= len(letters)


def samples(texts, length):
    if length is None:
        return [t for t in texts if len(t) >= 60 and cyrillic(t)]
    joined = " ".join(texts)
    return [joined[i:i + length] for i in range(0, len(joined) - length, length)
            if cyrillic(joined[i:i + length])]


def run(args, data):
    return subprocess.run([RECODER] + args, input=data, capture_output=True).stdout


def ours(data):
    line = run(["--guess"], data).decode("utf-8", "replace").split("\n")[0]
    confidence = float(line.rsplit("  ", 1)[1]) if "  " in line else 0.0
    return run(["--codepage", "auto", "--to-utf8"], data), confidence


def theirs(data):
    results = {}
    enc = chardet.detect(data)["encoding"]
    results["chardet"] = decode(data, enc)
    best = charset_normalizer.from_bytes(data).best()
    results["charset-normalizer"] = decode(data, best.encoding if best else None)
    out = subprocess.run(["uchardet"], input=data, capture_output=True).stdout.decode().strip()
    results["uchardet"] = decode(data, out)
    return results


def decode(data, encoding):
    try:
        return data.decode(encoding) if encoding else None
    except (LookupError, UnicodeDecodeError):
        return None


def measure_language(args):
    locale, length, page, texts = args
    right = {"vexlora": 0, "uchardet": 0, "chardet": 0, "charset-normalizer": 0}
    confident_wrong = wrong = total = 0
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
            wrong += 1
            confident_wrong += confidence >= 0.99
        for name, got in theirs(data).items():
            right[name] += got == text
    return locale, length, page, total, right, wrong, confident_wrong


def cp1251_shown_as(text, page):
    return text.encode("cp1251").decode(page, "replace").encode("cp1251", "replace")


# Each kind: how its bytes are made from the text, and the options that repair it.
KINDS = [
    ("KOI8-R read as WINDOWS-1251", lambda t: t.encode("koi8_r"), ["--codepage", "KOI8-R"]),
    ("WINDOWS-1251 shown as KOI8-R, saved", lambda t: cp1251_shown_as(t, "koi8_r"),
     ["--shown-as", "KOI8-R"]),
    ("WINDOWS-1251 shown as ISO-8859-5, saved", lambda t: cp1251_shown_as(t, "iso8859_5"),
     ["--shown-as", "ISO-8859-5"]),
    ("UTF-8", lambda t: t.encode("utf-8"), ["--from-utf8"]),
    ("UTF-8 shown as WINDOWS-1251, saved as UTF-8",
     lambda t: t.encode("utf-8").decode("cp1251", "c1").encode("utf-8"),
     ["--shown-as-utf8", "WINDOWS-1251", "--from-utf8"]),
    ("UTF-8 shown as KOI8-R, saved as UTF-8",
     lambda t: t.encode("utf-8").decode("koi8_r").encode("utf-8"),
     ["--shown-as-utf8", "KOI8-R", "--from-utf8"]),
    ("WINDOWS-1251 shown as WINDOWS-1252, saved as UTF-8",
     lambda t: t.encode("cp1251").decode("cp1252", "c1").encode("utf-8"),
     ["--shown-as-utf8", "WINDOWS-1252"]),
    ("WINDOWS-1251 shown as ISO-8859-5, then as KOI8-R",
     lambda t: cp1251_shown_as(cp1251_shown_as(t, "iso8859_5").decode("cp1251"), "koi8_r"),
     ["--shown-as", "ISO-8859-5", "--shown-as", "KOI8-R"]),
]


def measure_kind(args):
    kind, length, texts = args
    name, garble, repair = next(k for k in KINDS if k[0] == kind)
    right = total = 0
    for text in texts:
        try:
            data = garble(text)
        except (UnicodeEncodeError, UnicodeDecodeError):
            continue
        total += 1
        right += ours(data)[0] == run(repair + ["--to-utf8"], data)
    return kind, length, total, right


def main():
    random.seed(1251)
    corpus = {locale: messages(locale) for locale, _ in LANGUAGES}
    jobs = []
    for locale, _ in LANGUAGES:
        for length in (24, 48, None):
            chosen = samples(corpus[locale], length)
            random.shuffle(chosen)
            for page in PAGES:
                jobs.append((locale, length, page, chosen[:PER_CELL]))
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
    print("| Language | Length | samples | " + " | ".join(names) + " |")
    print("|---|---|---:|" + "---:|" * len(names))
    wrong = confident = 0
    for locale, language in LANGUAGES:
        for length in (24, 48, None):
            rows = [r for r in results if r[0] == locale and r[1] == length]
            total = sum(r[3] for r in rows)
            cells = []
            for n in names:
                share = sum(r[4][n] for r in rows) / total if total else 0
                cells.append(f"{int(share * 10000) / 100:.2f}%")
            wrong += sum(r[5] for r in rows)
            confident += sum(r[6] for r in rows)
            label = "paragraphs" if length is None else f"{length} characters"
            print(f"| {language} | {label} | {total} | " + " | ".join(cells) + " |")
    print(f"\nwrong answers: {wrong}, of them claiming 0.99 or more: {confident}\n")
    print("| Kind | 48 characters | paragraphs |\n|---|---:|---:|")
    for kind in KINDS:
        cells = []
        for length in (48, None):
            _, _, total, right = next(k for k in kinds if k[0] == kind[0] and k[1] == length)
            cells.append(f"{int(right / total * 10000) / 100:.2f}% of {total}" if total else "-")
        print(f"| {kind[0]} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
