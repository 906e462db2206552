#!/usr/bin/env python3
"""Whole-process speed and memory of qmorph against the tools users would otherwise reach for:
find against GNU grep -E and ripgrep, a one-file rewrite from standard input against sed -E, and
conversion against iconv, on real Japanese text and on C headers (make_corpus.py builds both).

Each job runs once to warm the page cache, then RUNS times with ours and the peer's command
interleaved; the best time of each counts. Every output is checked against the peer's (find's
column field, which the peers print in bytes or not at all, is left out of the comparison): a
job whose outputs differ prints DIFFERENT and its ratio means nothing. Peak memory is the largest
resident set of our process, in bytes per input byte.

ratio = peer time / our time: above 1 we are faster.

usage: run_whole_bench.py QMORPH [--runs N] [--corpus DIR] [--only SUBSTRING]
The corpus is built in DIR (default: a temporary folder) unless it is already there."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run(argv, stdin_path, out_path, work):
    """Runs argv with its output to out_path; returns (seconds, peak resident bytes). The peak
    comes from GNU time, which starts the command from a small process of its own: a child
    forked from this script would count the script's own pages too."""
    peak_file = os.path.join(work, "peak")
    timed = ["/usr/bin/time", "-f", "%M", "-o", peak_file] + argv
    with open(stdin_path or os.devnull, "rb") as stdin, open(out_path, "wb") as out:
        start = time.perf_counter()
        code = subprocess.run(timed, stdin=stdin, stdout=out, stderr=subprocess.DEVNULL).returncode
        seconds = time.perf_counter() - start
    if code not in (0, 1):
        raise SystemExit(f"{' '.join(argv)} exited with {code}")
    with open(peak_file) as f:
        return seconds, int(f.read().split()[-1]) * 1024


def drop_column(path):
    """FILE:LINE:COLUMN:TEXT lines as FILE:LINE:TEXT, to compare with grep -o -n -H."""
    with open(path, "rb") as f:
        return b"".join(b":".join(l.split(b":", 3)[:2] + l.split(b":", 3)[3:])
                        for l in f.readlines())


def same_output(ours, theirs, kind):
    if kind == "find":
        return drop_column(ours) == open(theirs, "rb").read()
    with open(ours, "rb") as a, open(theirs, "rb") as b:
        return a.read() == b.read()


class Job:
    def __init__(self, group, label, ours, peers, stdin=None, kind="bytes", size_of=None):
        self.group, self.label, self.ours, self.peers = group, label, ours, peers
        self.stdin, self.kind, self.size_of = stdin, kind, size_of or stdin


def measure(job, runs, work):
    names = ["ours"] + [name for name, _ in job.peers]
    argvs = [job.ours] + [argv for _, argv in job.peers]
    outs = [os.path.join(work, f"out.{i}") for i in range(len(argvs))]
    best = [float("inf")] * len(argvs)
    peak = 0
    for rnd in range(runs + 1):
        for i, argv in enumerate(argvs):
            seconds, rss = run(argv, job.stdin, outs[i], work)
            if rnd > 0:
                best[i] = min(best[i], seconds)
                if i == 0:
                    peak = max(peak, rss)
    size = os.path.getsize(job.size_of)
    cells = []
    for i in range(1, len(argvs)):
        same = same_output(outs[0], outs[i], job.kind)
        cells.append(f"{names[i]} {best[i]:6.3f}s {best[i] / best[0]:5.2f}x"
                     + ("" if same else " DIFFERENT"))
    matches = ""
    if job.kind == "find":
        with open(outs[0], "rb") as f:
            matches = f"{sum(1 for _ in f)} matches"
    print(f"{job.group:8} {job.label:32} ours {best[0]:6.3f}s {peak / size:4.2f} B/B  "
          + "  ".join(cells) + (f"  {matches}" if matches else ""), flush=True)


def find_jobs(q, corpus):
    ja, c = os.path.join(corpus, "ja.txt"), os.path.join(corpus, "c.txt")
    cases = [
        ("rare literal", "SIGSEGV", c),
        ("common literal", "const", c),
        ("5-word alternation", "struct|union|enum|typedef|static", c),
        ("Japanese literal", "ファイル", ja),
        ("[0-9]+年[0-9]+月", "[0-9]+年[0-9]+月", ja),
    ]
    jobs = []
    for label, pattern, path in cases:
        jobs.append(Job("find", f"{label} ({os.path.basename(path)})",
                        [q, "find", "--color=never", "-e", pattern, path],
                        [("grep", ["grep", "-o", "-n", "-H", "-E", "-e", pattern, path]),
                         ("rg", ["rg", "--no-config", "-j1", "-o", "-n", "-H", "--no-heading",
                                 "-e", pattern, path])],
                        kind="find", size_of=path))
    return jobs


RULES = [  # pattern, template: the same for qmorph -e and sed -E
    ("([0-9]+)年([0-9]+)月", r"\1/\2"),
    ("ファイル", "書類"),
    (r"\\fB([A-Za-z_]+)\\fP", r"<b>\1</b>"),
    ("[ \t]+$", ""),
]


def apply_jobs(q, corpus):
    ja = os.path.join(corpus, "ja.txt")
    jobs = []
    for pattern, template in RULES:
        sed = f"s/{pattern}/{template.replace('/', chr(92) + '/')}/g"
        jobs.append(Job("apply", pattern, [q, "apply", "-e", pattern, template],
                        [("sed", ["sed", "-E", sed])], stdin=ja))
    ours, sed = [q, "apply"], ["sed", "-E"]
    for pattern, template in RULES:
        ours += ["-e", pattern, template]
        sed += ["-e", f"s/{pattern}/{template.replace('/', chr(92) + '/')}/g"]
    jobs.append(Job("apply", "all four rules", ours, [("sed", sed)], stdin=ja))
    return jobs


def convert_jobs(q, corpus):
    ja, sjis, euc = (os.path.join(corpus, n) for n in ("ja.txt", "ja.sjis", "ja.euc"))
    return [
        Job("convert", "UTF-8 -> Shift-JIS", [q, "convert", "-f", "utf8", "-t", "sjis"],
            [("iconv", ["iconv", "-f", "UTF-8", "-t", "CP932"])], stdin=ja),
        Job("convert", "Shift-JIS -> UTF-8", [q, "convert", "-f", "sjis", "-t", "utf8"],
            [("iconv", ["iconv", "-f", "CP932", "-t", "UTF-8"])], stdin=sjis),
        Job("convert", "EUC-JP -> UTF-8", [q, "convert", "-f", "euc", "-t", "utf8"],
            [("iconv", ["iconv", "-f", "EUC-JP", "-t", "UTF-8"])], stdin=euc),
    ]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("qmorph")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--corpus")
    parser.add_argument("--only", default="")
    args = parser.parse_args()
    for tool in ("grep", "rg", "sed", "iconv", "/usr/bin/time"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is not installed")
    q = os.path.abspath(args.qmorph)
    os.environ["LC_ALL"] = "C.UTF-8"
    with tempfile.TemporaryDirectory() as work:
        corpus = args.corpus or os.path.join(work, "corpus")
        if not os.path.exists(os.path.join(corpus, "c.txt")):
            subprocess.run([sys.executable, os.path.join(HERE, "make_corpus.py"), corpus],
                           check=True)
        print(f"corpus: ja.txt {os.path.getsize(os.path.join(corpus, 'ja.txt')) >> 20} MB, "
              f"c.txt {os.path.getsize(os.path.join(corpus, 'c.txt')) >> 20} MB; "
              f"best of {args.runs} interleaved runs; ratio = peer time / ours")
        for job in find_jobs(q, corpus) + apply_jobs(q, corpus) + convert_jobs(q, corpus):
            if args.only in f"{job.group} {job.label}":
                measure(job, args.runs, work)


if __name__ == "__main__":
    main()
