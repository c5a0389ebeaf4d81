// q9dos import: what it may do to a file that already holds records, and
// to a file that other programs have open while it runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/base/record_fit.h"
#include "layout/codec/layout_parser.h"
#include "layout/codec/record_layout.h"
#include "layout/session/driver_session.h"
#include "tests/q9dos/q9dos_fixture.h"

namespace q9dos {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kModeDenyNone = 0x42;
constexpr uint32_t kModeDenyAll = 0x12;

// items.dat as MakeItems leaves it: the three records of items.csv.
constexpr uint64_t kItemsSize = 3 * kRecordLength;

RecordLayout ItemLayout() {
  return RecordLayout(ParseLayout(kLayout, "item.layout").descriptor);
}

// The record that item.layout gives the row ID=id, NAME.FIRST=first.
std::string ItemRecord(uint32_t id, const std::string& first) {
  const RecordLayout layout = ItemLayout();
  std::vector<uint8_t> record(layout.RecordSize());
  layout.Clear(record.data());
  EXPECT_EQ(layout.Encode(static_cast<size_t>(layout.FindColumn("ID")),
                          std::to_string(id), record.data()),
            "");
  EXPECT_EQ(layout.Encode(static_cast<size_t>(layout.FindColumn("NAME.FIRST")), first,
                          record.data()),
            "");
  return std::string(record.begin(), record.end());
}

uint32_t IdOf(const std::string& record) {
  uint32_t id = 0;
  for (int i = 3; i >= 0; --i)
    id = id << 8 | static_cast<uint8_t>(record[static_cast<size_t>(i)]);
  return id;
}

// A CSV of `count` rows ID=first..first+count-1, NAME.FIRST="R<ID>".
std::string ManyRows(uint32_t first, uint32_t count) {
  std::string csv = "ID,NAME.FIRST\n";
  for (uint32_t id = first; id < first + count; ++id)
    csv += std::to_string(id) + ",R" + std::to_string(id) + "\n";
  return csv;
}

SessionOptions BuiltDriver() {
  SessionOptions options;
  options.driver = BuiltFile(kDefaultDriverName);
  return options;
}

// A program of our own that has a file open through the driver, as the
// application that owns the file would.
class OtherProgram {
 public:
  OtherProgram(const fs::path& file, uint32_t mode) : session_(BuiltDriver()) {
    const RecordLayout layout = ItemLayout();
    file_ = session_.Declare(file.string(), layout.RecordSize(), layout.Descriptor());
    opened_ = file_->Call(OP_OPEN, {mode}).error;
  }
  int OpenError() const { return opened_; }
  // Appends the record, trying again while an appender of another process
  // holds the file's lock (error 5, at once). Returns the driver's error.
  int Append(const std::string& record) {
    file_->Host().SetRecord(record);
    for (;;) {
      const int error = file_->Call(OP_ADD).error;
      if (error != kErrAccessDenied) return error;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }
  int Close() { return file_->Call(OP_CLOSE).error; }

 private:
  DriverSession session_;
  std::unique_ptr<DosFile> file_;
  int opened_;
};

TEST_F(Q9dos, ImportIntoAFileWithRecordsNeedsAppendOrReplace) {
  MakeItems();
  WriteAll(dir_ / "one.csv", "ID,NAME.FIRST\n9,Zed\n");
  Outcome refused = Run("import items.dat -l item.layout --from one.csv");
  EXPECT_EQ(refused.status, 2);
  EXPECT_TRUE(Contains(refused.err, "--append")) << refused.err;
  EXPECT_TRUE(Contains(refused.err, "--replace")) << refused.err;
  EXPECT_TRUE(Contains(refused.err, "(see q9dos import --help)")) << refused.err;
  EXPECT_FALSE(Contains(refused.err, "error 87")) << refused.err;
  EXPECT_EQ(Lines(refused.err), 1) << refused.err;
  EXPECT_EQ(fs::file_size(dir_ / "items.dat"), kItemsSize);

  Outcome appended = Run("import items.dat -l item.layout --from one.csv --append");
  ASSERT_EQ(appended.status, 0) << appended.err;
  EXPECT_EQ(appended.out, "imported 1 records into items.dat\n");
  EXPECT_EQ(fs::file_size(dir_ / "items.dat"), kItemsSize + kRecordLength);

  Outcome replaced =
      Run("import items.dat -l item.layout --from one.csv --replace --clear-missing");
  ASSERT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(replaced.out, "imported 1 records into items.dat\n");
  EXPECT_EQ(ReadAll(dir_ / "items.dat"), ItemRecord(9, "Zed"));

  // An empty file has nothing to lose: the rows go in without either option.
  WriteAll(dir_ / "empty.dat", "");
  Outcome into_empty = Run("import empty.dat -l item.layout --from one.csv");
  ASSERT_EQ(into_empty.status, 0) << into_empty.err;
  EXPECT_EQ(ReadAll(dir_ / "empty.dat"), ItemRecord(9, "Zed"));

  Outcome both = Run("import items.dat -l item.layout --from one.csv --append --replace");
  EXPECT_EQ(both.status, 2);
  EXPECT_TRUE(Contains(both.err, "--append excludes --replace")) << both.err;
  EXPECT_EQ(fs::file_size(dir_ / "items.dat"), kRecordLength);
}

TEST_F(Q9dos, AnInputWithoutRowsEmptiesAFileOnlyWhenAskedTo) {
  MakeItems();
  const struct {
    const char* input;
    const char* options;
    int status;
    uint64_t size;
    const char* message;  // in stderr, or stdout when the import went through
  } kCases[] = {
      {"ID,QTY\n", "--replace", 2, kItemsSize, "no rows"},
      {"", "--replace", 2, kItemsSize, "--allow-empty"},
      {"\n\n", "--format json --replace", 2, kItemsSize, "--allow-empty"},
      {"ID,QTY\n", "--append", 0, kItemsSize, "imported 0 records into work.dat\n"},
      {"ID,QTY\n", "--replace --allow-empty", 0, 0, "imported 0 records into work.dat\n"},
  };
  for (const auto& c : kCases) {
    // Removed first: MinGW's copy_file refuses to overwrite.
    fs::remove(dir_ / "work.dat");
    fs::copy_file(dir_ / "items.dat", dir_ / "work.dat");
    WriteAll(dir_ / "rows.csv", c.input);
    Outcome o =
        Run(std::string("import work.dat -l item.layout --from rows.csv ") + c.options);
    SCOPED_TRACE(std::string(c.options) + " of \"" + c.input + "\"");
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_TRUE(Contains(c.status == 0 ? o.out : o.err, c.message)) << o.out << o.err;
    if (c.status != 0) {
      EXPECT_TRUE(Contains(o.err, "(see q9dos import --help)")) << o.err;
    }
    EXPECT_EQ(fs::file_size(dir_ / "work.dat"), c.size);
  }
}

TEST_F(Q9dos, ImportRefusesAFileThatIsNotAWholeNumberOfRecords) {
  MakeItems();
  const std::string misfit = ReadAll(dir_ / "items.dat") + std::string(14, 'x');
  const std::string sentence =
      RecordFitProblem("items.dat", misfit.size(), kRecordLength);
  ASSERT_FALSE(sentence.empty());
  for (const char* mode : {"--append", "--replace"}) {
    WriteAll(dir_ / "items.dat", misfit);
    Outcome o =
        Run(std::string("import items.dat -l item.layout --from items.csv ") + mode);
    EXPECT_EQ(o.status, 1) << mode;
    EXPECT_TRUE(Contains(o.err, sentence)) << mode << "\n" << o.err;
    EXPECT_TRUE(Contains(o.err, "--force")) << o.err;
    EXPECT_EQ(Lines(o.err), 1) << o.err;
    EXPECT_EQ(ReadAll(dir_ / "items.dat"), misfit) << mode;
  }
  Outcome forced =
      Run("import items.dat -l item.layout --from items.csv --append --force");
  ASSERT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(fs::file_size(dir_ / "items.dat"), misfit.size() + kItemsSize);
}

// Column names are checked where they are written: a CSV's header at line
// 1, before any row and also when none follows; a JSON line at its own line. The message
// lists the names that can be imported.
TEST_F(Q9dos, ImportChecksColumnNamesWhereTheyAreWritten) {
  MakeItems();
  const std::string before = ReadAll(dir_ / "items.dat");
  const char* kNames = "ID, NAME.FIRST, NAME.LAST, PRICE, QTY, RATE, FLAG";
  const struct {
    const char* input;
    const char* rows;
    const char* message;
    bool lists_names;
  } kCases[] = {
      {"rows.csv", "ID,WHAT\n1,2\n2,3\n",
       "rows.csv:1: \"WHAT\" is not a field of the layout", true},
      {"rows.csv", "ID,QTY,ID\n1,2,3\n", "rows.csv:1: field ID given twice", false},
      // A header without rows is checked all the same.
      {"rows.csv", "ID,WHAT\n", "rows.csv:1: \"WHAT\" is not a field of the layout",
       true},
      {"rows.csv", "ID,QTY,ID\r\n", "rows.csv:1: field ID given twice", false},
      {"rows.csv", "ID,CODE\n1,hex:0102\n",
       "rows.csv:1: field CODE lies over another field", false},
      {"rows.jsonl", "{\"ID\":1}\n\n{\"ID\":2,\"WHAT\":3}\n",
       "rows.jsonl:3: \"WHAT\" is not a field of the layout", true},
  };
  for (const auto& c : kCases) {
    WriteAll(dir_ / c.input, c.rows);
    Outcome o =
        Run(std::string("import items.dat -l item.layout --append --from ") + c.input);
    EXPECT_EQ(o.status, 1) << c.rows;
    EXPECT_TRUE(Contains(o.err, c.message)) << o.err;
    if (c.lists_names) {
      EXPECT_TRUE(Contains(o.err, kNames)) << o.err;
    }
    EXPECT_TRUE(Contains(o.err, "error 13 (invalid data)")) << o.err;
    EXPECT_EQ(Lines(o.err), 1) << o.err;
    EXPECT_EQ(ReadAll(dir_ / "items.dat"), before) << c.rows;
  }
}

// An empty cell gives the column the value a cleared record has, as
// leaving the column out does; the same in JSON lines.
TEST_F(Q9dos, AnEmptyValueIsTheClearedValueAsAMissingColumnIs) {
  const struct {
    const char* input;
    const char* rows;
  } kCases[] = {
      {"missing.csv", "ID\n7\n"},
      {"cells.csv", "ID,NAME.FIRST,NAME.LAST,PRICE,QTY,RATE,FLAG\n7,,,,,,\n"},
      {"values.jsonl", "{\"ID\":7,\"NAME.LAST\":\"\",\"PRICE\":\"\",\"RATE\":\"\"}\n"},
  };
  const std::string expected = ItemRecord(7, "");
  for (const auto& c : kCases) {
    WriteAll(dir_ / c.input, c.rows);
    Outcome o =
        Run(std::string("import out.dat -l item.layout --create --from ") + c.input);
    ASSERT_EQ(o.status, 0) << c.input << "\n" << o.err;
    EXPECT_EQ(ReadAll(dir_ / "out.dat"), expected) << c.input;
    fs::remove(dir_ / "out.dat");
  }
}

// A program that keeps the file open goes on writing into the file that
// import appended to, not into a file that import replaced.
TEST_F(Q9dos, AppendGoesIntoTheFileAnotherProgramHasOpen) {
  MakeItems();
  OtherProgram program(dir_ / "items.dat", kModeDenyNone);
  ASSERT_EQ(program.OpenError(), 0);
  WriteAll(dir_ / "one.csv", "ID,NAME.FIRST\n8,Imp\n");
  Outcome o = Run("import items.dat -l item.layout --from one.csv --append");
  ASSERT_EQ(o.status, 0) << o.err;
  ASSERT_EQ(program.Append(ItemRecord(99, "Later")), 0);
  ASSERT_EQ(program.Close(), 0);
  const std::string file = ReadAll(dir_ / "items.dat");
  ASSERT_EQ(file.size(), kItemsSize + 2 * kRecordLength);
  EXPECT_EQ(file.substr(kItemsSize), ItemRecord(8, "Imp") + ItemRecord(99, "Later"));
}

TEST_F(Q9dos, ImportFailsWhileAnotherProgramHasTheFileToItself) {
  MakeItems();
  const std::string before = ReadAll(dir_ / "items.dat");
  {
    OtherProgram program(dir_ / "items.dat", kModeDenyAll);
    ASSERT_EQ(program.OpenError(), 0);
    for (const char* mode : {"--append", "--replace"}) {
      Outcome o =
          Run(std::string("import items.dat -l item.layout --from items.csv ") + mode);
      EXPECT_EQ(o.status, 1) << mode;
      EXPECT_TRUE(Contains(o.err, "items.dat: the file is open in another program"))
          << mode << "\n"
          << o.err;
      EXPECT_TRUE(Contains(o.err, "error 32")) << o.err;
    }
  }
  // Read once the holder has closed it: Windows lets no one read a file
  // held deny-all, this test included.
  EXPECT_EQ(ReadAll(dir_ / "items.dat"), before);
  // A replace does not go ahead while a program has the file open even
  // in a mode that lets others in.
  {
    OtherProgram program(dir_ / "items.dat", kModeDenyNone);
    ASSERT_EQ(program.OpenError(), 0);
    Outcome o = Run("import items.dat -l item.layout --from items.csv --replace");
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(Contains(o.err, "the file is open in another program")) << o.err;
    EXPECT_EQ(ReadAll(dir_ / "items.dat"), before);
  }
  Outcome o = Run("import items.dat -l item.layout --from items.csv --append");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(fs::file_size(dir_ / "items.dat"), 2 * kItemsSize);
}

// While import appends, this process appends records of its own through
// the driver in shared mode, as the application that owns the file does.
// Afterwards every record of both is in the file, whole, at a record
// boundary, and once.
TEST_F(Q9dos, AppendKeepsTheRecordsAnotherProgramAddsMeanwhile) {
  MakeItems();
  constexpr uint32_t kImported = 600, kFirstOwn = 100000, kLeastOwn = 50;
  WriteAll(dir_ / "many.csv", ManyRows(1, kImported));

  std::atomic<bool> import_done{false};
  std::atomic<uint32_t> own_added{0};
  std::atomic<int> own_error{0};
  std::thread appender([&] {
    OtherProgram program(dir_ / "items.dat", kModeDenyNone);
    if (program.OpenError() != 0) {
      own_error = program.OpenError();
      return;
    }
    while (!import_done || own_added < kLeastOwn) {
      const uint32_t id = kFirstOwn + own_added;
      if (const int error = program.Append(ItemRecord(id, "T" + std::to_string(id)))) {
        own_error = error;
        break;
      }
      ++own_added;
    }
    own_error = own_error ? own_error.load() : program.Close();
  });
  while (own_added < 10 && own_error == 0) std::this_thread::yield();
  Outcome o = Run("import items.dat -l item.layout --from many.csv --append");
  import_done = true;
  appender.join();
  ASSERT_EQ(o.status, 0) << o.err;
  ASSERT_EQ(own_error, 0);

  const std::string file = ReadAll(dir_ / "items.dat");
  ASSERT_EQ(file.size() % kRecordLength, 0u);
  const std::string original = ReadAll(dir_ / "items.csv");  // the rows of MakeItems
  std::map<uint32_t, int> seen;
  std::vector<uint32_t> imported_order;
  for (size_t at = kItemsSize; at < file.size(); at += kRecordLength) {
    const std::string record = file.substr(at, kRecordLength);
    const uint32_t id = IdOf(record);
    ++seen[id];
    const bool own = id >= kFirstOwn;
    EXPECT_EQ(record, ItemRecord(id, (own ? "T" : "R") + std::to_string(id)))
        << "record at byte " << at;
    if (!own) imported_order.push_back(id);
  }
  EXPECT_EQ(seen.size(), kImported + own_added);
  for (const auto& [id, times] : seen) EXPECT_EQ(times, 1) << "ID " << id;
  ASSERT_EQ(imported_order.size(), kImported);
  for (uint32_t i = 0; i < kImported; ++i) EXPECT_EQ(imported_order[i], i + 1);
}

#if !defined(_WIN32)
TEST_F(Q9dos, ImportWritesTheFileASymlinkNamesAndKeepsTheLink) {
  MakeItems();
  fs::create_symlink("items.dat", dir_ / "link.dat");
  WriteAll(dir_ / "one.csv", "ID,NAME.FIRST\n5,Five\n");
  Outcome appended = Run("import link.dat -l item.layout --from one.csv --append");
  ASSERT_EQ(appended.status, 0) << appended.err;
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.dat"));
  EXPECT_EQ(fs::file_size(dir_ / "items.dat"), kItemsSize + kRecordLength);

  Outcome replaced =
      Run("import link.dat -l item.layout --from one.csv --replace --clear-missing");
  ASSERT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.dat"));
  EXPECT_EQ(ReadAll(dir_ / "items.dat"), ItemRecord(5, "Five"));
}

// An append that fails part way (here the file may not grow past 1024
// bytes) leaves the file as it was before the import. q9dos ignores the
// signal of a write past the limit, so that the write fails instead of the
// process dying with part of the records written.
TEST_F(Q9dos, AFailedAppendCutsTheFileBackToWhereItBegan) {
  WriteAll(dir_ / "start.csv", ManyRows(1, 20));
  ASSERT_EQ(Run("import items.dat -l item.layout --from start.csv --create").status, 0);
  const std::string before = ReadAll(dir_ / "items.dat");
  ASSERT_EQ(before.size(), 20 * kRecordLength);
  WriteAll(dir_ / "more.csv", ManyRows(21, 20));
  const std::string command = "cd '" + dir_.string() + "' && ulimit -f 2 && '" +
                              BuiltFile(kProgramName) +
                              "' import items.dat -l item.layout --from more.csv --append"
                              " >stdout.txt 2>stderr.txt";
  const int raw = std::system(command.c_str());
  EXPECT_NE(raw, 0);
  const std::string err = ReadAll(dir_ / "stderr.txt");
  EXPECT_TRUE(Contains(err, "the file was put back as it was before")) << err;
  EXPECT_EQ(Lines(err), 1) << err;
  EXPECT_EQ(ReadAll(dir_ / "items.dat"), before);
}
#endif

}  // namespace

}  // namespace q9dos
