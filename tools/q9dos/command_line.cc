/*
 * Builds q9dos's command-line handling on CLI11. FinishCommandLine runs once all options exist and
 * sets footers and one-value-per-use options. ParseCommandLine first scans argv for the command
 * word, so an unknown command gets a suggestion, then lets CLI11 parse and turns its errors into
 * UsageError. ShortHelp and ChosenCommand read the subcommand list.
 */
#include "tools/q9dos/command_line.h"

#include <cctype>
#include <vector>

#include "layout/base/name_suggestion.h"
#include "tools/q9dos/command_help.h"
#include "tools/q9dos/usage_error.h"

namespace q9dos {

namespace {

std::vector<CLI::App*> Commands(CLI::App* app) {
  // A predicate that accepts everything returns every subcommand that was added, not only the one
  // chosen, as ChosenCommand's get_subcommands() does.
  return app->get_subcommands([](CLI::App*) { return true; });
}

std::vector<std::string> CommandNames(CLI::App* app) {
  std::vector<std::string> names;
  for (CLI::App* command : Commands(app)) names.push_back(command->get_name());
  return names;
}

// A CLI11 message in the form of q9dos's own: "The following argument was
// not expected: x" as "the following ...".
std::string Sentence(std::string message) {
  // Only a capital followed by a lowercase letter is lowered, so "The following..." becomes "the
  // following..." while a message starting with an all-capital word stays as it is.
  if (message.size() > 1 && isupper(static_cast<unsigned char>(message[0])) &&
      islower(static_cast<unsigned char>(message[1])))
    message[0] = static_cast<char>(tolower(static_cast<unsigned char>(message[0])));
  return message;
}

// q9dos takes no positional argument of its own: the first word that is
// neither an option nor an option's value names the command.
void CheckCommandName(CLI::App* app, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--") return;
    // An option that takes a value, written without "=", also consumes the next word: in "--layout
    // x.layout dump" the scan skips x.layout and reaches dump.
    if (word.size() > 1 && word[0] == '-') {
      const CLI::Option* option =
          app->get_option_no_throw(word.substr(0, word.find('=')));
      if (option != nullptr && option->get_expected_min() > 0 &&
          word.find('=') == std::string::npos)
        ++i;  // its value
      continue;
    }
    bool known = false;
    for (CLI::App* command : Commands(app)) known = known || command->check_name(word);
    if (!known)
      throw UsageError("unknown command '" + word + "'" +
                       DidYouMean(word, CommandNames(app)));
    // Only the first bare word is checked; the words after it are left for CLI11 to parse.
    return;
  }
}

}  // namespace

void FinishCommandLine(CLI::App* app) {
  app->footer(CommandFooter(""));
  std::vector<CLI::App*> all = Commands(app);
  for (CLI::App* command : all) command->footer(CommandFooter(command->get_name()));
  all.push_back(app);
  for (CLI::App* command : all)
    for (CLI::Option* option : command->get_options())
      if (option->get_items_expected_max() > 1) option->allow_extra_args(false);
}

std::string ShortHelp(CLI::App* app) {
  std::string text = app->get_description() +
                     "\n\nUsage: q9dos [GLOBAL OPTIONS] COMMAND [OPTIONS]\n\nCommands:\n";
  for (const CLI::App* command : Commands(app)) {
    std::string name = command->get_name();
    // Names shorter than 8 are padded to 8 characters, so descriptions line up; a longer name gets
    // one space.
    text += "  " + name + std::string(name.size() < 8 ? 8 - name.size() : 1, ' ') +
            command->get_description() + "\n";
  }
  return text +
         "\nGive q9dos --help for the global options, q9dos COMMAND --help for a "
         "command's.\n";
}

void ParseCommandLine(CLI::App* app, int argc, char** argv) {
  CheckCommandName(app, argc, argv);
  try {
    app->parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // Help requests are rethrown unchanged rather than being turned into UsageError below.
    throw;
  } catch (const CLI::CallForAllHelp&) {
    throw;
  } catch (const CLI::ParseError& e) {
    // ChosenCommand still names the subcommand CLI11 reached before failing, so the error can
    // point to that command's help.
    throw UsageError(Sentence(e.what()), ChosenCommand(app));
  }
}

std::string ChosenCommand(CLI::App* app) {
  const std::vector<CLI::App*> chosen = app->get_subcommands();
  return chosen.empty() ? "" : chosen.front()->get_name();
}

}  // namespace q9dos
