/*
 * Builds the announcement of a posted file as two lines without line ends, which the writer adds.
 * The ANSI form has the same wording with a colour sequence before each line.
 */
#include "post/bulletin_lines.h"

namespace post {

namespace {
constexpr std::string_view kAnnouncement = " Is Now Available For Download *";
constexpr std::string_view kBlueOnBlack = "\x1B[1;34;40m";
constexpr std::string_view kWhiteOnBlack = "\x1B[1;37;40m";
}  // namespace

BulletinLines PlainBulletinLines(std::string_view fileName) {
  return {std::string(fileName) + std::string(kAnnouncement), " "};
}

BulletinLines AnsiBulletinLines(std::string_view fileName) {
  return {std::string(kBlueOnBlack) + std::string(fileName) + std::string(kAnnouncement),
          std::string(kWhiteOnBlack) + " "};
}

}  // namespace post
