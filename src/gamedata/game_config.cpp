#include "gamedata/game_config.h"

#include "platform/failure.h"
#include "platform/files.h"
#include "records/record_reader.h"
#include "text/number_text.h"

namespace tav {
namespace {

// The reader takes a field without digits as 0; a configuration item that is
// meant to be a number and is not is the sysop's typing error, so it fails
// instead of quietly becoming 0.
int numberItem(const std::string& text, int item) {
  const ScannedNumber number = scanNumber(text, {.blanks = LeadingBlanks::kSpaces, .sign = true});
  std::size_t end = number.end;
  while (end < text.size() && text[end] == ' ') ++end;
  if (number.digits == 0 || end != text.size()) {
    throw Failure(kIllegalFunctionCall, std::string(kGameConfigFileName) + ": item " +
                                            std::to_string(item) + " is not a whole number: \"" +
                                            text + "\"");
  }
  return parseInteger16(text);
}

}  // namespace

GameConfigItems parseGameConfigItems(std::string content) {
  RecordReader reader(std::move(content));
  GameConfigItems items;
  for (std::string* item :
       {&items.bbsName, &items.unusedText, &items.unusedNumber, &items.baseDelay,
        &items.ansiBulletin, &items.asciiBulletin, &items.turnsPerDay}) {
    *item = reader.readText();
  }
  return items;
}

GameConfig parseGameConfig(std::string content) {
  const GameConfigItems items = parseGameConfigItems(std::move(content));
  GameConfig config;
  config.bbsName = items.bbsName;
  numberItem(items.unusedNumber, 3);
  config.baseDelay = numberItem(items.baseDelay, 4);
  config.ansiBulletin = items.ansiBulletin;
  config.asciiBulletin = items.asciiBulletin;
  config.turnsPerDay = numberItem(items.turnsPerDay, 7);
  if (config.ansiBulletin.size() < 2) config.ansiBulletin = kDefaultAnsiBulletin;
  if (config.asciiBulletin.size() < 2) config.asciiBulletin = kDefaultAsciiBulletin;
  if (config.turnsPerDay < 1) config.turnsPerDay = kDefaultTurnsPerDay;
  return config;
}

GameConfig readGameConfig(std::string_view fileName) { return parseGameConfig(readFile(fileName)); }

}  // namespace tav
