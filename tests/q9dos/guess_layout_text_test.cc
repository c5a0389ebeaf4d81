// The layout text of a guess: every type the guesser writes, at its largest
// size and dimension, gives a line that the layout parser reads back as the
// field that was guessed, however far the type text runs past the columns
// the lines are aligned to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/codec/layout_parser.h"
#include "layout/codec/record_layout.h"
#include "tools/q9dos/guess_layout_text.h"

namespace q9dos {

namespace {

struct WideField {
  const char* type;
  uint32_t size;      // of one element
  uint32_t elements;  // the most that leave a byte of 65,535 for F2
};

constexpr WideField kWidest[] = {
    {"byte", 1, 65534},
    {"short", 2, 32767},
    {"ushort", 2, 32767},
    {"long", 4, 16383},
    {"ulong", 4, 16383},
    {"date", 4, 16383},
    {"time", 4, 16383},
    {"real4", 4, 16383},
    {"real8", 8, 8191},
    {"packed-decimal(31,31)", 16, 4095},
    {"packed-decimal(31,31) unsigned", 16, 4095},
    {"unpacked-decimal(31,31)", 31, 2114},
    {"string(65534)", 65534, 1},
    {"zstring(65534)", 65534, 1},
    {"lstring(256)", 256, 255},
    {"bytes(65534)", 65534, 1},
    {"string(2)", 2, 32767},
    {"bytes(1)", 1, 65534},
};

TEST(GuessLayoutText, EveryTypeAtItsLargestReadsBack) {
  for (const WideField& wide : kWidest) {
    SCOPED_TRACE(wide.type);
    const uint32_t length = wide.size * wide.elements;
    // A long pinned name as well as the guesser's own, and a field after
    // the wide one, so its offset must survive the long line before it.
    const std::vector<GuessedField> fields = {
        {"A_PINNED_NAME_OF_SOME_LENGTH", wide.type, 0, wide.size, wide.elements, 1.0,
         "pinned", true},
        {"F2", "byte", length, 1, 1, 0.25, "", false}};
    const std::string text = LayoutText("file.dat", {length + 1, 0.5}, false, fields);
    ParsedLayout parsed = ParseLayout(text, "guess output");
    ASSERT_EQ(parsed.error, "") << text.substr(0, 300);
    const RecordLayout layout(std::move(parsed.descriptor));
    EXPECT_EQ(layout.RecordSize(), length + 1);
    ASSERT_EQ(layout.Columns().size(), wide.elements + 1u);
    EXPECT_EQ(layout.Columns().back().offset, length);
    EXPECT_EQ(layout.Columns().front().field.elem_size, wide.size);
  }
}

}  // namespace

}  // namespace q9dos
