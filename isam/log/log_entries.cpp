/*
 * Turns old file headers and index pages into change log entries and back into bytes a replay can
 * write. A page entry carries its item count but no key length, so encoding and decoding must use
 * the same key length or every offset after the items shifts.
 */
#include "isam/log/log_entries.h"

#include <algorithm>

namespace isam::change_log {

std::vector<std::uint8_t> EncodeHeaderImage(int headerNumber, host::ConstByteSpan header,
                                            std::int32_t link) {
  std::vector<std::uint8_t> entry(header_image::kSize, 0);
  host::PutWord(entry, header_image::kKind, kHeaderImageWord);
  host::PutWord(entry, header_image::kHeaderNumber, static_cast<std::uint16_t>(headerNumber));
  // The data header is 5 bytes shorter than the image's header field, so the tail keeps the zeros
  // the entry was created with.
  const std::size_t kept =
      std::min(header.size(), headerNumber == 0 ? data_header::kSize : index_header::kSize);
  const host::ByteSpan image =
      host::ByteSpan(entry).subspan(header_image::kHeader.offset, header_image::kHeader.width);
  std::copy_n(header.begin(), kept, image.begin());
  // Done on the copy, so the caller's header keeps its own flag.
  if (headerNumber == 0) host::PutByte(image, data_header::kDirtyFlag, data_header::kClean);
  host::PutLong(entry, header_image::kLink, link);
  return entry;
}

std::vector<std::uint8_t> EncodePageImage(int indexNumber, std::int32_t pageNumber,
                                          host::ConstByteSpan storedPage, int keyLength) {
  const int count = host::GetWord(storedPage, page::kCount);
  const std::int32_t leftmost = host::GetLong(storedPage, page::kLeftChild);
  // With 2 items of key length 10 the items take 2 x 19 = 38 bytes, the page number lands at 44,
  // the leftmost child at 48, and the entry is 52 bytes long.
  std::vector<std::uint8_t> entry(page_image::Size(count, keyLength), 0);
  host::PutWord(entry, page_image::kCount, static_cast<std::uint16_t>(count));
  host::PutWord(entry, page_image::kIndexNumber, static_cast<std::uint16_t>(indexNumber));
  host::PutWord(entry, page_image::kLeftChildHigh,
                static_cast<std::uint16_t>(static_cast<std::uint32_t>(leftmost) >> 16));
  const host::ConstByteSpan items =
      storedPage.subspan(page::kItemsOffset, page::ItemsLength(count, keyLength));
  std::copy(items.begin(), items.end(), entry.begin() + page_image::kItemsOffset);
  host::PutLong(entry, page_image::PageNumberOffset(count, keyLength), pageNumber);
  host::PutLong(entry, page_image::LeftChildOffset(count, keyLength), leftmost);
  return entry;
}

// For header number 0 only the first 21 header bytes are data; the rest is filler.
HeaderImage DecodeHeaderImage(host::ConstByteSpan entry) {
  HeaderImage image;
  image.headerNumber = host::GetWord(entry, header_image::kHeaderNumber);
  const host::ConstByteSpan header =
      entry.subspan(header_image::kHeader.offset, header_image::kHeader.width);
  std::copy(header.begin(), header.end(), image.header.begin());
  image.link = host::GetLong(entry, header_image::kLink);
  return image;
}

// The count alone does not give the entry's length: page_image::Size also needs the key length of
// the index named here.
PageImageStart DecodePageImageStart(host::ConstByteSpan entry) {
  PageImageStart start;
  start.count = host::GetWord(entry, page_image::kCount);
  start.indexNumber = host::GetWord(entry, page_image::kIndexNumber);
  return start;
}

// Undoes EncodePageImage: the leftmost child moves from the entry's end back to its place ahead of
// the items.
PageImage DecodePageImage(host::ConstByteSpan entry, int keyLength) {
  const int count = host::GetWord(entry, page_image::kCount);
  PageImage image;
  image.pageNumber = host::GetLong(entry, page_image::PageNumberOffset(count, keyLength));
  image.storedPage.assign(page::StoredLength(count, keyLength), 0);
  host::PutWord(image.storedPage, page::kCount, static_cast<std::uint16_t>(count));
  host::PutLong(image.storedPage, page::kLeftChild,
                host::GetLong(entry, page_image::LeftChildOffset(count, keyLength)));
  const host::ConstByteSpan items =
      entry.subspan(page_image::kItemsOffset, page::ItemsLength(count, keyLength));
  std::copy(items.begin(), items.end(), image.storedPage.begin() + page::kItemsOffset);
  return image;
}

}  // namespace isam::change_log
