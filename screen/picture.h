// The editing text of an entry field under its picture. Picture characters: 9 takes a digit or
// a blank, ! takes any character and forces it to upper case, any other character (the decimal
// point) is fixed in place and never typed over. Editing shifts characters only within the run
// of typable places around the cursor, so a fixed character never moves.
#pragma once

#include <string>
#include <string_view>

namespace screen {

class PictureText {
 public:
  explicit PictureText(std::string_view picture);

  // Loads a text (cut or padded with blanks to the picture; fixed places take the picture's).
  void SetText(std::string_view text);
  const std::string& Text() const { return text_; }
  int Length() const { return static_cast<int>(picture_.size()); }
  bool IsTypable(int place) const;

  // The typable place at or after `place` (or before it when stepping back); -1 when none.
  int NextTypable(int place) const;
  int PreviousTypable(int place) const;
  int FirstTypable() const { return NextTypable(0); }
  int LastTypable() const { return PreviousTypable(Length() - 1); }

  // Whether the character fits the place, and what it becomes there.
  bool Accepts(int place, unsigned char character) const;
  unsigned char Converted(int place, unsigned char character) const;

  // Puts the character at the place, overwriting or (insert) pushing the rest of the run right;
  // false when the picture refuses it or a full run has no room.
  bool Type(int place, unsigned char character, bool insert);
  // Removes the character at the place, pulling the rest of the run left.
  void Delete(int place);

 private:
  int RunEnd(int place) const;  // last typable place of the run holding place

  std::string picture_;
  std::string text_;
};

}  // namespace screen
