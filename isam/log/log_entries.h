// The entries of the change log that save mode keeps in a table's DIA file from offset 1, entry
// after entry, optionally followed by the word 2000. An entry's first word tells its kind: 1000
// for a header image, 1..62 (the item count) for a page image. Little-endian throughout.
//
// Header image: a file header as it was before the operation.
//
//   offset  width  field
//   0       2      1000
//   2       2      header number (0 = the data file, i = index i)
//   4       26     the header: an index header, or the data header with its dirty flag 0 and
//                  5 bytes written as 0 after it
//   30      4      link to restore: -2 for none, else the value for the first 4 bytes of the
//                  slot (record or page) that the image's free-chain head names
//
// Page image: an index page as it was before the operation changed it; c items of key length n.
//
//   offset            width          field
//   0                 2              item count c, 1..62
//   2                 2              index number, 1..key count
//   4                 2              high half of the leftmost child (not used by a replay)
//   6                 c x (n + 9)    the items in file layout (btree_page.h)
//   6 + c x (n + 9)   4              page number
//   10 + c x (n + 9)  4              leftmost child
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/byte_fields.h"
#include "isam/file/btree_page.h"
#include "isam/file/data_header.h"
#include "isam/file/dia_layout.h"
#include "isam/file/index_header.h"

namespace isam::change_log {

inline constexpr std::uint16_t kHeaderImageWord = dia::kHeaderImageWord;
// The word after the gate byte that marks a station area; in a log it ends the log.
inline constexpr std::uint16_t kEndWord = dia::kStationAreaMarker;
inline constexpr std::int32_t kNoLink = -2;

namespace header_image {
inline constexpr host::ByteField kKind{0, 2};
inline constexpr host::ByteField kHeaderNumber{2, 2};
inline constexpr host::ByteField kHeader{4, index_header::kSize};
inline constexpr host::ByteField kLink{30, 4};
inline constexpr std::array kFields = {kKind, kHeaderNumber, kHeader, kLink};
static_assert(host::FieldsAreContiguous(kFields));
inline constexpr std::size_t kSize = host::LayoutSize(kFields);
static_assert(data_header::kSize <= kHeader.width, "the data header fits an image's header");
}  // namespace header_image

namespace page_image {
inline constexpr host::ByteField kCount{0, 2};
inline constexpr host::ByteField kIndexNumber{2, 2};
inline constexpr host::ByteField kLeftChildHigh{4, 2};
inline constexpr std::array kFixedFields = {kCount, kIndexNumber, kLeftChildHigh};
static_assert(host::FieldsAreContiguous(kFixedFields));
// What a replay reads first to know the rest: the fixed part before the items.
inline constexpr std::size_t kItemsOffset = host::LayoutSize(kFixedFields);
inline constexpr std::size_t kPageNumberWidth = 4;
inline constexpr std::size_t kLeftChildWidth = 4;

inline constexpr std::size_t PageNumberOffset(int count, int keyLength) {
  return kItemsOffset + page::ItemsLength(count, keyLength);
}
inline constexpr std::size_t LeftChildOffset(int count, int keyLength) {
  return PageNumberOffset(count, keyLength) + kPageNumberWidth;
}
inline constexpr std::size_t Size(int count, int keyLength) {
  return LeftChildOffset(count, keyLength) + kLeftChildWidth;
}
}  // namespace page_image

// header: the header's bytes as the file holds them (for the data file its first 21 bytes are
// kept, the dirty flag logged as 0; for an index all 26).
std::vector<std::uint8_t> EncodeHeaderImage(int headerNumber, host::ConstByteSpan header,
                                            std::int32_t link);
// storedPage: the page as a store writes it (its item count first).
std::vector<std::uint8_t> EncodePageImage(int indexNumber, std::int32_t pageNumber,
                                          host::ConstByteSpan storedPage, int keyLength);

struct HeaderImage {
  int headerNumber = 0;
  std::array<std::uint8_t, header_image::kHeader.width> header{};
  std::int32_t link = kNoLink;
};
// entry: a whole header image.
HeaderImage DecodeHeaderImage(host::ConstByteSpan entry);

struct PageImageStart {
  int count = 0;
  int indexNumber = 0;
};
// entry: at least the fixed part before the items.
PageImageStart DecodePageImageStart(host::ConstByteSpan entry);
// entry: a whole page image of the key length; the page it holds as a store writes it.
struct PageImage {
  std::int32_t pageNumber = 0;
  std::vector<std::uint8_t> storedPage;
};
PageImage DecodePageImage(host::ConstByteSpan entry, int keyLength);

}  // namespace isam::change_log
