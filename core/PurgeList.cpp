#include "core/PurgeList.h"

#include <algorithm>
#include <cstring>

#include "core/MediaWalk.h"

namespace kelvane {

namespace {

// Blocks grow from 4 KiB to 1 MiB, so that a short list takes little.
constexpr std::size_t kFirstBlockBytes = 4 * 1024;
constexpr std::size_t kLargestBlockBytes = 1024 * 1024;

// Longer than any name a folder can hold; a longer one is not a listed name and is not kept.
constexpr std::size_t kLongestRest = UINT16_MAX;

}  // namespace

bool PurgeList::addIfPurgeable(std::string_view name) {
    const std::optional<std::size_t> prefix = purgeablePrefix(name);
    if (!prefix) {
        return false;
    }
    const std::string_view rest = name.substr(kPurgeablePrefixes[*prefix].size());
    if (rest.size() > kLongestRest) {
        return false;
    }
    const bool marked = count_ % kMarkedPositions == 0;
    if (marked && marks_.size() == marks_.capacity()) {
        // Before the record is placed, so that a failure leaves the list as it was.
        marks_.reserve(2 * marks_.size() + 16);
    }
    char* record = reserve(kRecordHeaderBytes + rest.size());
    if (marked) {
        marks_.push_back(
            {blocks_.size() - 1, static_cast<std::size_t>(record - blocks_.back().bytes.get())});
    }
    record[0] = static_cast<char>(*prefix);
    record[1] = static_cast<char>(rest.size() & 0xff);
    record[2] = static_cast<char>(rest.size() >> 8);
    std::memcpy(record + kRecordHeaderBytes, rest.data(), rest.size());
    ++count_;
    return true;
}

void PurgeList::clear() {
    blocks_.clear();
    marks_.clear();
    count_ = 0;
}

char* PurgeList::reserve(std::size_t bytes) {
    if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < bytes) {
        const std::size_t grown = blocks_.empty()
                                      ? kFirstBlockBytes
                                      : std::min(kLargestBlockBytes, 2 * blocks_.back().capacity);
        // A record never spans two blocks, so one larger than the planned block gets a block of
        // exactly its size.
        const std::size_t capacity = std::max(grown, bytes);
        blocks_.push_back({std::make_unique_for_overwrite<char[]>(capacity), capacity, 0});
    }
    Block& block = blocks_.back();
    char* record = block.bytes.get() + block.used;
    block.used += bytes;
    return record;
}

PurgeList::Cursor::Cursor(const PurgeList& list, std::size_t index) : list_(&list) {
    if (index >= list.count_) {
        block_ = list.blocks_.size();
        return;
    }
    const Position& mark = list.marks_[index / kMarkedPositions];
    block_ = mark.block;
    offset_ = mark.offset;
    for (std::size_t skipped = index % kMarkedPositions; skipped > 0; --skipped) {
        (void)skip();
    }
}

namespace {

std::size_t restBytesOf(const char* record) {
    return static_cast<uint8_t>(record[1]) |
           static_cast<std::size_t>(static_cast<uint8_t>(record[2])) << 8;
}

}  // namespace

bool PurgeList::Cursor::skip() {
    while (block_ < list_->blocks_.size() && offset_ >= list_->blocks_[block_].used) {
        ++block_;
        offset_ = 0;
    }
    if (block_ == list_->blocks_.size()) {
        return false;
    }
    offset_ += kRecordHeaderBytes + restBytesOf(list_->blocks_[block_].bytes.get() + offset_);
    return true;
}

std::optional<EntryName> PurgeList::Cursor::next() {
    while (block_ < list_->blocks_.size() && offset_ >= list_->blocks_[block_].used) {
        ++block_;
        offset_ = 0;
    }
    if (block_ == list_->blocks_.size()) {
        return std::nullopt;
    }
    const char* record = list_->blocks_[block_].bytes.get() + offset_;
    const std::size_t restBytes = restBytesOf(record);
    name_.assign(kPurgeablePrefixes[static_cast<uint8_t>(record[0])]);
    name_.append(record + kRecordHeaderBytes, restBytes);
    offset_ += kRecordHeaderBytes + restBytes;
    return EntryName(name_);
}

}  // namespace kelvane
