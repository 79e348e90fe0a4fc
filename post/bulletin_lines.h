// The two lines that announce a posted file in the board's plain-text and ANSI bulletins.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace post {

using BulletinLines = std::array<std::string, 2>;

BulletinLines PlainBulletinLines(std::string_view fileName);
// Bright blue on black for the announcement, then bright white on black again.
BulletinLines AnsiBulletinLines(std::string_view fileName);

}  // namespace post
