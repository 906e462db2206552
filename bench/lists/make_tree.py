#!/usr/bin/env python3
"""Writes a tree of FILES text files of about KB kilobytes each (50 folders) whose lines give the
batch benchmark's rules something to do. usage: make_tree.py DIR FILES KB"""
import os
import random
import sys

root, files, kb = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
rng = random.Random(5000)
words = ("the a of and to in is was he for it with as his on be at by had are but from or have an "
         "they which one you were her all she there would their we him been has when who will more "
         "no if out so said what up its about into than them can only other new some could time "
         "colour teh recieve Dr. TODO cats dogs quack quirk http://example.org foobar foo "
         "organise realise email e-mail Email 100 percent v1.2 xxx xx 0xff ,, lll well").split()
def line():
    parts = []
    for _ in range(rng.randint(6, 16)):
        r = rng.random()
        if r < 0.04:
            parts.append(f"{rng.randint(1900, 2099)}-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}")
        elif r < 0.06:
            parts.append("Acme Widgets Inc")
        else:
            parts.append(rng.choice(words))
    sep = "  " if rng.random() < 0.1 else " "
    return sep.join(parts) + "\n"
size = int(kb * 1024)
for i in range(files):
    d = os.path.join(root, f"d{i % 50:02d}")
    os.makedirs(d, exist_ok=True)
    out, n = [], 0
    while n < size:
        l = line()
        out.append(l)
        n += len(l)
    with open(os.path.join(d, f"f{i:05d}.txt"), "w") as f:
        f.write("".join(out))
