#!/usr/bin/env python3
"""Writes a two-column list file made of OpenCC's simplified-to-traditional tables and a large
simplified-Chinese text built from the same tables' keys, for the plain-list benchmark.

usage: make_chinese_corpus.py PHRASES.txt CHARACTERS.txt LIST_OUT TEXT_OUT MEGABYTES
The inputs are `opencc_dict -t text` dumps: key TAB candidates separated by spaces."""
import random
import sys

phrases, characters, list_out, text_out, megabytes = sys.argv[1:6]
pairs = []
for path in (characters, phrases):
    with open(path, encoding="utf-8") as f:
        for line in f:
            key, _, values = line.rstrip("\n").partition("\t")
            if key and values:
                pairs.append((key, values.split(" ")[0]))
with open(list_out, "w", encoding="utf-8") as f:
    for key, value in pairs:
        f.write(f"{key}\t{value}\n")

rng = random.Random(20261216)
keys = [k for k, _ in pairs]
plain = "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知较将组见计别她手角期根论运农指几九区强放决西被干做必战先回则任取据处理府研质"
target = int(float(megabytes) * 1024 * 1024)
written = 0
with open(text_out, "w", encoding="utf-8") as f:
    while written < target:
        parts = []
        for _ in range(40):
            r = rng.random()
            if r < 0.45:
                parts.append(rng.choice(keys))
            elif r < 0.9:
                parts.append("".join(rng.choice(plain) for _ in range(rng.randint(1, 4))))
            else:
                parts.append(rng.choice("，。、；：？！"))
        line = "".join(parts) + "\n"
        f.write(line)
        written += len(line.encode("utf-8"))
