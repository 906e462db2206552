/*
 * Generates reproducible Japanese-like UTF-16 text from a seeded Mersenne Twister, drawing each
 * step from weighted character sets and breaking lines at a random length.
 */
#include "bench/BenchText.h"

#include <random>

namespace {

// Kanji of JIS level 1 (rows 16 to 47) that everyday text is full of.
const char16_t kKanji[] =
    u"日本語文章時間人生年月今後前新聞社会学校先生大小中上下左右出入見聞読書話言語手足目口"
    u"心気天地水火木金土山川田町村国家族友達私彼女子男東西南北春夏秋冬朝昼夜晩食事料理店"
    u"買物車電話道路駅旅行仕事会議資料問題答案計画実験結果報告説明理由方法意味場所部屋";
const char16_t kHiragana[] =
    u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをんがぎぐげござじずぜぞだでどばびぶべぼぱぴぷぺぽっゃゅょ";
const char16_t kKatakana[] = u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモラリルレロンーコンピュータ";
const char16_t kPunct[] = u"、。「」（）・！？";
const char* const kWords[] = {"the", "file", "text", "UTF-8", "2024", "OK", "Linux", "editor", "abc", "x86"};

template <size_t N>
char16_t Pick(const char16_t (&set)[N], std::mt19937& rng) {
  // N - 1 leaves out the literal's terminating NUL, so every pick is a real character.
  return set[rng() % (N - 1)];
}

}  // namespace

std::u16string MakeJapaneseText(size_t units, unsigned seed) {
  std::mt19937 rng(seed);
  std::u16string text;
  text.reserve(units + 64);
  size_t lineLength = 0;
  while (text.size() < units) {
    // Out of 100, draws go 48 to hiragana, 26 to kanji, 8 to katakana, 6 to punctuation and 12 to
    // an ASCII word between spaces.
    unsigned r = rng() % 100;
    if (r < 48) {
      text.push_back(Pick(kHiragana, rng));
    } else if (r < 74) {
      text.push_back(Pick(kKanji, rng));
    } else if (r < 82) {
      text.push_back(Pick(kKatakana, rng));
    } else if (r < 88) {
      text.push_back(Pick(kPunct, rng));
    } else {
      const char* w = kWords[rng() % (sizeof kWords / sizeof kWords[0])];
      text.push_back(u' ');
      for (const char* c = w; *c; ++c) text.push_back(static_cast<char16_t>(*c));
      text.push_back(u' ');
      lineLength += 2;
    }
    // A new bound of 30 to 54 is drawn at each check; about a third of the breaks are CR LF.
    if (++lineLength >= 30 + rng() % 25) {
      if (rng() % 3 == 0) text.push_back(u'\r');
      text.push_back(u'\n');
      lineLength = 0;
    }
  }
  return text;
}
