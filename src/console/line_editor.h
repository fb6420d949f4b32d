// The editing state of one typed entry, key by key: the entry, its cursor and the
// overwrite/insert mode. Pure: the console shows what it reports and rings the bell.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nova {

class LineEditor {
 public:
  static constexpr std::size_t maxLength = 255;
  static constexpr std::size_t typeAheadGroup = 16;

  enum class Outcome { Continue, Enter, Break };
  struct Effect {
    Outcome outcome = Outcome::Continue;
    bool beep = false;
  };

  // A key that writes a character into the entry (codes 32-255, and control codes the
  // editor does not give a meaning of their own).
  static bool isCharacterKey(std::string_view key);

  Effect handleKey(std::string_view key);
  // Characters that were waiting before the editor reached them: placed together, or
  // refused together with one beep when they would make the entry too long.
  Effect typeGroup(const std::vector<unsigned char>& chars);

  const std::string& entry() const { return entry_; }
  std::size_t cursor() const { return cursor_; }
  bool insertMode() const { return insert_; }

 private:
  bool place(const std::vector<unsigned char>& chars);
  void moveLeavingInsert(std::size_t position);
  void wordLeft();
  void wordRight();

  std::string entry_;
  std::size_t cursor_ = 0;
  bool insert_ = false;
};

}  // namespace nova
