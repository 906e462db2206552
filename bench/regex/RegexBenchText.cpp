// The benchmark subject: lines of sentences picked by a fixed-seed generator from a few
// kilobytes of prose, with numbers drawn afresh at every '#' so the text does not repeat
// with a short period. Some lines are numbered ("12. ..."), as in lists and manuals.

#include "bench/regex/RegexBenchText.h"

#include <array>
#include <cstdint>

namespace qmbench {
namespace {

// '#' stands for a number of one to four digits.
constexpr std::array<const char16_t*, 48> kSentences = {
    u"東京都の人口は約#万人で、データの集計は毎年#月に行われます。",
    u"大阪と京都を結ぶ電車は#分おきに走っていて、とても便利です。",
    u"名古屋駅から徒歩#分のホテルに泊まりました。",
    u"詳しくは https://www.example.jp/news/#/item_#.html をご覧ください。",
    u"ソフトウェアのアップデートは ftp://files.example.org/pub/data-#.tar.gz から入手できます。",
    u"The server in Tokyo handled # requests per second during the peak hour.",
    u"We moved the database to a new cluster on #年#月#日 without any downtime.",
    u"彼女は「明日は晴れるといいね」と言って、窓の外を見た。",
    u"「そろそろ帰ろうか」と父が言ったのは、夜の#時を過ぎた頃だった。",
    u"データベースのインデックスを再構築すると、検索が#倍速くなりました。",
    u"コンピューターの前でドキドキしながら結果を待つ。",
    u"いろいろな国から来た学生が、キャンパスでわくわくしながら話している。",
    u"ときどき雨が降るので、傘を持って出かけましょう。",
    u"情報処理技術者試験の合格率は約#パーセントでした。",
    u"第２章では、正規表現エンジンの設計について説明します。",
    u"価格は税込み#円、送料は全国一律#円です。",
    u"Please send your feedback to support at example dot com before Friday.",
    u"京都の古いお寺では、ますます多くの観光客がカメラを構えていた。",
    u"このプログラムは UTF-16 のテキストを扱い、行末は LF または CRLF です。",
    u"会議は#年#月#日の午後#時から、本社の第#会議室で開かれます。",
    u"「このファイルを保存しますか？」というメッセージが表示されたら、「はい」を押してください。",
    u"キラキラ光る星空の下で、子どもたちはキャンプファイヤーを囲んだ。",
    u"The quick brown fox jumps over the lazy dog # times in a row.",
    u"新しいバージョン#.#.#では、メモリ使用量が#メガバイト減りました。",
    u"北海道の札幌では、冬になると雪まつりが開かれ、毎年#万人が訪れる。",
    u"サーバーのログを見ると、エラーは午前#時#分に集中していた。",
    u"大阪城公園の桜は、例年#月の終わり頃に満開になります。",
    u"See http://docs.example.net/regex/syntax#section-# for the full grammar.",
    u"このレポートでは、アンケートの回答#件を分析した結果をまとめています。",
    u"「長い間お世話になりました。本当にありがとうございました。また近いうちにお会いできることを楽しみにしております」と書かれていた。",
    u"テストケースは全部で#個あり、そのうち#個が失敗しました。",
    u"東海道新幹線で東京から新大阪まで約#時間#分かかります。",
    u"Version # of the library adds support for lazy counted repetition.",
    u"山田さんはプロジェクトマネージャーとして、チームの進捗を毎朝確認している。",
    u"図書館で借りた本の返却期限は#月#日です。",
    u"ネットワークの設定を変更したら、パソコンを再起動してください。",
    u"Our team in Osaka writes documentation in both English and Japanese.",
    u"料理教室では、だしの取り方から丁寧に教えてもらえる。",
    u"温度が#度を超えると、ファンが自動的に回り始めます。",
    u"彼は「まあまあだね」と笑ったが、本当はとても嬉しそうだった。",
    u"売上高は前年比#パーセント増の#億円となりました。",
    u"ユーザーインターフェースの色は、設定画面から変更できます。",
    u"The meeting room on floor # has a projector and a whiteboard.",
    u"この地域の伝統工芸は、#年以上の歴史を持つと言われている。",
    u"ダウンロードが終わるまで、しばらくお待ちください。",
    u"駅前の喫茶店で、コーヒーを飲みながら小説を読んだ。",
    u"メールアドレスとパスワードを入力して、ログインボタンを押します。",
    u"全角の数字（１２３）と半角の数字（#）が混ざった文章もよくあります。",
};

// xorshift64*: small, fast and the same on every platform.
class Random {
public:
  // Advances the state by three xorshift steps, then multiplies it (wrapping modulo 2^64) and
  // keeps the high 32 bits modulo bound, so the result lies in [0, bound). The bound must not be
  // zero. The text is fixed by the order and number of Next calls, so adding or moving any call
  // anywhere changes everything generated after it.
  std::uint32_t Next(std::uint32_t bound) {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<std::uint32_t>(((state_ * 0x2545F4914F6CDD1DULL) >> 32) % bound);
  }

private:
  // A fixed nonzero seed: a xorshift state of zero would stay zero forever.
  std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

// 2^19 = 524288 units. The first ASCII literal is due at 524288 / 3 = 174762 units and the first
// kana literal at 524288 * 2 / 3 = 349525 units, so the two alternate half a period apart.
constexpr std::size_t kRareEvery = std::size_t{1} << 19;

// Collects digits least significant first and then appends them in reverse. For example, 407 is
// stored as '7', '0', '4' and written as "407". The do-while makes 0 print as "0". Twelve slots
// are more than the ten digits of any 32-bit value.
void AppendNumber(std::u16string& out, std::uint32_t n) {
  char16_t digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char16_t>(u'0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (count > 0) out += digits[--count];
}

// Each '#' costs two draws. The first picks a limit and the second a value below it: a first draw
// of 2 gives limit 1000 and a value of 0 to 999. A number therefore has one to four digits and no
// leading zeros.
void AppendSentence(std::u16string& out, const char16_t* s, Random& random) {
  static constexpr std::array<std::uint32_t, 4> kLimits = {10, 100, 1000, 10000};
  for (; *s != 0; ++s) {
    if (*s == u'#') {
      AppendNumber(out, random.Next(kLimits[random.Next(4)]));
    } else {
      out += *s;
    }
  }
}

}  // namespace

// Whole lines are appended until the size reaches units, so the result may overshoot by one line
// plus a rare literal. The reserve leaves 1024 units for that. A units value of 0 returns an empty
// string.
std::u16string MakeBenchText(std::size_t units) {
  std::u16string out;
  out.reserve(units + 1024);
  Random random;
  std::size_t nextAscii = kRareEvery / 3;
  std::size_t nextKana = kRareEvery * 2 / 3;
  while (out.size() < units) {
    // About one line in six starts with a list number from 1 to 30, as in "12. ".
    if (random.Next(6) == 0) {
      AppendNumber(out, 1 + random.Next(30));
      out += u". ";
    }
    // One to four sentences per line, each chosen from all 48.
    const std::uint32_t count = 1 + random.Next(4);
    for (std::uint32_t i = 0; i < count; ++i) {
      AppendSentence(out, kSentences[random.Next(kSentences.size())], random);
    }
    out += u'\n';
    // Both thresholds are checked only after a line's LF. Each literal therefore lands as a line
    // of its own at the first line end at or past its threshold, and the threshold then moves on
    // by one period.
    if (out.size() >= nextAscii) {
      out += u"The last photo shows a Quokka smiling at the camera.\n";
      nextAscii += kRareEvery;
    }
    if (out.size() >= nextKana) {
      out += u"地図には、島の秘密基地の場所が小さく描かれていた。\n";
      nextKana += kRareEvery;
    }
  }
  return out;
}

}  // namespace qmbench
