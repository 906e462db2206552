#!/usr/bin/env python3
"""Writes a tree of FILES text files of about KB kilobytes each in 40 folders (two levels), half
Japanese and half English, all UTF-8, for the find benchmark. Dates give the class pattern
something to do, a short Japanese phrase recurs, and one file in a hundred holds a rare token
once. usage: make_find_tree.py DIR FILES KB"""
import os
import random
import sys

root, files, kb = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
rng = random.Random(15)
english = ("the a of and to in is was he for it with as his on be at by had are but from or have an "
           "they which one you were her all she there would their we him been has when who will more "
           "no if out so said what up its about into than them can only other new some could time "
           "cats dogs quack quirk foobar organise realise email percent well").split()
japanese = ("吾輩は猫である 名前はまだ無い どこで生れたか とんと見当がつかぬ 何でも薄暗い じめじめした所で "
            "ニャーニャー泣いていた事だけは 記憶している 吾輩はここで始めて 人間というものを見た "
            "しかもあとで聞くと それは書生という 人間中で一番獰悪な種族であったそうだ コンピュータ "
            "データベース プログラム テキスト エディタ 置換 リスト 正規表現 ファイル 。 、").split()


def date():
    return f"{rng.randint(1900, 2099)}-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}"


def line(words, sep):
    parts = []
    for _ in range(rng.randint(5, 14)):
        parts.append(date() if rng.random() < 0.03 else rng.choice(words))
    return sep.join(parts) + "\n"


size = int(kb * 1024)
for i in range(files):
    folder = os.path.join(root, f"p{i % 8}", f"q{i % 5}")
    os.makedirs(folder, exist_ok=True)
    ja = i % 2 == 0
    words, sep = (japanese, "") if ja else (english, " ")
    out, n = [], 0
    while n < size:
        text = line(words, sep)
        out.append(text)
        n += len(text.encode("utf-8"))
    if i % 100 == 7:
        out.insert(rng.randrange(len(out)), "quillmorph-rare-token\n")
    with open(os.path.join(folder, f"{'ja' if ja else 'en'}{i:05d}.txt"), "w", encoding="utf-8") as f:
        f.write("".join(out))
