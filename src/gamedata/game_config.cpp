#include "gamedata/game_config.h"

#include "platform/failure.h"
#include "platform/files.h"
#include "records/record_reader.h"
#include "text/number_text.h"
#include "text/text_helpers.h"

namespace tav {
namespace {

// The reader takes a field without digits as 0; a configuration item that is
// meant to be a number and is not is the sysop's typing error, so it fails
// instead of quietly becoming 0. Either failure names the item's line.
int numberItem(const std::string& text, int item, const RecordReader& reader) {
  const ScannedNumber number = scanNumber(text, {.blanks = LeadingBlanks::kSpaces, .sign = true});
  std::size_t end = number.end;
  while (end < text.size() && text[end] == ' ') ++end;
  const std::string source =
      reader.source().empty() ? std::string(kGameConfigFileName) : reader.source();
  if (number.digits == 0 || end != text.size()) {
    throw Failure(kIllegalFunctionCall,
                  "item " + std::to_string(item) + " is not a whole number: \"" + text + "\"")
        .in(source, reader.recordOfLastField());
  }
  try {
    return parseInteger16(text);
  } catch (const Failure& failure) {
    throw failure.in(source, reader.recordOfLastField());
  }
}

// The seven items in file order; `check(n, text)` sees item n as soon as it
// is read, while the reader still knows its line.
template <class Check>
GameConfigItems readItems(RecordReader& reader, Check check) {
  GameConfigItems items;
  int n = 0;
  for (std::string* item :
       {&items.bbsName, &items.unusedText, &items.unusedNumber, &items.baseDelay,
        &items.ansiBulletin, &items.asciiBulletin, &items.turnsPerDay}) {
    *item = reader.readText();
    check(++n, *item);
  }
  // Item 8 came later: files without it read as before.
  if (!reader.atEnd()) items.webPages = reader.readText();
  return items;
}

}  // namespace

bool webPagesWanted(std::string_view item) {
  const std::string word = upperCase(trim(item, " "));
  return word == "Y" || word == "YES" || word == "ON";
}

GameConfigItems parseGameConfigItems(std::string content, std::string_view fileName) {
  RecordReader reader(std::move(content), std::string(fileName));
  return readItems(reader, [](int, const std::string&) {});
}

GameConfig parseGameConfig(std::string content, std::string_view fileName) {
  RecordReader reader(std::move(content), std::string(fileName));
  GameConfig config;
  const GameConfigItems items = readItems(reader, [&](int n, const std::string& text) {
    if (n == 3) numberItem(text, 3, reader);
    if (n == 4) config.baseDelay = numberItem(text, 4, reader);
    if (n == 7) config.turnsPerDay = numberItem(text, 7, reader);
  });
  config.bbsName = items.bbsName;
  config.ansiBulletin = items.ansiBulletin;
  config.asciiBulletin = items.asciiBulletin;
  if (config.ansiBulletin.size() < 2) config.ansiBulletin = kDefaultAnsiBulletin;
  if (config.asciiBulletin.size() < 2) config.asciiBulletin = kDefaultAsciiBulletin;
  if (config.turnsPerDay < 1) config.turnsPerDay = kDefaultTurnsPerDay;
  config.webPages = webPagesWanted(items.webPages);
  return config;
}

GameConfig readGameConfig(std::string_view fileName) {
  return parseGameConfig(readFile(fileName), fileName);
}

}  // namespace tav
