/*
 * Registers options on a CLI11 command whose parsed values go straight into the caller's
 * RecordSource, CsvDialect or string, which must outlive the parsing. --encoding is checked at
 * parse time by building a TextEncoding, turning its RecordError into CLI11's failure text.
 * --delimiter goes through ParseCsvDelimiter, whose non-empty reason becomes a ValidationError.
 */
#include "tools/q9dos/record_options.h"

#include <string>

#include "layout/base/record_error.h"
#include "layout/text/text_encoding.h"

namespace q9dos {

void AddRecordOptions(CLI::App* command, RecordSource* record, bool layout_required) {
  auto* layout = command->add_option("-l,--layout", record->layout,
                                     "record layout file (see README: layout files)");
  if (layout_required) layout->required();
  command->add_option("--record-length", record->record_length,
                      "record length in bytes (without --layout: raw records;"
                      " with it: a longer record)");
  AddEncodingOption(command, &record->encoding,
                    "code page of the text fields, e.g. 850, 1252, latin1: CSV and JSON "
                    "text is UTF-8 (default: text is ASCII, other bytes as hex:...)");
}

void AddEncodingOption(CLI::App* command, std::string* encoding, const std::string& help,
                       const std::string& name) {
  command->add_option(name, *encoding, help)->check([](const std::string& text) {
    try {
      TextEncoding checked(text);
      // CLI11 takes an empty string from a check as acceptance and any other text as the error
      // message.
      return std::string();
    } catch (const RecordError& error) {
      return std::string(error.what());
    }
  });
}

void AddCsvOptions(CLI::App* command, CsvDialect* csv) {
  command->add_option_function<std::string>(
      "--delimiter",
      [csv](const std::string& text) {
        std::string why = ParseCsvDelimiter(text, &csv->delimiter);
        if (!why.empty()) throw CLI::ValidationError(why);
      },
      "CSV field delimiter: one character, e.g. ; or tab (default: ,)");
  command->add_flag("--decimal-comma", csv->decimal_comma,
                    "CSV decimal and real numbers with a decimal comma, e.g. 12,50");
}

}  // namespace q9dos
