/*
 * Turns layout text into a class descriptor, one line at a time: Tokenize splits each line,
 * LayoutParser::Declare dispatches on its first word, and each declaration is handed to a single
 * ClassDescriptorBuilder. Because the calls reach the builder in the order written, fields, type
 * texts, labels, dimensions and placements each attach to the declaration they were written with.
 * The parser keeps a stack of name scopes, one per open group, and each scope maps a name to its
 * position among all declared fields and groups. "over NAME" uses that position to read an offset
 * back from a trial build. The first problem stops parsing and is reported as SOURCE:LINE:
 * problem, and a finished descriptor is then checked against kLargestRecordSize.
 */
#include "layout/codec/layout_parser.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <map>
#include <sstream>

#include "host/host_errors.h"
#include "layout/base/name_suggestion.h"
#include "layout/base/record_error.h"
#include "layout/codec/field_codec.h"
#include "layout/text/date_time_text.h"
#include "runtime/records/class_descriptor_builder.h"
#include "runtime/records/descriptor_walker.h"
#include "runtime/records/field_types.h"

namespace q9dos {

namespace {

// `quoted` marks a label's text, so a quoted word is never read as a name, type or keyword.
struct Token {
  std::string text;
  bool quoted;
};

// Splits a line into words and quoted texts; a word runs on through
// brackets, so "string(20)" and "[3, 4]" are one word each. Returns "" or
// the problem.
std::string Tokenize(const std::string& line, std::vector<Token>* tokens) {
  size_t at = 0;
  while (at < line.size()) {
    char c = line[at];
    if (isspace(static_cast<unsigned char>(c))) {
      ++at;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      std::string text;
      ++at;
      for (;; ++at) {
        if (at >= line.size()) return "quoted text without its closing quote";
        if (line[at] == '"') break;
        if (line[at] == '\\' && at + 1 < line.size()) ++at;
        text += line[at];
      }
      ++at;
      tokens->push_back({text, true});
    } else {
      std::string word;
      // The bracket the word is inside. While it is set, blanks, '#' and '"' do not end the word
      // and blanks are dropped, so "[3, 4]" becomes "[3,4]". Only one level is tracked: the first
      // matching closer ends it, whatever opened before.
      char closing = 0;
      while (at < line.size() &&
             (closing != 0 || (!isspace(static_cast<unsigned char>(line[at])) &&
                               line[at] != '#' && line[at] != '"'))) {
        if (line[at] == '(') closing = ')';
        if (line[at] == '[') closing = ']';
        if (line[at] == closing) closing = 0;
        if (closing == 0 || !isspace(static_cast<unsigned char>(line[at])))
          word += line[at];
        ++at;
      }
      // A line that ends inside brackets is refused, e.g. "string(20" gives the problem
      // "string(20" lacks its closing ')'.
      if (closing != 0)
        return "\"" + word + "\" lacks its closing '" + std::string(1, closing) + "'";
      tokens->push_back({word, false});
    }
  }
  return "";
}

// Accepts only 1 to 10 plain digits, with no sign or blank, and values up to 0xFFFFFFFF. The
// length check keeps std::stoull within unsigned long long, so it cannot throw here.
bool ParseNumber(const std::string& text, uint32_t* value) {
  if (text.empty() || text.size() > 10 ||
      text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  unsigned long long v = std::stoull(text);
  if (v > 0xFFFFFFFFull) return false;
  *value = static_cast<uint32_t>(v);
  return true;
}

// "3,4" into numbers; false on anything else.
bool ParseNumberList(const std::string& text, std::vector<uint32_t>* numbers) {
  std::stringstream items(text);
  std::string item;
  // getline yields an empty item for ",," or a leading ",", and ParseNumber refuses it. A trailing
  // comma yields no item at all, hence the check on text.back() below; empty text yields nothing
  // and fails the empty test. Numbers are appended to whatever the caller's vector holds.
  while (std::getline(items, item, ',')) {
    uint32_t n;
    if (!ParseNumber(item, &n)) return false;
    numbers->push_back(n);
  }
  return !numbers->empty() && text.back() != ',';
}

// Any case of letter is accepted through isalnum, and a name may start with a digit or '-'.
bool ValidName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$' && c != ':' &&
        c != '-')
      return false;
  return true;
}

// A type name in its layout spelling: lower case with "-" for blanks, so
// that "PACKED DECIMAL" as the driver names it reads as "packed-decimal".
std::string TypeKeyword(const std::string& name) {
  std::string word;
  for (char c : name)
    word += c == ' ' ? '-' : static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return word;
}

// The layout type of raw bytes: a string field marked raw (field_codec.h).
constexpr const char* kRawBytesKeyword = "bytes";

// The type names a field may take, groups excepted.
std::vector<std::string> FieldTypeNames() {
  std::vector<std::string> names;
  // Walks type codes upward from 1 until FindTypeSizeRule has no rule, naming each one in its
  // layout spelling.
  for (int type = 1; FindTypeSizeRule(type) != nullptr; ++type)
    if (type != kTypeGroup) names.push_back(TypeKeyword(FindTypeSizeRule(type)->name));
  names.push_back(kRawBytesKeyword);
  return names;
}

// The message names the word and gives a DidYouMean hint computed on its layout spelling, so
// "PACKED DECIMEL" is compared as "packed-decimel". It then lists every name FieldTypeNames gives,
// "bytes" included.
std::string UnknownType(const std::string& word) {
  std::string list;
  for (const std::string& name : FieldTypeNames())
    list += (list.empty() ? "" : ", ") + name;
  return "\"" + word + "\" is not a type name or code 0..255" +
         DidYouMean(TypeKeyword(word), FieldTypeNames()) + "; the types are " + list;
}

// How many words after a field's name make up its type: one ("long",
// "packed-decimal(9,2)"), or up to three for a type written as the driver
// names it ("PACKED DECIMAL(9,2)", "HOST TYPE 12(4)"), the size on the last.
size_t TypeWordCount(const std::vector<Token>& tokens) {
  // Tries three words, then two, and takes the first run that names a type. No word of the run may
  // be quoted, only its last word may hold '(', and the size is cut off before the lookup. For
  // "BAL PACKED DECIMAL(9,2) UNSIGNED", three words fail because "DECIMAL(9,2)" is not last, while
  // two give "PACKED DECIMAL", which is packed-decimal, so "UNSIGNED" is left to Modifiers. The
  // caller ensures at least two tokens, so size() - 1 cannot wrap.
  for (size_t count = std::min<size_t>(3, tokens.size() - 1); count > 1; --count) {
    std::string words;
    bool plain = true;
    for (size_t i = 1; i <= count; ++i) {
      if (tokens[i].quoted ||
          (i < count && tokens[i].text.find('(') != std::string::npos))
        plain = false;
      words += (i > 1 ? " " : "") + tokens[i].text;
    }
    if (plain && LayoutTypeCode(words.substr(0, words.find('('))) >= 0) return count;
  }
  return 1;
}

class LayoutParser {
 public:
  explicit LayoutParser(std::string source) : source_(std::move(source)) {
    // The root scope holds the record's top-level names, and each "group" line pushes one more
    // scope.
    scopes_.emplace_back();
  }

  ParsedLayout Parse(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      ++line_;
      std::vector<Token> tokens;
      std::string why = Tokenize(line, &tokens);
      if (why.empty() && !tokens.empty()) why = Declare(tokens);
      // A builder error caused by a declaration is caught on that same line, so the message
      // carries that line's number.
      if (why.empty() && !builder_.Error().empty()) why = builder_.Error();
      if (!why.empty()) return Failed(why);
    }
    // At the end of the text, an unclosed group is reported by the name of the innermost one.
    if (scopes_.size() > 1)
      return Failed("group \"" + open_groups_.back() + "\" has no \"end\"");
    ParsedLayout result;
    result.descriptor = builder_.Build();
    // A build failure that shows only now is reported with the number of the last line read.
    if (result.descriptor.empty()) return Failed(builder_.Error());
    DescriptorWalker walker;
    // Open returns null on success. A descriptor that opens but spans more than kLargestRecordSize
    // bytes, through its fields or "size", is refused with the source name and no line number.
    if (walker.Open(result.descriptor.data(), result.descriptor.size()) == nullptr &&
        walker.record_size() > kLargestRecordSize) {
      result.descriptor.clear();
      result.error = source_ + ": the record takes " +
                     std::to_string(walker.record_size()) + " bytes, more than the " +
                     std::to_string(kLargestRecordSize) + " a record may have";
    }
    return result;
  }

 private:
  ParsedLayout Failed(const std::string& why) const {
    ParsedLayout result;
    result.error = source_ + ":" + std::to_string(line_) + ": " + why;
    return result;
  }

  std::string Declare(const std::vector<Token>& tokens) {
    const std::string& head = tokens[0].text;
    if (tokens[0].quoted) return "a line starts with a name, not a quoted text";
    // Keywords are recognised only as an unquoted first word. A line starting with record, size,
    // end or group is therefore always read as that declaration, never as a field of that name.
    if (head == "record") return DeclareRecord(tokens);
    if (head == "size") {
      uint32_t size;
      if (tokens.size() != 2 || !ParseNumber(tokens[1].text, &size) || size == 0)
        return "\"size\" takes one record length in bytes";
      builder_.RecordSize(size);
      return "";
    }
    if (head == "end") {
      if (tokens.size() != 1) return "\"end\" takes nothing after it";
      if (scopes_.size() == 1) return "\"end\" without a group";
      // Closes the innermost group in the builder and drops its name scope, so its members can no
      // longer be named by a later "over".
      builder_.EndGroup();
      scopes_.pop_back();
      open_groups_.pop_back();
      return "";
    }
    if (head == "group") {
      if (tokens.size() < 2 || !ValidName(tokens[1].text))
        return "\"group\" needs a name of letters, digits, _ $ : -";
      std::string name = tokens[1].text;
      std::string why = CheckNewName(name);
      if (!why.empty()) return why;
      builder_.BeginGroup(name);
      // group_pending_ tells OffsetOf that the builder already has this group open although
      // scopes_ does not yet, so an "over" on the group's own line closes it too.
      group_pending_ = true;
      why = Modifiers(tokens, 2, name);
      group_pending_ = false;
      // The name is remembered in the enclosing scope before the group's own scope is pushed, so
      // later siblings can be placed "over" the group.
      Remember(name);
      scopes_.emplace_back();
      open_groups_.push_back(name);
      return why;
    }
    return DeclareField(tokens);
  }

  std::string DeclareRecord(const std::vector<Token>& tokens) {
    // fields_ counts groups as well, so "record" after a group line is refused too.
    if (fields_ > 0) return "\"record\" must come before the first field";
    if (tokens.size() < 2 || tokens.size() > 3 || tokens[1].quoted ||
        (tokens.size() == 3 && !tokens[2].quoted))
      return "\"record\" takes a name and an optional quoted label";
    builder_.RecordName(tokens[1].text, tokens.size() == 3 ? tokens[2].text : "");
    return "";
  }

  std::string DeclareField(const std::vector<Token>& tokens) {
    const std::string& name = tokens[0].text;
    if (!ValidName(name))
      return "\"" + name + "\" is not a field name (letters, digits, _ $ : -)";
    if (tokens.size() < 2 || tokens[1].quoted)
      return "field \"" + name + "\" needs a type";
    std::string why = CheckNewName(name);
    if (!why.empty()) return why;
    const size_t type_words = TypeWordCount(tokens);
    std::string type_word = tokens[1].text, args;
    for (size_t i = 2; i <= type_words; ++i) type_word += " " + tokens[i].text;
    // Splits at the first '('. For "packed-decimal(9,2)", args becomes "9,2" and type_word
    // "packed-decimal"; with two type words, "PACKED DECIMAL(9,2)" splits the same way.
    size_t open = type_word.find('(');
    if (open != std::string::npos) {
      if (type_word.back() != ')') return "\"" + type_word + "\": text after ')'";
      args = type_word.substr(open + 1, type_word.size() - open - 2);
      type_word.resize(open);
    }
    // bytes(N) becomes a string field of N bytes, marked raw by kRawBytesTypeText further down.
    // Its size must be given and must not be 0.
    const bool raw = TypeKeyword(type_word) == kRawBytesKeyword;
    int type = raw ? kTypeString : LayoutTypeCode(type_word);
    if (type < 0) return UnknownType(type_word);
    uint32_t raw_size;
    if (raw && (!ParseNumber(args, &raw_size) || raw_size == 0))
      return "field \"" + name + "\": bytes takes its size, 1 or more bytes: bytes(16)";
    // LayoutTypeCode also accepts a plain code number, so a group's code written as a number is
    // refused here as well.
    if (type == kTypeGroup) return "a group is declared with \"group\" ... \"end\"";
    std::string counting_text;
    // A date or time argument holding '=' is a counting setting, not a size. It is parsed and kept
    // as its canonical text, and args is cleared so the field is declared with size 0.
    if ((type == kTypeDate || type == kTypeTime) && args.find('=') != std::string::npos) {
      DateTimeCounting counting;
      why = ParseDateTimeSetting(type == kTypeTime, args, &counting);
      if (!why.empty()) return "field \"" + name + "\": " + why;
      counting_text = DateTimeSettingText(counting);
      args.clear();
    }
    std::vector<uint32_t> numbers;
    if (!args.empty() && !ParseNumberList(args, &numbers))
      return "\"(" + args + ")\" is not a size";
    // A decimal takes digits and optional places: (9,2) gives Decimal(name, 9, 2) and (7) gives
    // places 0. Other types take at most one size, and 0 when none is written.
    if (type == kTypePackedDecimal || type == kTypeUnpackedDecimal) {
      if (numbers.empty() || numbers.size() > 2)
        return "field \"" + name + "\": a decimal takes (digits) or (digits,places)";
      builder_.Decimal(name, numbers[0], numbers.size() == 2 ? numbers[1] : 0, type);
    } else {
      if (numbers.size() > 1) return "field \"" + name + "\": this type takes one size";
      builder_.Field(name, type, numbers.empty() ? 0 : numbers[0]);
    }
    // Type texts are added after Field or Decimal, so they follow the field just declared.
    if (!counting_text.empty()) builder_.TypeText(counting_text);
    if (raw) builder_.TypeText(kRawBytesTypeText);
    // Modifiers start after the type words. The name is remembered only afterwards, so "over"
    // naming the field itself finds nothing in the scope and is refused.
    why = Modifiers(tokens, 1 + type_words, name, type);
    Remember(name);
    return why;
  }

  // Dimensions, placement and label after the type (or a group's name).
  // `type` is the field's type code, or -1 for a group.
  std::string Modifiers(const std::vector<Token>& tokens, size_t from,
                        const std::string& name, int type = -1) {
    // Each modifier may appear once, in any order. For a group, type is -1, so "unsigned" fails
    // the packed-decimal test.
    bool placed = false, labelled = false, dimensioned = false, sign = false;
    for (size_t i = from; i < tokens.size(); ++i) {
      const Token& t = tokens[i];
      // "unsigned" is matched in any case through TypeKeyword, so the driver's "UNSIGNED" spelling
      // works; "at" and "over" are matched in lower case only.
      if (!t.quoted && TypeKeyword(t.text) == "unsigned") {
        if (type != kTypePackedDecimal)
          return "\"unsigned\" applies to a packed-decimal field only";
        if (sign) return "\"" + name + "\" is unsigned twice";
        builder_.TypeText(kUnsignedTypeText);
        sign = true;
      } else if (t.quoted) {
        if (labelled) return "\"" + name + "\" has two labels";
        builder_.Label(t.text);
        labelled = true;
      } else if (t.text.size() >= 2 && t.text.front() == '[' && t.text.back() == ']') {
        std::vector<uint32_t> dims;
        // Tokenize has already joined "[3, 4]" into the single word "[3,4]". Each size becomes one
        // Dim call, in the order written.
        if (dimensioned || !ParseNumberList(t.text.substr(1, t.text.size() - 2), &dims))
          return "\"" + t.text + "\" is not a list of dimension sizes";
        for (uint32_t d : dims) builder_.Dim(d);
        dimensioned = true;
      } else if (t.text == "at" || t.text == "over") {
        if (placed) return "\"" + name + "\" is placed twice";
        if (i + 1 >= tokens.size()) return "\"" + t.text + "\" needs what follows it";
        uint32_t offset;
        // ++i consumes the operand, so the loop does not examine it again as a modifier.
        const std::string& where = tokens[++i].text;
        if (t.text == "at") {
          if (!ParseNumber(where, &offset)) return "\"at\" takes a byte offset";
        } else {
          // "over" is resolved to a number here, so the builder only ever receives a plain offset
          // through At.
          std::string why = OffsetOf(where, &offset);
          if (!why.empty()) return why;
        }
        builder_.At(offset);
        placed = true;
      } else {
        return "\"" + t.text + "\" is not understood after \"" + name + "\"";
      }
    }
    return "";
  }

  std::string CheckNewName(const std::string& name) const {
    // Only the innermost scope is checked, so a group member may reuse a name that exists outside
    // its group.
    if (scopes_.back().count(name) != 0)
      return "\"" + name + "\" is declared twice in one group";
    return "";
  }

  // Records the declaration's position among all fields and groups; OffsetOf later steps
  // DescriptorWalker::Next to that position.
  void Remember(const std::string& name) { scopes_.back()[name] = fields_++; }

  // The offset of an earlier field of the current group: builds what is
  // declared so far (with its groups closed) and reads the field back.
  std::string OffsetOf(const std::string& name, uint32_t* offset) const {
    auto found = scopes_.back().find(name);
    if (found == scopes_.back().end())
      return "\"over " + name + "\": no earlier field of that name in this group";
    // Works on a copy, so the real builder keeps its groups open. Example: inside one group, a
    // nested group line saying "over X" gives scopes_ two entries and sets group_pending_, so open
    // is 2 and the copy closes both groups.
    ClassDescriptorBuilder snapshot = builder_;
    // A group being placed is open in the builder but not yet in scopes_.
    size_t open = scopes_.size() - 1 + (group_pending_ ? 1 : 0);
    for (size_t i = 0; i < open; ++i) snapshot.EndGroup();
    std::vector<uint8_t> bytes = snapshot.Build();
    DescriptorWalker walker;
    if (bytes.empty() || walker.Open(bytes.data(), bytes.size()) != nullptr)
      return "\"over " + name + "\": " + snapshot.Error();
    DescriptorField field;
    // Next is called position + 1 times, since position 0 already needs one call to reach the
    // first entry.
    for (int i = 0; i <= found->second; ++i) walker.Next(&field);
    *offset = field.offset;
    return "";
  }

  std::string source_;
  // The 1-based number of the line being parsed; after the loop, the count of all lines.
  int line_ = 0;
  int fields_ = 0;  // fields and groups declared so far
  bool group_pending_ = false;
  ClassDescriptorBuilder builder_;
  std::vector<std::map<std::string, int>> scopes_;  // name -> field index
  // Names of the open groups, innermost last, one for each scope above the root; used in the
  // unclosed-group message.
  std::vector<std::string> open_groups_;
};

}  // namespace

int LayoutTypeCode(const std::string& name) {
  uint32_t code;
  // Digits are taken as a code from 0 to 255 without asking whether the runtime knows that code.
  if (ParseNumber(name, &code)) return code <= 255 ? static_cast<int>(code) : -1;
  for (int type = 1; FindTypeSizeRule(type) != nullptr; ++type)
    if (TypeKeyword(FindTypeSizeRule(type)->name) == TypeKeyword(name)) return type;
  return -1;
}

ParsedLayout ParseLayout(const std::string& text, const std::string& source) {
  return LayoutParser(source).Parse(text);
}

std::vector<uint8_t> LoadLayoutFile(const std::string& path) {
  // Read in binary, so the parser gets the bytes unchanged. getline then splits at '\n' only, and
  // a '\r' left at a line's end is just a blank to Tokenize.
  std::ifstream in(path, std::ios::binary);
  // errno after the failed open chooses the host error: ENOENT gives kErrFileNotFound, and
  // anything else gives kErrAccessDenied.
  if (!in)
    throw RecordError(errno == ENOENT ? kErrFileNotFound : kErrAccessDenied,
                      "layout " + path + ": cannot read it");
  std::stringstream text;
  text << in.rdbuf();
  ParsedLayout layout = ParseLayout(text.str(), path);
  // A parse problem becomes kErrInvalidData, and its message already carries the path and the
  // line.
  if (!layout.error.empty()) throw RecordError(kErrInvalidData, "layout " + layout.error);
  return layout.descriptor;
}

}  // namespace q9dos
