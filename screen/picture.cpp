/*
 * Keeps an entry field's text in step with its picture, place by place. text_ has the picture's
 * length from construction on, so one index serves both strings. Type and Delete first check the
 * place, then shift characters no further than RunEnd, which is what keeps fixed characters still.
 */
#include "screen/picture.h"

#include "host/text.h"

namespace screen {

PictureText::PictureText(std::string_view picture) : picture_(picture) { SetText(""); }

bool PictureText::IsTypable(int place) const {
  if (place < 0 || place >= Length()) return false;
  const char p = picture_[static_cast<std::size_t>(place)];
  return p == '9' || p == '!';
}

void PictureText::SetText(std::string_view text) {
  text_.assign(picture_.size(), ' ');
  for (int place = 0; place < Length(); ++place) {
    // Under picture 99.9 the text "12" loads as "12. ": the point comes from the picture and the
    // missing digit stays blank.
    if (!IsTypable(place)) {
      text_[static_cast<std::size_t>(place)] = picture_[static_cast<std::size_t>(place)];
    } else if (place < static_cast<int>(text.size())) {
      text_[static_cast<std::size_t>(place)] = text[static_cast<std::size_t>(place)];
    }
  }
}

int PictureText::NextTypable(int place) const {
  for (int at = place < 0 ? 0 : place; at < Length(); ++at) {
    if (IsTypable(at)) return at;
  }
  return -1;
}

int PictureText::PreviousTypable(int place) const {
  for (int at = place >= Length() ? Length() - 1 : place; at >= 0; --at) {
    if (IsTypable(at)) return at;
  }
  return -1;
}

bool PictureText::Accepts(int place, unsigned char character) const {
  if (!IsTypable(place)) return false;
  if (picture_[static_cast<std::size_t>(place)] == '9') {
    return character == ' ' || (character >= '0' && character <= '9');
  }
  return true;
}

unsigned char PictureText::Converted(int place, unsigned char character) const {
  if (picture_[static_cast<std::size_t>(place)] == '!') return host::UpperChar(character);
  return character;
}

int PictureText::RunEnd(int place) const {
  // Stops at a fixed character or at the end, where IsTypable is false: in 99.99, place 0 gives 1.
  int end = place;
  while (IsTypable(end + 1)) ++end;
  return end;
}

bool PictureText::Type(int place, unsigned char character, bool insert) {
  if (!Accepts(place, character)) return false;
  if (insert) {
    const int end = RunEnd(place);
    // The last place of the run must be blank, or the shift would push a character out.
    if (text_[static_cast<std::size_t>(end)] != ' ') return false;
    // Works from the right so that nothing is overwritten before it is copied: inserting 5 at
    // place 0 turns "12 " into "512".
    for (int at = end; at > place; --at) {
      text_[static_cast<std::size_t>(at)] = text_[static_cast<std::size_t>(at - 1)];
    }
  }
  text_[static_cast<std::size_t>(place)] = static_cast<char>(Converted(place, character));
  return true;
}

void PictureText::Delete(int place) {
  if (!IsTypable(place)) return;
  const int end = RunEnd(place);
  for (int at = place; at < end; ++at) {
    text_[static_cast<std::size_t>(at)] = text_[static_cast<std::size_t>(at + 1)];
  }
  text_[static_cast<std::size_t>(end)] = ' ';
}

}  // namespace screen
