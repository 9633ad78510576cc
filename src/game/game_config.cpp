#include "game/game_config.h"

#include <cctype>

#include "platform/failure.h"
#include "platform/files.h"
#include "records/record_reader.h"

namespace tav {
namespace {

// The reader takes a field without digits as 0; a configuration item that is
// meant to be a number and is not is the sysop's typing error, so it fails
// instead of quietly becoming 0.
int readNumberItem(RecordReader& reader, int item) {
  const std::string text = reader.readText();
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const std::size_t digitsStart = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == digitsStart || i != text.size()) {
    throw Failure(kIllegalFunctionCall, std::string(kGameConfigFileName) + ": item " +
                                            std::to_string(item) + " is not a whole number: \"" +
                                            text + "\"");
  }
  return parseInteger16(text);
}

}  // namespace

GameConfig parseGameConfig(std::string content) {
  RecordReader reader(std::move(content));
  GameConfig config;
  config.bbsName = reader.readText();
  reader.readText();  // item 2 belongs to the league utility
  readNumberItem(reader, 3);
  config.baseDelay = readNumberItem(reader, 4);
  config.ansiBulletin = reader.readText();
  config.asciiBulletin = reader.readText();
  config.turnsPerDay = readNumberItem(reader, 7);
  if (config.ansiBulletin.size() < 2) config.ansiBulletin = kDefaultAnsiBulletin;
  if (config.asciiBulletin.size() < 2) config.asciiBulletin = kDefaultAsciiBulletin;
  if (config.turnsPerDay < 1) config.turnsPerDay = kDefaultTurnsPerDay;
  return config;
}

GameConfig readGameConfig(std::string_view fileName) { return parseGameConfig(readFile(fileName)); }

GameConfig& gameConfig() {
  static GameConfig config;
  return config;
}

}  // namespace tav
