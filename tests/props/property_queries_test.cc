// Property queries through DOS: the file, its fields, memos and keys.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "driver/fcb/control_block.h"
#include "host/driver_services.h"
#include "runtime/testing/allocation_faults.h"
#include "tests/props/property_test_fixture.h"

namespace q9dos {

namespace {

struct Case {
  int32_t index;
  const char* property;
  const char* answer;
};

using Query = std::function<std::string(const std::string&, int32_t)>;

// Runs the query on each case and compares its answer, tracing property and index so that a
// failure names its case.
void ExpectAnswers(const Query& query, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.property) + " at " + std::to_string(c.index));
    EXPECT_EQ(query(c.property, c.index), c.answer);
  }
}

class PropertyQueriesTest : public PropertyTest {
 protected:
  void ExpectGet(const std::vector<Case>& cases) {
    ExpectAnswers([this](const std::string& p, int32_t i) { return Get(p, i); }, cases);
  }
};

TEST_F(PropertyQueriesTest, FileProperties) {
  file_.SetAttributes(0x02 | 0x20);  // attrs bits 0 and 4
  ClassDescriptorBuilder b;
  b.Field("A", kTypeLong).Field("B", kTypeLong).Field("C", kTypeByte);
  Declare(b);
  fcb()->label = drv_MakeCSTRING("The label", -1);
  fcb()->key_count = 5;
  // Three declared fields answer 3, key_count answers 5, and a leading blank in the property text
  // still finds the name.
  ExpectGet({
      {0, "29458", "3"},
      {0, "29462", "data.dos"},
      {0, "29463", "The label"},
      {0, "29461", "owner"},
      {0, "29460", "FILEBUFFERS=4"},
      {0, "29459", "1"},
      {0, "29464", "1"},
      {0, "29465", ""},
      {0, "31893", ""},
      {0, "31942", ""},
      {0, "29455", "5"},
      {0, "29441", "0"},
      {0, "29453", "DOS"},
      {0, "29447", "0"},  // the text "0", not an empty flag
      {0, "29440", ""},   // no key in use
      {0, "29443", ""},   // not traced
      {0, "29481", ""},
      // Flags that are never set for this driver.
      {0, "29444", ""},
      {0, "29445", ""},
      {0, "29446", ""},
      {0, "29454", ""},
      {0, "29508", ""},
      // Not known at file scope, and texts that are no number.
      {0, "31935", ""},
      {0, "29474", ""},
      {0, "0", ""},
      {0, "abc", ""},
      {0, "", ""},
      {0, " 29462", "data.dos"},
  });
  fcb()->details = 2;
  fcb()->profiling = 1;
  fcb()->trace_name = drv_MakeCSTRING("trace.log", -1);
  // With details 2, profiling on and a trace name set, the details query answers 1 and the trace
  // query answers the name.
  ExpectGet({{0, "29481", "1"}, {0, "29443", "trace.log"}});
}

TEST_F(PropertyQueriesTest, FlagsAnswerOneOrNothingNeverZero) {
  // Attributes 0 answer nothing for all five flags and 0x7E answers 1 for each; the host is reset
  // and the block destroyed every round so that the second declaration starts fresh.
  for (uint8_t attributes : {uint8_t{0x00}, uint8_t{0x7E}}) {
    SCOPED_TRACE(static_cast<int>(attributes));
    DeclFixture::ResetHost();
    file_.SetAttributes(attributes);
    Declare();
    const char* flag = attributes != 0 ? "1" : "";
    ExpectGet({{0, "29459", flag},
               {0, "29464", flag},
               {0, "29465", flag},
               {0, "31893", flag},
               {0, "31942", flag}});
    DestroyFcb(&file_.decl());
  }
}

TEST_F(PropertyQueriesTest, KeyInUseAndAlternateValue) {
  Declare();
  Drv_KCB keys[3] = {};
  keys[1].number = 42;
  Drv_KCB alt = {};
  alt.number = 4000000000u;
  fcb()->keys = keys;
  fcb()->key_count = 3;
  fcb()->current_key = &keys[1];
  fcb()->alt_key = &alt;
  fcb()->alt_value = -7;
  // Without kStatusAltKey the current key's number and 0 answer. With the bit set, the alternate
  // key's number, above INT32_MAX, prints unsigned and alt_value -7 is the value; a null alternate
  // key answers nothing.
  ExpectGet({{0, "29440", "42"}, {0, "29447", "0"}});
  fcb()->status |= kStatusAltKey;
  ExpectGet({{0, "29440", "4000000000"}, {0, "29447", "-7"}});
  fcb()->alt_key = nullptr;
  ExpectGet({{0, "29440", ""}});
}

TEST_F(PropertyQueriesTest, FieldProperties) {
  ClassDescriptorBuilder b;
  b.Field("ID", kTypeLong).Label("ID");                // 1
  b.Field("NAME", kTypeString, 20).Label("Customer");  // 2
  b.BeginGroup("G");                                   // 3
  b.Field("X", kTypeByte).Field("Y", kTypeByte);       // 4, 5
  b.EndGroup();
  b.Decimal("AMT", /*digits=*/9, /*decimals=*/2).Dim(3);  // 6
  b.Field("OV", kTypeLong).At(0);                         // 7
  // Fields are numbered from 1 in declaration order, the group taking number 3 and its members 4
  // and 5.
  Declare(b);
  Drv_KCB keys[8] = {};
  // Key numbers 70 to 77 show which key an index reaches.
  for (uint32_t k = 0; k < 8; ++k) keys[k].number = 70 + k;
  fcb()->keys = keys;
  fcb()->key_count = 8;

  // Index i reads keys[i - 1], so 1 gives 70 and 8 gives 77, while 9 is past key_count and gives
  // nothing; other properties stop at the seven fields.
  ExpectGet({
      {1, "29462", ""},  // the name equals the label
      {1, "29463", "ID"},
      {2, "29462", "NAME"},
      {2, "29463", "Customer"},
      {1, "29458", "1"},
      {3, "29458", "2"},
      {6, "29474", "2"},
      {1, "29474", ""},
      {6, "29475", "3"},
      {1, "29475", "0"},  // one element answers 0, never 1
      {7, "29476", "1"},
      {1, "29476", "0"},
      {1, "31745", drv_GetTypeName(kTypeLong)},
      {6, "31929", "15"},
      {2, "31929", "20"},
      {1, "31935", ""},
      {1, "29999", ""},
      // Beyond the table only the key number answers.
      {8, "29463", ""},
      {8, "29458", ""},
      {1, "31851", "70"},
      {8, "31851", "77"},
      {9, "31851", ""},
  });
}

class MemoQueriesTest : public PropertyQueriesTest {
 protected:
  void SetUp() override {
    PropertyQueriesTest::SetUp();
    Declare();
    // Memo B's 4 in the fifth member marks it skipped, while C's 2 leaves it counted.
    memos_[0] = {"A", "Memo A", a_value_, sizeof(a_value_), 0, {}};
    memos_[1] = {"B", "Memo B", nullptr, 0, 4, {}};  // skipped by index
    memos_[2] = {"C", "Memo C", nullptr, 0, 2, {}};
    fcb()->memos = memos_;
    fcb()->memo_count = 3;
  }
  char a_value_[6] = {'v', 'a', 0, 'u', 'e', 0};
  MemoEntry memos_[3] = {};
};

TEST_F(MemoQueriesTest, NegativeIndexesCountOnlyMemosWithoutBit2) {
  // With B skipped, -1 is A, -2 is C and -3 lies past the counted memos; 31929 gives A's buffer
  // size 6 and 0 for C, which has no buffer, and INT32_MIN answers nothing.
  ExpectGet({
      {0, "29456", "1"},
      {0, "29457", "2"},
      {-1, "29462", "A"},
      {-1, "29463", "Memo A"},
      {-2, "29462", "C"},
      {-3, "29462", ""},
      {-1, "29473", ""},
      {-2, "29473", "1"},
      {-1, "31929", "6"},
      {-2, "31929", "0"},
      {-1, "29999", ""},
      {INT32_MIN, "29462", ""},
  });
  // The value is the whole buffer, zero bytes included.
  EXPECT_EQ(Get("31744", -1), std::string(a_value_, sizeof(a_value_)));
  // 31935 answers the same full buffer as 31744.
  EXPECT_EQ(Get("31935", -1), std::string(a_value_, sizeof(a_value_)));
}

class KeyQueriesTest : public PropertyQueriesTest {
 protected:
  void SetUp() override {
    PropertyQueriesTest::SetUp();
    ClassDescriptorBuilder b;
    b.Field("A", kTypeLong).Field("B", kTypeLong).Field("C", kTypeLong);
    Declare(b);
    // Two components, then the host's terminating item.
    components_[0] = {&fcb()->fields[2], 1};
    components_[1] = {&fcb()->fields[0], 5};
    components_[2] = {nullptr, 0};
    key_.name = "BYNAME";
    key_.label = "By name";
    key_.components = components_;
    key_.value = -3;
    key_.number = 2;
    decl_.kcb = &key_;
  }
  std::string Key(const std::string& property, int32_t component) {
    // GetKey answers for the key declaration; component numbers start at 1.
    return GetKey(&decl_, property, component);
  }
  void ExpectKey(const std::vector<Case>& cases) {
    ExpectAnswers([this](const std::string& p, int32_t c) { return Key(p, c); }, cases);
  }
  KeyComponent components_[3] = {};
  Drv_KCB key_ = {};
  KeyDecl decl_ = {};
};

TEST_F(KeyQueriesTest, NamesValueAndComponents) {
  // 29471 answers the 1-based field number of a component, and 29472 answers 1 for the component
  // whose second member is 5 and nothing for the one with 1; components 0, 3 and -1 lie outside
  // the list.
  ExpectKey({
      {0, "29462", "BYNAME"},
      {0, "29463", "By name"},
      {0, "29466", "-3"},
      {1, "29471", "3"},
      {1, "29472", ""},
      {2, "29471", "1"},
      {2, "29472", "1"},
      // Outside the components: nothing.
      {0, "29471", ""},
      {3, "29471", ""},
      {-1, "29472", ""},
      {0, "29999", ""},
  });
}

TEST_F(KeyQueriesTest, Flags) {
  const struct {
    uint8_t flags;
    const char* answers[5];  // 29467..29470, 31745
  } kCases[] = {
      {0x00, {"", "", "", "", "KEY"}},    {0x01, {"1", "", "", "", "KEY"}},
      {0x20, {"1", "", "", "", "INDEX"}}, {0x02, {"", "1", "", "", "KEY"}},
      {0x04, {"", "", "1", "", "KEY"}},   {0x10, {"", "", "", "1", "KEY"}},
      {0x08, {"", "", "", "", "KEY"}},
  };
  // Either 0x01 or 0x20 answers the first flag, and 0x20 also makes the type INDEX instead of KEY;
  // 0x08 answers no flag.
  for (const auto& c : kCases) {
    key_.flags = c.flags;
    ExpectKey({{0, "29467", c.answers[0]},
               {0, "29468", c.answers[1]},
               {0, "29469", c.answers[2]},
               {0, "29470", c.answers[3]},
               {0, "31745", c.answers[4]}});
  }
}

TEST_F(KeyQueriesTest, KeyDeclarationWithoutKeyAnswersNothing) {
  // A declaration whose key is null, or no declaration at all, answers empty.
  decl_.kcb = nullptr;
  EXPECT_EQ(Key("29462", 0), "");
  EXPECT_EQ(GetKey(nullptr, "29462"), "");
}

TEST_F(PropertyQueriesTest, PropertyTextThatCannotBeCopiedAsksNothing) {
  Declare();
  const int64_t before = OutstandingBlocks();
  // The first allocation fails once: the query answers empty and frees everything, and the next
  // query succeeds.
  FailAllocation(1, /*persist=*/false);
  EXPECT_EQ(Get("29462"), "");
  EXPECT_EQ(AllocationFaultsFired() > 0, true);
  EXPECT_EQ(OutstandingBlocks(), before);
  EXPECT_EQ(Get("29462"), "data.dos");
}

}  // namespace

}  // namespace q9dos
