// End to end: the tips (the page menu's last row) in the real program,
// headless, in English and in Japanese. The tip text's lines stand apart in
// both: between the ink of one line and the ink of the next lie at least the
// blank pixel rows that the Latin list row font leaves between its lines, so
// no band of ink is taller than one line of the font. The Japanese glyphs
// fill their cells, so lines a font height apart would touch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "frame/language/ui_messages_table.h"
#include "platform/gui/core/display.h"
#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/text/text_codec.h"
#include "screens/setup/info/tips_screen.h"
#include "tests/program/live_program.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"

namespace ostrel {
namespace tips_live {

using gui::BuiltInFontId;

using testing::kUiLanguage;
constexpr int kJapanese = 9;
constexpr int kPages = 4;
constexpr uint32_t kInk = 0x000000;
// Inside the tip's text box, clear of its frame and of a scroll bar.
const gui::GuiRect kTipText(9, 28, 210, 285);

// A later start up to the first page, the page menu's last row ("Tips"),
// ENTER on the first topic, and its first pages ("Next" has the focus).
std::string TipsScript() {
  std::string script = "until 20000 drawn\nkey 13\nuntil 20000 drawn\nkey 13\nuntil 20000 drawn\nkey 13\n"
                       "until 20000 drawn\nchar m\nuntil 20000 drawn\nkey 0x26\nkey 13\nuntil 20000 drawn\n"
                       "key 13\nuntil 20000 drawn\n";
  for (int page = 0; page < kPages; ++page) {
    if (page > 0) script += "key 13\nuntil 20000 drawn\n";
    script += "shot tip" + std::to_string(page) + "\n";
  }
  return script + "quit\n";
}

// The blank rows between the ink of lines of the font stacked a font height
// apart, from its printable ASCII drawn on a scratch display.
int LineGapOf(BuiltInFontId id) {
  const gui::GuiFont* font = gui::BuiltInFont(id);
  std::string ascii;
  for (char c = 0x20; c < 0x7F; ++c) ascii += c;
  gui::GuiDisplay scratch;
  int top = font->height, bottom = -1;
  for (size_t from = 0; from < ascii.size(); from += 20) {
    scratch.FillRect(scratch.ScreenRect(), gui::kColorWhite);
    scratch.DrawText(0, 0, ascii.substr(from, 20).c_str(), gui::GuiBrush{gui::kColorBlack, gui::kColorWhite, 0}, font);
    for (int y = 0; y < font->height; ++y)
      for (int x = 0; x < gui::kScreenWidth; ++x)
        if (scratch.GetPixel(x, y) == gui::kColorBlack) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
  }
  return font->height - (bottom - top + 1);
}

struct Band {
  int top, rows;
};

// The runs of rows of the area that hold ink, top to bottom.
std::vector<Band> InkBands(const std::vector<uint32_t>& shot, const gui::GuiRect& area) {
  std::vector<Band> bands;
  for (int y = area.top; y <= area.bottom; ++y) {
    bool ink = false;
    for (int x = area.left; x <= area.right && !ink; ++x) ink = shot[size_t(y) * gui::kScreenWidth + size_t(x)] == kInk;
    if (!ink) continue;
    if (!bands.empty() && bands.back().top + bands.back().rows == y) {
      ++bands.back().rows;
    } else {
      bands.push_back(Band{y, 1});
    }
  }
  return bands;
}

class TipsLive : public testing::LiveProgram {
 protected:
  // The tip pages' lines: no band of ink taller than a line, at least `gap`
  // blank rows between bands, several lines in all.
  void ExpectLinesApart(const char* language, int lineHeight, int gap) {
    SCOPED_TRACE(language);
    int lines = 0;
    for (int page = 0; page < kPages; ++page) {
      SCOPED_TRACE(page);
      const std::vector<Band> bands = InkBands(Shot("tip" + std::to_string(page)), kTipText);
      ASSERT_FALSE(bands.empty()) << "the tip's text";
      lines += int(bands.size());
      for (size_t i = 0; i < bands.size(); ++i) {
        EXPECT_LE(bands[i].rows, lineHeight) << "lines touching from row " << bands[i].top;
        if (i > 0) {
          EXPECT_GE(bands[i].top - (bands[i - 1].top + bands[i - 1].rows), gap) << "at row " << bands[i].top;
        }
      }
    }
    EXPECT_GE(lines, 2 * kPages) << "tips of several lines";
  }
};

bool JapaneseText() { return true; }

TEST_F(TipsLive, TheTipLinesStandAsFarApartInJapaneseAsInEnglish) {
  const int latinGap = LineGapOf(BuiltInFontId::kArial15);
  ASSERT_GT(latinGap, 0);
  ASSERT_EQ(Run(TipsScript()), 0);
  const char* const title = LanguageTable()[TipTopicTable[0].titleMessage.Number()].texts[0];
  ASSERT_TRUE(testing::Shows(Shot("tip0"), gui::GuiRect(0, 0, 239, 24), title, BuiltInFontId::kBArial16))
      << "the first topic's tips";
  ExpectLinesApart("English", gui::BuiltInFont(BuiltInFontId::kArial15)->height, latinGap);

  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kUiLanguage, int32_t{kJapanese}));
  ASSERT_EQ(Run(TipsScript()), 0);
  // The first tip's first words (six double-byte characters).
  const char* const tip = LanguageTable()[TipPageText(0).Number()].texts[kJapanese];
  ASSERT_GE(std::strlen(tip), 12u);
  const std::string words(tip, 12);
  gui::SetDoubleByteTextProvider(&JapaneseText);
  const bool shown = testing::Shows(Shot("tip0"), kTipText, words, BuiltInFontId::kJapanese16);
  gui::SetDoubleByteTextProvider(nullptr);
  ASSERT_TRUE(shown) << "the first tip in Japanese";
  ExpectLinesApart("Japanese", gui::BuiltInFont(BuiltInFontId::kJapanese16)->height, latinGap);
}

}  // namespace tips_live
}  // namespace ostrel
