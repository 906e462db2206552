#!/usr/bin/env python3
"""Builds the corpus of the whole-process benchmark from text the distribution ships.

  ja.txt   real Japanese prose: the Japanese manual pages (packages manpages-ja and
           manpages-ja-dev), decompressed, repeated up to JA_MB megabytes. Only lines every
           encoding of the benchmark can carry are kept (Shift-JIS and two-byte EUC-JP both
           round-trip them, no control characters but tab), so a conversion loses nothing and its output
           can be compared byte for byte with iconv's.
  ja.sjis  ja.txt in Shift-JIS (CP932), ja.euc in EUC-JP: the inputs of the decoding jobs.
  c.txt    C headers from /usr/include in name order, up to C_MB megabytes, valid UTF-8 only.

usage: make_corpus.py OUT_DIR [JA_MB] [C_MB]"""
import gzip
import os
import sys

MAN_DIR = "/usr/share/man/ja"


def carried(line):
    """True when Shift-JIS and EUC-JP give this line back unchanged and it has no controls."""
    if any(ord(c) < 0x20 and c != "\t" for c in line):
        return False
    try:
        euc = line.encode("euc_jp")
        # Three-byte EUC-JP (JIS X 0212) is not among the encodings the editor reads.
        return (line.encode("cp932").decode("cp932") == line and b"\x8f" not in euc and
                euc.decode("euc_jp") == line)
    except UnicodeError:
        return False


def manual_lines():
    lines = []
    for root, _, files in sorted(os.walk(MAN_DIR)):
        for name in sorted(files):
            if not name.endswith(".gz"):
                continue
            try:
                with gzip.open(os.path.join(root, name)) as f:
                    text = f.read().decode("utf-8")
            except (OSError, UnicodeError):
                continue
            lines.extend(l for l in text.split("\n") if carried(l))
    return lines


def write_repeated(path, lines, megabytes):
    target = int(megabytes * 1024 * 1024)
    block = ("\n".join(lines) + "\n").encode("utf-8")
    if not block.strip():
        sys.exit(f"no usable text under {MAN_DIR}: install manpages-ja and manpages-ja-dev")
    with open(path, "wb") as f:
        written = 0
        while written < target:
            part = block[: target - written]
            part = part[: part.rfind(b"\n") + 1]
            if not part:
                break  # the rest is shorter than the next line
            f.write(part)
            written += len(part)


def write_headers(path, megabytes):
    target = int(megabytes * 1024 * 1024)
    written = 0
    with open(path, "wb") as out:
        for root, dirs, files in os.walk("/usr/include"):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(".h"):
                    continue
                try:
                    with open(os.path.join(root, name), "rb") as f:
                        data = f.read()
                    data.decode("utf-8")
                except (OSError, UnicodeError):
                    continue
                if b"\0" in data or b"\r" in data:
                    continue
                if not data.endswith(b"\n"):
                    data += b"\n"
                out.write(data)
                written += len(data)
                if written >= target:
                    return


def main():
    out = sys.argv[1]
    ja_mb = float(sys.argv[2]) if len(sys.argv) > 2 else 48
    c_mb = float(sys.argv[3]) if len(sys.argv) > 3 else 60
    os.makedirs(out, exist_ok=True)
    ja = os.path.join(out, "ja.txt")
    write_repeated(ja, manual_lines(), ja_mb)
    with open(ja, encoding="utf-8") as f:
        text = f.read()
    with open(os.path.join(out, "ja.sjis"), "wb") as f:
        f.write(text.encode("cp932"))
    with open(os.path.join(out, "ja.euc"), "wb") as f:
        f.write(text.encode("euc_jp"))
    write_headers(os.path.join(out, "c.txt"), c_mb)


if __name__ == "__main__":
    main()
